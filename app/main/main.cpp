// The program: the toolkit, the data folder, then the startup object.

#include <curl/curl.h>

#include <cstdio>

#include "app/startup.h"
#include "platform/os/data_folder.h"
#include "platform/os/desktop_shell.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/hyperlink.h"
#include "text/file_helpers.h"

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const CWString noDisplay = CAppInstance::DisplayProblem();
  if (!noDisplay.IsEmpty()) {
    std::fprintf(stderr, "lumitra: %s\n", noDisplay.ToUtf8().c_str());
    return 1;
  }
  if (!CAppInstance::Initialize(argc, argv, u"WenQuanYi Micro Hei")) {
    std::fputs("lumitra: the window system could not be started\n", stderr);
    return 1;
  }
  SetDataFolderRefusalAction([](const CWString& reason) {
    ShowMessageBox(reason, u"信息:");
    EndForRefusedDataFolder(reason);
  });
  if (!RequireUsableDataFolder()) return 1;
  CAppInstance::LoadToolkitTranslations(u"zh_CN");
  SetShellOpenFunction([](const CWString& target) { return ShellOpen(target); });
  SeedRandomAtStartup();
  const int exitCode = RunProgram();
  WaitForFileManagerCalls();
  CAppInstance::Shutdown();
  curl_global_cleanup();
  return exitCode;
}
