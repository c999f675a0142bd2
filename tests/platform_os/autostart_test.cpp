#include "platform/os/autostart.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/program_path.h"
#include "tests/common/scoped_env.h"
#include "tests/common/test_env.h"

namespace {

// Reads an Exec value back as a desktop-entry reader does: string-value
// escapes first, then the quoting, then "%%".
std::vector<std::string> ParseExec(const std::string& value) {
  // This layer has to go first: four backslashes in the entry become two here, and the quoting
  // pass below turns those two into one.
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      unescaped += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n == 's' ? ' ' : n;
    } else {
      unescaped += value[i];
    }
  }
  std::vector<std::string> args;
  size_t i = 0;
  while (i < unescaped.size()) {
    if (unescaped[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    // Only blanks may stand between arguments, so an unquoted character fails here instead of
    // being read as an argument.
    EXPECT_EQ(unescaped[i], '"') << "every argument is quoted";
    for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
      if (unescaped[i] == '\\') {
        ++i;
        // Inside quotes a backslash may only precede a double quote, backtick, dollar sign or
        // backslash. A backslash at the very end reads the terminating null, which is not in the
        // set and fails too.
        EXPECT_NE(std::string("\"`$\\").find(unescaped[i]), std::string::npos);
      }
      arg += unescaped[i];
    }
    ++i;
    std::string plain;
    for (size_t k = 0; k < arg.size(); ++k) {
      if (arg[k] == '%') {
        // For a % at the end of the argument, arg[k + 1] is the string's terminating null, so that
        // case fails here as well.
        EXPECT_EQ(arg[k + 1], '%') << "a lone % would be a field code";
        ++k;
      }
      plain += arg[k];
    }
    args.push_back(plain);
  }
  return args;
}

// The shell's script that runs its first argument with the rest.
constexpr const char* kRunPath = "exec \"$0\" \"$@\"";

std::string ExecLine(const std::string& entry) {
  const size_t at = entry.find("\nExec=");
  if (at == std::string::npos) return std::string();
  // The newline and "Exec=" are 6 characters. Searching with the newline keeps keys that merely
  // end in "Exec=" from matching. If no newline follows the value, the count becomes huge and
  // substr stops at the end of the text.
  const size_t start = at + 6;
  return entry.substr(start, entry.find('\n', start) - start);
}

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    config_ = MakeTempDir("lumitra-autostart");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override { setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1); }

  std::string config_;
  std::string oldConfig_;
};

TEST_F(AutostartTest, ExecStartsTheSameProgramWithJhrwForAnyPath) {
  const std::vector<std::string> paths = {
      "/opt/lumitra/lumitra",    "/home/user/My Programs/lumitra 100%",
      "/tmp/a\"b'c\\d$e`f%g%%h", "/tmp/line\nbreak\ttab",
      "/tmp/程序/翻译",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string entry = AutostartEntryText(CWString::FromUtf8(path), u"Lumitra");
    EXPECT_EQ(ParseExec(ExecLine(entry)),
              (std::vector<std::string>{"/bin/sh", "-c", kRunPath, path, "jhrw"}));
    // The value stays on its line.
    EXPECT_EQ(ExecLine(entry).find('\n'), std::string::npos);
  }
}

TEST_F(AutostartTest, WritesTheEntryWithBlankAndPercentQuoted) {
  std::string error;
  ASSERT_TRUE(WriteAutostartEntry(u"/home/u/My Apps/lumitra%1", u"Corvane·Lumitra", &error))
      << error;
  EXPECT_EQ(AutostartEntryPath(), config_ + "/autostart/lumitra.desktop");
  EXPECT_EQ(ReadFileBytes(AutostartEntryPath()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Corvane·Lumitra\n"
            "Exec=\"/bin/sh\" \"-c\" \"exec \\\\\"\\\\$0\\\\\" \\\\\"\\\\$@\\\\\"\" "
            "\"/home/u/My Apps/lumitra%%1\" \"jhrw\"\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  // Written whole through a temporary name: nothing else is left beside it.
  EXPECT_EQ(system(("test $(ls -A '" + config_ + "/autostart' | wc -l) -eq 1").c_str()), 0);

  ASSERT_TRUE(WriteAutostartEntry(u"/usr/bin/lumitra", u"Lumitra", &error)) << error;
  EXPECT_NE(ReadFileBytes(AutostartEntryPath()).find(" \"/usr/bin/lumitra\" \"jhrw\"\n"),
            std::string::npos);

  EXPECT_TRUE(RemoveAutostartEntry(&error)) << error;
  EXPECT_NE(access(AutostartEntryPath().c_str(), F_OK), 0);
  // Removing what is not there counts as done.
  EXPECT_TRUE(RemoveAutostartEntry(&error)) << error;
}

TEST_F(AutostartTest, GLibLoadsTheEntryAndStartsTheProgramWithJhrw) {
  // No session bus: the launch must not look for one.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + config_ + "/no-bus");
  const std::vector<std::string> folders = {
      "plain", "My Programs 100%", "a=b", "q\"u'o`t$e\\s%%", "line\nbreak",
  };
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    // A program that writes down how it was started.
    const std::string program = config_ + "/" + folder + "/lumitra";
    WriteFileBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.ran\"\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    std::string error;
    ASSERT_TRUE(WriteAutostartEntry(CWString::FromUtf8(program), u"Lumitra", &error)) << error;

    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(AutostartEntryPath().c_str());
    ASSERT_NE(info, nullptr) << ReadFileBytes(AutostartEntryPath());
    GPid pid = 0;
    GError* launchError = nullptr;
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
        [](GDesktopAppInfo*, GPid started, gpointer out) { *static_cast<GPid*>(out) = started; },
        &pid, &launchError);
    g_object_unref(info);
    ASSERT_TRUE(launched) << (launchError ? launchError->message : "");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFileBytes(program + ".ran"), program + "\njhrw\n");
  }
}

TEST_F(AutostartTest, FailuresSayWhyAndLeaveTheOldEntry) {
  std::string error;
  // The configuration folder is a file: no autostart folder can be made.
  const std::string file = config_ + "/plain";
  WriteFileBytes(file, "x");
  setenv("XDG_CONFIG_HOME", file.c_str(), 1);
  EXPECT_FALSE(WriteAutostartEntry(u"/usr/bin/lumitra", u"Lumitra", &error));
  EXPECT_NE(error.find(file), std::string::npos) << error;

  // The entry's name is taken by a folder with content: neither writing
  // nor removing can replace it.
  setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  // The autostart folder does not exist yet, so this write has to create it and a folder named
  // like the entry. Having content, that folder cannot be replaced by a rename or removed as if
  // empty.
  WriteFileBytes(AutostartEntryPath() + "/keep", "k");
  // Cleared so that a message from the previous call cannot satisfy the next check.
  error.clear();
  EXPECT_FALSE(WriteAutostartEntry(u"/usr/bin/lumitra", u"Lumitra", &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(RemoveAutostartEntry(&error));
  EXPECT_NE(error.find("lumitra.desktop"), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(AutostartEntryPath() + "/keep"), "k");
  // No temporary file is left behind.
  EXPECT_EQ(system(("test $(ls -A '" + config_ + "/autostart' | wc -l) -eq 1").c_str()), 0);
}

TEST(ProgramPathTest, NamesTheRunningExecutable) {
  const std::string path = ProgramPath().ToUtf8();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  // This ties the test to the name of its own binary: renaming the executable means changing this
  // text.
  EXPECT_NE(path.find("test_platform_os"), std::string::npos) << path;
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0);
}

}  // namespace
