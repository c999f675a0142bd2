/*
 * Turns a byte buffer into hex digest text through OpenSSL's EVP interface. The two fixed wrappers
 * ask the general function for exactly the length their algorithm yields and then lower its
 * upper-case digits. A failure comes back as an empty text and passes through the lowering
 * unchanged.
 */
#include "services/digests.h"

#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

namespace {

const EVP_MD* DigestOf(uint32_t algorithmId) {
  switch (algorithmId) {
    case kHashAlgorithmMd5:
      return EVP_md5();
    case kHashAlgorithmSha256:
      return EVP_sha256();
    default:
      return nullptr;
  }
}

CWString FoldedToLower(CWString hex) { return hex.ToLowerAscii(); }

}  // namespace

CWString CryptoHashHex(const CByteBuffer& bytes, uint32_t algorithmId, int32_t digestLength,
                       uint32_t /*providerType*/) {
  const EVP_MD* md = DigestOf(algorithmId);
  if (md == nullptr || digestLength <= 0) return CWString();
  const int size = EVP_MD_get_size(md);
  // As with a hash value read into a buffer that is too small: no result.
  if (size <= 0 || digestLength < size) return CWString();

  // The deleter frees the context on every return below, the failed steps included.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx) return CWString();
  // A zero-filled buffer of the requested length; the digest fills its front.
  std::vector<unsigned char> value(static_cast<size_t>(digestLength), 0);
  unsigned int written = 0;
  if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.Data(), bytes.Size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), value.data(), &written) != 1) {
    return CWString();
  }

  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(value.size() * 2);
  // The high half of a byte goes first, so 0x3C gives "3C". The loop covers the requested length
  // and not the written count: MD5 asked for 20 bytes ends in four pairs of "00".
  for (unsigned char b : value) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return CWString(std::move(out));
}

CWString Md5Hex(const CByteBuffer& bytes) {
  return FoldedToLower(CryptoHashHex(bytes, kHashAlgorithmMd5, 16, kHashProviderRsaFull));
}

CWString Sha256Hex(const CByteBuffer& bytes) {
  return FoldedToLower(CryptoHashHex(bytes, kHashAlgorithmSha256, 32, kHashProviderRsaAes));
}
