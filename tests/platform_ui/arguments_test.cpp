/*
 * Checks that the argument list can be read, replaced and read again; the list is shared by the
 * process, so the original is put back at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/application.h"

namespace {

TEST(ArgumentsTest, KeepsWhatMainReceivedUntilReplaced) {
  const std::vector<CWString> original = CAppInstance::GetArguments();
  ASSERT_FALSE(original.empty());
  EXPECT_NE(original[0].ToUtf8().find("test_platform_ui"), std::string::npos);
  CAppInstance::SetArguments({u"/usr/bin/lumitra", u"jhrw"});
  EXPECT_EQ(CAppInstance::GetArguments(), (std::vector<CWString>{u"/usr/bin/lumitra", u"jhrw"}));
  CAppInstance::SetArguments(original);
}

}  // namespace
