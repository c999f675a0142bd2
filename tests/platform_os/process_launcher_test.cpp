/*
 * Checks the search for programs along PATH, the results for programs that cannot be started, and
 * the replacement of the launcher shared by the process. The search tests change PATH through a
 * scope object, because the environment belongs to the whole process.
 */
#include "platform/os/process_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/common/test_env.h"

namespace {

// Sets PATH for the life of the object and puts the earlier value back even when an ASSERT leaves
// the test early.
class PathScope {
 public:
  explicit PathScope(const std::string& path) {
    const char* old = std::getenv("PATH");
    old_ = old ? old : "";
    setenv("PATH", path.c_str(), 1);
  }
  ~PathScope() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(ProcessLauncherTest, FindsExecutablesInPathOnly) {
  std::string a = MakeTempDir("lumitra-bin-a");
  std::string b = MakeTempDir("lumitra-bin-b");
  WriteFileBytes(a + "/tool", "#!/bin/false\n");  // not executable: skipped
  WriteFileBytes(b + "/tool", "#!/bin/false\n");
  ASSERT_EQ(chmod((b + "/tool").c_str(), 0755), 0);
  WriteFileBytes(a + "/dir/keep", "");
  // The empty entry between the colons must not end the search before it reaches b.
  PathScope path(a + "::" + b);
  EXPECT_EQ(FindProgramInPath("tool"), b + "/tool");
  // A folder usually has execute permission too, so the permission alone is not enough to accept a
  // match.
  EXPECT_EQ(FindProgramInPath("dir"), "");
  EXPECT_EQ(FindProgramInPath("missing"), "");
  EXPECT_EQ(FindProgramInPath(""), "");
  EXPECT_EQ(FindProgramInPath("../tool"), "");
  EXPECT_TRUE(ProcessLauncher().HasProgram("tool"));
  EXPECT_FALSE(ProcessLauncher().HasProgram("missing"));
}

TEST(ProcessLauncherTest, MissingProgramIsNotStarted) {
  PathScope path(MakeTempDir("lumitra-empty-bin"));
  EXPECT_FALSE(ProcessLauncher().Start({"no-such-program-here"}));
  EXPECT_EQ(ProcessLauncher().Run({"no-such-program-here"}, 100), -1);
  EXPECT_FALSE(ProcessLauncher().Start({}));
  EXPECT_EQ(ProcessLauncher().Run({"/no/such/path"}, 100), -1);
}

class Fake : public IProcessLauncher {
 public:
  bool Start(const std::vector<std::string>&) override { return true; }
  int Run(const std::vector<std::string>&, int) override { return 7; }
  bool HasProgram(const std::string&) override { return true; }
};

TEST(ProcessLauncherTest, ReplaceableAndRestorable) {
  Fake fake;
  SetProcessLauncher(&fake);
  EXPECT_EQ(&ProcessLauncher(), &fake);
  EXPECT_EQ(ProcessLauncher().Run({"x"}, 1), 7);
  // Null brings the default launcher back; this must happen before the local fake is destroyed.
  SetProcessLauncher(nullptr);
  EXPECT_NE(&ProcessLauncher(), &fake);
}

}  // namespace
