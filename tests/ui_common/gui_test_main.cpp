// The main of the GUI test programs: one application object for all tests,
// a fixed font family, the offscreen platform and a private runtime folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "tests/common/test_env.h"

int main(int argc, char** argv) {
  PointEnginesAtClosedPort();
  UseTemporaryDataFolder();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // mkdtemp makes the folder with mode 0700, as the toolkit wants it.
  std::string runtime = MakeTempDir("lumitra-runtime");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  if (!CAppInstance::Initialize(argc, argv, u"WenQuanYi Micro Hei")) return 2;
  // No test may wait for a user: unanswered message boxes take their default.
  SetMessageBoxResponder(
      [](const MessageBoxRequest& r) { return DefaultMessageBoxAnswer(r.style); });
  int rc = RUN_ALL_TESTS();
  CAppInstance::Shutdown();
  return rc;
}
