/*
 * Checks that paths become file URIs by escaping UTF-8 bytes, so 文 gives %E6%96%87, while slashes
 * and unreserved characters stay.
 */
#include "platform/os/desktop_shell.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopShellTest, FileUriEncodesEverythingButUnreservedAndSlash) {
  struct Case {
    CWString path;
    std::string uri;
  } cases[] = {
      {u"/a/b.txt", "file:///a/b.txt"},
      {u"/a b/c,d'e\"f\\g#h?i%j", "file:///a%20b/c%2Cd%27e%22f%5Cg%23h%3Fi%25j"},
      {u"/文件/x~_-.y", "file:///%E6%96%87%E4%BB%B6/x~_-.y"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUriFromPath(c.path), c.uri) << c.path;
}

}  // namespace
