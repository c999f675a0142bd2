/*
 * Starts the program and takes it down again. RunProgram makes the program object, whose Start
 * fills the global texts, loads the settings and creates the main window; then either the message
 * loop runs or, when the environment asks for it, one image of the window is written. The object
 * is reachable through g_ProgramObject from its constructor to its destructor, and RunProgram
 * deletes it on each path that returns.
 */
#include "app/startup.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <new>
#include <thread>

#include "app/about_text.h"
#include "base/app_values.h"
#include "base/random.h"
#include "platform/os/data_folder.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/screenshot.h"
#include "services/settings_store.h"

rg_QiDongLei* g_ProgramObject = nullptr;

namespace {

constexpr const char16_t* kAboutText =
    u"Corvane·Lumitra 文章翻译工具，由 Corvane 出品。\r\n"
    u"\r\n"
    u"功能：\r\n"
    u"整篇翻译文章：可用百度翻译API、有道翻译API和免费的谷歌翻译，把文章从来源语言翻译为目标语言；"
    u"“转译伪原创”先从来源语言翻译为目标语言，再翻译回来源语言。HTML文章翻译后保留原有的排版和标签"
    u"，"
    u"标签中的 alt 和 title 属性值也会一并翻译。\r\n"
    u"\r\n"
    u"提示：\r\n"
    u"1、百度和有道的翻译API按字符收费，新用户有一定的免费额度；每次翻译后软件会估算费用，"
    u"发送前会去掉不需要翻译的内容，以节省字符。\r\n"
    u"2、使用API之前要先在“设置”中填写应用ID和密钥：百度请在百度翻译开放平台"
    u"（https://fanyi-api.baidu.com/）注册开发者并开通通用翻译API，在管理控制台查看APP ID和密钥；"
    u"有道请在有道智云（https://ai.youdao.com/"
    u"）创建应用并绑定文本翻译服务，查看应用ID和应用密钥。\r\n"
    u"3、填写的应用ID和密钥加密保存在本机，只有当前用户可以读取。\r\n"
    u"4、免费的谷歌翻译最好只用一个线程，线程太多容易被暂时拒绝访问。\r\n"
    u"\r\n"
    u"操作：\r\n"
    u"1、批量翻译模式下点击开始按钮选择文件夹，按住Ctrl键点击则可以选择文件；"
    u"也可以把文件或文件夹直接拖放到列表中开始翻译。\r\n"
    u"2、翻译结果默认进行HTML字符转义；翻译纯文本时可以在设置中勾选“禁止HTML字符转义”。\r\n"
    u"3、双击列表中的标题列打开原文章或翻译后的文章，按住Ctrl键双击则在文件管理器中显示该文件。\r\n"
    u"4、右击列表中的某一行可以重新翻译这篇文章；右击开始按钮可以重新翻译所有翻译失败的文章。\r\n"
    u"5、勾选“删除原文件”后，翻译完成的原文件会被删除，之后就不能再打开或重新翻译。\r\n"
    u"6、点击“待翻译内容”和“翻译结果”标签可以在浏览器中查看对应的内容。\r\n"
    u"7、点击“来源语言”或“目标语言”标签可以交换两种语言。";

// Lets the window settle (first activation, layout, the buttons' and the
// list's paints), then writes its image and closes it without a save.
bool WriteScreenshot(rg_ZhuChuangKouLei& window, const CWString& path) {
  // Fifty rounds of 10 ms give the window at least half a second in which its events are
  // processed.
  for (int i = 0; i < 50; ++i) {
    DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool ok = SaveWindowImage(window, path);
  std::fprintf(stderr, "lumitra: %s %s\n", ok ? "wrote" : "could not write", path.ToUtf8().c_str());
  window.Destroy();
  return ok;
}

}  // namespace

rg_QiDongLei::rg_QiDongLei() { g_ProgramObject = this; }

rg_QiDongLei* rg_QiDongLei::Make() {
  rg_QiDongLei* object = new (std::nothrow) rg_QiDongLei();
  // With std::nothrow a failed allocation gives null instead of an exception; the process ends
  // here, so callers need not test the result.
  if (!object) std::_Exit(-1);
  return object;
}

rg_QiDongLei::~rg_QiDongLei() {
  // The test keeps the pointer intact if another object has taken it over since.
  if (g_ProgramObject == this) g_ProgramObject = nullptr;
}

int32_t rg_QiDongLei::Start() {
  if (!BindDeclaredDlls()) return 0;
  g_ProgramTitle = kProgramTitle;
  g_AboutText = kAboutText;
  // The settings are loaded before the window is created, because controls such as the schedule
  // panel restore themselves from g_Settings on creation.
  g_Settings.Load(DataFilePath(kSettingsFileName), rg_CorvanePeiZhiJiLei::kLoadTakeOverOld);
  mainWindow.CreateAsMainWindow();
  return 1;
}

bool BindDeclaredDlls() { return true; }

void FreeDeclaredDlls() {}

void SeedRandomAtStartup() {
  // The steady clock's epoch is unspecified, so the count serves only as a varying seed, not as a
  // time of day.
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
  SeedRandom(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(ticks).count()));
}

int RunProgram() {
  rg_QiDongLei* program = rg_QiDongLei::Make();
  int32_t started = 0;
  try {
    started = program->Start();
  } catch (const std::exception& e) {
    ShowMessageBox(CWString::FromUtf8(e.what()), u"运行时异常");
    // The object is deleted after the message, so its windows and g_ProgramObject still exist
    // while the box is open.
    delete program;
    return -1;
  } catch (...) {
    ShowMessageBox(u"未知的运行时异常", u"运行时异常");
    delete program;
    return -1;
  }
  int exitCode = 0;
  const char* screenshot = std::getenv("LUMITRA_SCREENSHOT");
  // An empty variable counts as unset, and the program then runs normally. When Start returned 0,
  // none of the branches applies and the exit code stays 0.
  if (started != 0 && program->mainWindow.IsCreated() && screenshot && *screenshot) {
    exitCode = WriteScreenshot(program->mainWindow, CWString::FromUtf8(screenshot)) ? 0 : 1;
  } else if (started != 0 && program->mainWindow.IsCreated()) {
    exitCode = CAppInstance::Run();
  } else if (started != 0) {
    std::fputs("lumitra: the main window could not be created\n", stderr);
    exitCode = 1;
  }
  // The object goes before the libraries are released, since its destructor may still use them.
  delete program;
  FreeDeclaredDlls();
  return exitCode;
}
