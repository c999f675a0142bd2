/*
 * Checks that text sealed with the data folder's key reads back, that plain values pass through
 * unchanged, and that altered values or a foreign key give empty text. The key is found through
 * LUMITRA_HOME, so each test starts with a new folder and hence without a key; the first sealing
 * creates it. Switching folders within a test stands for switching users.
 */
#include "platform/os/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/common/test_env.h"

namespace {

class DataProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("LUMITRA_HOME");
    savedHome_ = home ? home : "";
    UseHome(MakeTempDir("protection"));
  }
  void TearDown() override { setenv("LUMITRA_HOME", savedHome_.c_str(), 1); }
  // Sets the variable and home_ together, so KeyPath keeps naming the key of the folder in use.
  void UseHome(const std::string& dir) {
    home_ = dir;
    setenv("LUMITRA_HOME", dir.c_str(), 1);
  }
  std::string KeyPath() const { return home_ + "/" + CWString(kDataProtectionKeyFile).ToUtf8(); }

  std::string savedHome_;
  std::string home_;
};

TEST_F(DataProtectionTest, RoundTrip) {
  const CWString secret = u"Key-密钥-0123456789abcdef";
  CWString sealed;
  ASSERT_TRUE(ProtectText(secret, sealed));
  EXPECT_TRUE(sealed.StartsWith(u"THVtUDAx"));
  EXPECT_FALSE(sealed.Contains(secret));
  EXPECT_TRUE(IsProtectedText(sealed));
  bool wasProtected = false;
  EXPECT_EQ(UnprotectText(sealed, &wasProtected), secret);
  EXPECT_TRUE(wasProtected);

  // A fresh protection of the same text differs, and both read back.
  CWString again;
  ASSERT_TRUE(ProtectText(secret, again));
  EXPECT_FALSE(again == sealed);
  EXPECT_EQ(UnprotectText(again), secret);

  // The key file: 32 bytes, for this user only.
  struct stat st {};
  ASSERT_EQ(stat(KeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataProtectionTest, EmptyAndPlainValues) {
  // The old content shows that the output is cleared even when there is nothing to seal.
  CWString sealed = u"stale";
  EXPECT_TRUE(ProtectText(u"", sealed));
  EXPECT_TRUE(sealed.IsEmpty());
  // The list includes near misses: the prefix alone, the prefix with a body that still does not
  // qualify, and encoded-looking text without the prefix. All come back as they are.
  for (const char16_t* plain :
       {u"", u"20210905000123", u"abcd", u"plain key", u"THVtUDAx",
        u"THVtUDAxAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", u"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo="}) {
    bool wasProtected = true;
    EXPECT_EQ(UnprotectText(plain, &wasProtected), CWString(plain));
    EXPECT_FALSE(wasProtected) << CWString(plain);
    EXPECT_FALSE(IsProtectedText(plain));
  }
}

TEST_F(DataProtectionTest, ValuesThatDoNotAuthenticateReadAsEmpty) {
  CWString sealed;
  ASSERT_TRUE(ProtectText(u"secret", sealed));
  // One character of the cipher text changed.
  CWString tampered = sealed;
  // Index 26 lies past the 8-character prefix, so the value still counts as protected and fails
  // only on authentication.
  const int i = 8 + 16 + 2;
  // Choosing between two letters guarantees a real change, even if the character was already A.
  tampered[i] = tampered[i] == u'A' ? u'B' : u'A';
  bool wasProtected = false;
  EXPECT_EQ(UnprotectText(tampered, &wasProtected), CWString());
  EXPECT_TRUE(wasProtected);

  // Another user's key (another data folder) does not open it either.
  UseHome(MakeTempDir("protection-other"));
  EXPECT_EQ(UnprotectText(sealed, &wasProtected), CWString());
  EXPECT_TRUE(wasProtected);
}

TEST_F(DataProtectionTest, BrokenKeyFileIsLeftAlone) {
  // The mode is right and only the length is wrong: 5 bytes instead of 32. Replacing such a file
  // would make values sealed with the earlier key unreadable.
  WriteFileBytes(KeyPath(), "short");
  chmod(KeyPath().c_str(), 0600);
  CWString sealed = u"stale";
  EXPECT_FALSE(ProtectText(u"secret", sealed));
  EXPECT_TRUE(sealed.IsEmpty());
  EXPECT_EQ(ReadFileBytes(KeyPath()), "short");
}

}  // namespace
