/*
 * Starts the toolkit's application object, connects the hooks to the UI code, runs the event loop
 * and takes it all down again. Initialize comes first, since fonts, translations and Run need an
 * application object and do nothing or report failure without one. Quit ends the loop, and
 * Shutdown drops the hooks and deletes the object. The arguments are kept apart from the toolkit,
 * so they can be read or replaced at any time.
 */
#include "platform/ui/application.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>

#include "platform/os/ui_hooks.h"
#include "platform/ui/bitmap_data.h"
#include "platform/ui/file_drop.h"
#include "platform/ui/host_widgets.h"
#include "platform/ui/input_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_thread.h"
#include "resources/pictures.h"

namespace {

// The toolkit keeps a reference to the argument count while the application object lives, so the
// count needs static storage.
int g_argc = 0;
// Set just when Initialize creates the object; one that existed before is used but not deleted by
// Shutdown.
QApplication* g_app = nullptr;
std::vector<CWString> g_arguments;

void InstallHooks() {
  UiHooks h;
  h.messageBox = [](const CWString& text, const CWString& caption, uint32_t style) {
    return ShowMessageBoxFor(nullptr, text, caption, style);
  };
  h.runOnUiThread = [](const std::function<void()>& fn) { return RunOnUiThreadBlocking(fn); };
  h.doEvents = [] { ProcessUiEvents(); };
  h.keyDown = [](int vk) { return GetInputState().IsKeyDown(vk); };
  h.cursorPos = [](int32_t& x, int32_t& y) { GetInputState().GetCursorPos(x, y); };
  h.registerDropTarget = [](intptr_t window,
                            std::function<void(const std::vector<CWString>&)> onDrop) {
    return RegisterFileDropTarget(window, std::move(onDrop));
  };
  h.unregisterDropTarget = [](intptr_t window) { UnregisterFileDropTarget(window); };
  SetUiHooks(h);
}

}  // namespace

bool CAppInstance::Initialize(int& argc, char** argv, const CWString& fontFamily) {
  // Taken before the toolkit removes the arguments it knows.
  g_arguments.clear();
  // A null entry becomes an empty text, so later arguments keep their positions.
  for (int i = 0; i < argc; ++i) g_arguments.push_back(CWString::FromUtf8(argv[i] ? argv[i] : ""));
  if (!QApplication::instance()) {
    g_argc = argc;
    g_app = new QApplication(g_argc, argv);
  } else if (!qobject_cast<QApplication*>(QApplication::instance())) {
    // A core or GUI application object without widget support cannot be used, and a second one
    // cannot exist beside it.
    return false;
  }
  // Closing the last window must not end the loop; Quit does that.
  QApplication::setQuitOnLastWindowClosed(false);
  SetDefaultFontFamily(fontFamily);
  InstallInputTracker();
  InstallUiCallDispatcher();
  InstallHooks();
  return true;
}

CWString CAppInstance::DisplayProblem() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return v != nullptr && *v != '\0';
  };
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return CWString();
  return u"没有可用的显示（未设置 DISPLAY 或 WAYLAND_DISPLAY），无法显示窗口。";
}

bool CAppInstance::LoadToolkitTranslations(const CWString& locale) {
  if (!QApplication::instance()) return false;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool any = false;
  for (const char* name : {"qtbase_", "qt_"}) {
    auto* translator = new QTranslator(QApplication::instance());
    if (translator->load(QLatin1String(name) + ToQString(locale), folder)) {
      // Both catalogues may be installed together. The application object is their parent and
      // deletes them with itself.
      QApplication::installTranslator(translator);
      any = true;
    } else {
      delete translator;
    }
  }
  return any;
}

bool CAppInstance::IsInitialized() {
  return qobject_cast<QApplication*>(QApplication::instance()) != nullptr;
}

int CAppInstance::Run() {
  if (!IsInitialized()) return -1;
  return QApplication::exec();
}

void CAppInstance::Quit(int exitCode) {
  BeginQuitting();
  if (QApplication::instance()) QApplication::exit(exitCode);
}

// Without the leading :: the method would call itself forever.
bool CAppInstance::IsQuitting() { return ::IsQuitting(); }

void CAppInstance::Shutdown() {
  BeginQuitting();
  // The hooks go before the object, so none is left that leads into a deleted application.
  ResetUiHooks();
  delete g_app;
  g_app = nullptr;
}

void CAppInstance::SetDefaultFontFamily(const CWString& family) {
  if (!QApplication::instance()) return;
  QFont f = QApplication::font();
  if (!family.IsEmpty()) f.setFamily(ToQString(family));
  f.setPointSize(9);
  QApplication::setFont(f);
}

CWString CAppInstance::GetDefaultFontFamily() {
  return QApplication::instance() ? FromQString(QApplication::font().family()) : CWString();
}

rg_WeiTuDuiXiangLei CAppInstance::LoadPictureResource(int32_t id, int32_t kind) {
  if (id <= 0 || kind != 0) return rg_WeiTuDuiXiangLei();
  // The embedded files must be registered before a ":/pictures/" path can be opened; id 500 reads
  // ":/pictures/500.png".
  InitPictureResources();
  QFile f(QStringLiteral(":/pictures/%1.png").arg(id));
  if (!f.open(QIODevice::ReadOnly)) return rg_WeiTuDuiXiangLei();
  QByteArray bytes = f.readAll();
  rg_WeiTuDuiXiangLei pic;
  // The result can be ignored, because data that cannot be decoded leaves the picture empty.
  pic.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                    static_cast<size_t>(bytes.size()));
  return pic;
}

std::vector<CWString> CAppInstance::GetArguments() { return g_arguments; }

void CAppInstance::SetArguments(const std::vector<CWString>& arguments) { g_arguments = arguments; }
