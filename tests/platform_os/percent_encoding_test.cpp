/*
 * Checks which characters each percent-encoding set leaves as they are, and how a relative path is
 * joined to the working folder. Encoding goes byte by byte, so a Chinese character of three UTF-8
 * bytes becomes three escapes.
 */
#include "platform/os/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/absolute_path.h"

namespace {

TEST(PercentEncodingTest, EachSetKeepsItsOwnBytes) {
  struct Case {
    PercentSet set;
    std::string in, out;
  } cases[] = {
      {PercentSet::kPath, "/a-b_c.d~e/F9", "/a-b_c.d~e/F9"},
      {PercentSet::kPath, "a b+c&d=e?f%g,h", "a%20b%2Bc%26d%3De%3Ff%25g%2Ch"},
      {PercentSet::kPath, "\xE6\x96\x87\x01\x7F", "%E6%96%87%01%7F"},
      {PercentSet::kFormValue, "a b+c&d=e?f%g", "a%20b%2Bc%26d%3De%3Ff%25g"},
      {PercentSet::kFormValue, "\r\n", "%0D%0A"},
      // Everything else in ASCII stands, slash, comma and quotes included.
      {PercentSet::kFormValue, "/,;:\"'#~\t", "/,;:\"'#~\t"},
      {PercentSet::kFormValue, "\xE6\x96\x87", "%E6%96%87"},
      {PercentSet::kFormValue, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.in, c.set), c.out) << c.in;
}

TEST(AbsolutePathTest, JoinsARelativePathToTheWorkingFolder) {
  // A path that starts with a slash comes back unchanged; its ".." is not resolved.
  EXPECT_EQ(AbsolutePath("/x/../y"), "/x/../y");
  const std::string relative = AbsolutePath("a/b");
  ASSERT_FALSE(relative.empty());
  EXPECT_EQ(relative.front(), '/');
  EXPECT_EQ(relative.substr(relative.size() - 4), "/a/b");
  // The join must put exactly one slash between the working folder and the path.
  EXPECT_EQ(relative.find("//"), std::string::npos);
}

}  // namespace
