/*
 * Hashes short inputs whose digests are known and compares the hex text. Bytes turns each string
 * into a byte buffer first, so what is compared is the digest of an exact byte sequence. Md5Hex
 * and Sha256Hex give lower-case digits, while CryptoHashHex gives upper-case ones and takes the
 * algorithm and the output size from the caller.
 */
#include "services/digests.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CByteBuffer Bytes(const std::string& s) { return CByteBuffer(std::string_view(s)); }

bool HasUpperCase(const CWString& s) {
  for (char16_t c : s.View()) {
    if (c >= u'A' && c <= u'Z') return true;
  }
  return false;
}

struct Vector {
  std::string input;
  const char16_t* md5;
  const char16_t* sha256;
};

// Published test vectors (RFC 1321, FIPS 180-4 examples).
const Vector kVectors[] = {
    {"", u"d41d8cd98f00b204e9800998ecf8427e",
     u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", u"900150983cd24fb0d6963f7d28e17f72",
     u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"message digest", u"f96b697d7cb7938d525a2f31aaf161d0",
     u"f7846f55cf23e14eebeab5b4e1550cad5b509e3348fbc4efa3a1413d393cb650"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     u"8215ef0796a20bcaaae116d3876c664a",
     u"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
};

}  // namespace

TEST(DigestsTest, PublishedVectorsInLowerCaseHex) {
  for (const Vector& v : kVectors) {
    // The loop runs the same checks for each vector, so the trace tells which input a failure
    // belongs to.
    SCOPED_TRACE(v.input);
    const CWString md5 = Md5Hex(Bytes(v.input));
    const CWString sha = Sha256Hex(Bytes(v.input));
    EXPECT_EQ(md5, v.md5);
    EXPECT_EQ(sha, v.sha256);
    EXPECT_EQ(md5.Length(), 32);
    EXPECT_EQ(sha.Length(), 64);
    EXPECT_FALSE(HasUpperCase(md5));
    EXPECT_FALSE(HasUpperCase(sha));
  }
}

TEST(DigestsTest, GeneralRoutineWritesUpperCaseAndFailsToEmpty) {
  const CByteBuffer abc = Bytes("abc");
  // The size counts bytes, not digits: 16 bytes become 32 hex digits.
  EXPECT_EQ(CryptoHashHex(abc, kHashAlgorithmMd5, 16), u"900150983CD24FB0D6963F7D28E17F72");
  // Provider type 0 stands for the full RSA provider.
  EXPECT_EQ(CryptoHashHex(abc, kHashAlgorithmSha256, 32, 0),
            u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // A longer buffer than the digest: the rest of it is zero-filled.
  EXPECT_EQ(CryptoHashHex(abc, kHashAlgorithmMd5, 18), u"900150983CD24FB0D6963F7D28E17F720000");
  // A size below the 16 bytes of an MD5 digest gives an empty string, not a shortened digest.
  EXPECT_EQ(CryptoHashHex(abc, kHashAlgorithmMd5, 15), u"");
  EXPECT_EQ(CryptoHashHex(abc, kHashAlgorithmMd5, 0), u"");
  EXPECT_EQ(CryptoHashHex(abc, 0x8004 /* SHA-1: not offered */, 20), u"");
}

TEST(DigestsTest, TheBytesDecideNotTheCharacters) {
  const CWString text = u"中文 sign";
  // The same text is 11 bytes in UTF-8 (3 + 3 + 5) but 14 in UTF-16LE (7 units of 2), hence two
  // digests.
  const CWString utf8 = Md5Hex(CByteBuffer(text.ToUtf8()));
  const CWString utf16 = Md5Hex(CByteBuffer(text.ToUtf16LE()));
  EXPECT_NE(utf8, utf16);
  // 中 is E4 B8 AD in UTF-8.
  EXPECT_EQ(Md5Hex(CByteBuffer(CWString(u"中").ToUtf8())),
            Md5Hex(Bytes(std::string("\xE4\xB8\xAD"))));
}
