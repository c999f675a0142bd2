/*
 * Seals short texts with AES-256-GCM and opens them again, both through OpenSSL and the one key
 * file in the data folder. ProtectText loads or creates the key, encrypts under a new nonce and
 * encodes marker, nonce, cipher text and tag as Base64. UnprotectText takes the same layout apart,
 * and passes on unchanged a value that does not have it. The key is read from disk for each text
 * and is not kept between calls.
 */
#include "platform/os/data_protection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/os/data_folder.h"

namespace {

// Sizes in bytes. With the 6-byte marker a sealed value is at least 6 + 12 + 16 = 34 bytes; a text
// of one UTF-16 unit gives 36, which is 48 Base64 characters.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// Six bytes, so that the Base64 form always begins "THVtUDAx".
constexpr std::string_view kMarker = "LumP01";

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters; one byte left over gives two characters and "==", two give
// three and "=".
std::string Base64Encode(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    // The cast to uint8_t comes first: a char of 0x80 or more may be negative, and its sign bits
    // would spill over the neighbouring bytes.
    const uint32_t n =
        uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i < in.size()) {
    uint32_t n = uint32_t(uint8_t(in[i])) << 16;
    if (i + 1 < in.size()) n |= uint32_t(uint8_t(in[i + 1])) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The 6-bit value of a character, -1 for one outside the alphabet. "=" is outside it too, which is
// how misplaced padding is caught.
int Base64Value(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

// Strict Base64 (padded, no blanks); false for anything else.
bool Base64Decode(const CWString& text, std::string& out) {
  const int n = text.Length();
  if (n == 0 || n % 4 != 0) return false;
  int padding = 0;
  // The length is at least 4 here, so n - 2 is a valid index.
  if (text[n - 1] == u'=') padding = text[n - 2] == u'=' ? 2 : 1;
  out.clear();
  out.reserve(static_cast<size_t>(n) / 4 * 3);
  for (int i = 0; i < n; i += 4) {
    uint32_t v = 0;
    for (int j = 0; j < 4; ++j) {
      // Only the last `padding` places of the last group count as zero bits; "=" anywhere else
      // fails the whole text.
      const bool pad = i + 4 == n && j >= 4 - padding;
      const int d = pad ? 0 : Base64Value(text[i + j]);
      if (d < 0) return false;
      v = v << 6 | static_cast<uint32_t>(d);
    }
    out += static_cast<char>(v >> 16);
    // Two "=" leave only the first byte of the last group, one "=" leaves the first two.
    if (!(i + 4 == n && padding == 2)) out += static_cast<char>((v >> 8) & 0xFF);
    if (!(i + 4 == n && padding >= 1)) out += static_cast<char>(v & 0xFF);
  }
  return true;
}

bool ReadKey(const std::string& path, std::string& key) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // One byte more than a key, so that a longer file shows as 33 bytes read and is turned down
  // instead of being cut to size.
  char buf[kKeySize + 1];
  size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t r = read(fd, buf + got, sizeof buf - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  close(fd);
  if (got != kKeySize) return false;
  key.assign(buf, kKeySize);
  return true;
}

// The user's key; created when there is none. A key file of the wrong size is
// left alone (it may still be wanted) and gives no key.
bool LoadKey(bool create, std::string& key) {
  const CWString file = DataFilePath(kDataProtectionKeyFile);
  if (file.IsEmpty()) return false;
  const std::string path = file.ToUtf8();
  if (ReadKey(path, key)) return true;
  // A key file that exists but could not be read also ends here: values sealed under it could not
  // be opened with a new key.
  if (!create || access(path.c_str(), F_OK) == 0) return false;
  unsigned char fresh[kKeySize];
  if (RAND_bytes(fresh, sizeof fresh) != 1) return false;
  // Written whole under a temporary name, then linked into place: link never
  // replaces a key that another process put there first.
  std::string tmpl = path + ".tmp-XXXXXX";
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  fchmod(fd, 0600);
  // A short write counts as a failure. The flush comes before the link, so that the key's name
  // does not appear ahead of its bytes on disk.
  const bool written =
      write(fd, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh) && fsync(fd) == 0;
  close(fd);
  const bool linked = written && link(tmpl.c_str(), path.c_str()) == 0;
  // Done in both cases: once linked, the file lives on under the key's own name.
  unlink(tmpl.c_str());
  if (linked) {
    key.assign(reinterpret_cast<const char*>(fresh), kKeySize);
    return true;
  }
  // When another process linked its key first, that key is the one to use, and the fresh one is
  // dropped.
  return ReadKey(path, key);
}

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

const unsigned char* U(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

bool ProtectText(const CWString& text, CWString& out) {
  out.Clear();
  if (text.IsEmpty()) return true;
  std::string key;
  if (!LoadKey(true, key)) return false;
  unsigned char nonce[kNonceSize];
  // GCM must not use a nonce twice under one key, so each call draws a new one.
  if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
  const std::string plain = text.ToUtf16LE();
  std::string sealed(kMarker);
  sealed.append(reinterpret_cast<const char*>(nonce), kNonceSize);
  const size_t cipherAt = sealed.size();
  // The room for cipher text and tag is made before a pointer into `sealed` is taken, as a later
  // resize could move the bytes. GCM does not pad: the cipher text is as long as the plain text.
  sealed.resize(cipherAt + plain.size() + kTagSize);
  auto* cipher = reinterpret_cast<unsigned char*>(sealed.data() + cipherAt);

  CipherPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0, finalLen = 0;
  // The order matters: cipher, nonce length, then key and nonce. The update without an output
  // buffer feeds in the marker as associated data, which is authenticated but not encrypted. The
  // tag can be fetched only after the final step.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, U(key), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(kMarker), static_cast<int>(kMarker.size())) !=
          1 ||
      EVP_EncryptUpdate(ctx.get(), cipher, &len, U(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), cipher + len, &finalLen) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) != 1) {
    return false;
  }
  out = CWString::FromAscii(Base64Encode(sealed));
  return true;
}

// The sealed bytes of a value in the protected form.
static bool DecodeProtected(const CWString& stored, std::string& sealed) {
  // The length test also keeps the subtractions in UnprotectText from wrapping below zero.
  return Base64Decode(stored, sealed) && sealed.size() >= kMarker.size() + kNonceSize + kTagSize &&
         std::string_view(sealed).substr(0, kMarker.size()) == kMarker;
}

bool IsProtectedText(const CWString& stored) {
  std::string sealed;
  return DecodeProtected(stored, sealed);
}

CWString UnprotectText(const CWString& stored, bool* wasProtected) {
  std::string sealed;
  const bool isProtected = DecodeProtected(stored, sealed);
  if (wasProtected) *wasProtected = isProtected;
  if (!isProtected) return stored;

  std::string key;
  // No key is created for reading: a new one could not open this value.
  if (!LoadKey(false, key)) return CWString();
  const std::string_view view(sealed);
  const std::string_view nonce = view.substr(kMarker.size(), kNonceSize);
  const std::string_view cipher = view.substr(kMarker.size() + kNonceSize,
                                              view.size() - kMarker.size() - kNonceSize - kTagSize);
  std::string tag(view.substr(view.size() - kTagSize));
  std::string plain(cipher.size(), '\0');

  CipherPtr ctx(EVP_CIPHER_CTX_new());
  int len = 0, finalLen = 0;
  // Mirrors ProtectText, with the same marker as associated data. The tag is set before the final
  // step, which compares it; `plain` is filled before that, so a failure must return without using
  // it.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, U(key), U(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, U(kMarker), static_cast<int>(kMarker.size())) !=
          1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, U(cipher),
                        static_cast<int>(cipher.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len,
                          &finalLen) != 1) {
    return CWString();  // does not authenticate
  }
  // UTF-16LE takes two bytes a unit, so an odd length is no text.
  if (plain.size() % 2 != 0) return CWString();
  return CWString::FromUtf16LE(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
}
