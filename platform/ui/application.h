#pragma once

#include <cstdint>
#include <vector>

#include "base/wstring.h"
#include "platform/ui/bitmap.h"

// The application object: the toolkit's application, the UI thread's event
// loop, the default 9-point font, and the hooks of the lower half
// (message box, blocking call into the UI thread, DoEvents, key and cursor
// state, file drops), filled when it starts.
class CAppInstance {
 public:
  // Creates the application object once, on the calling thread, which
  // becomes the UI thread. An empty family keeps the toolkit's default face.
  static bool Initialize(int& argc, char** argv, const CWString& fontFamily = CWString());
  static bool IsInitialized();
  // Why no window can be shown ("" when one can): no platform is named and
  // neither an X display nor a Wayland one is set. Asked before Initialize,
  // which the toolkit would otherwise end with an abort.
  static CWString DisplayProblem();
  // Loads the toolkit's own texts (file dialog, edit-box menus) in the
  // language given, such as "zh_CN"; false when they are not installed.
  static bool LoadToolkitTranslations(const CWString& locale);
  // Runs the event loop until Quit; returns the exit code.
  static int Run();
  // Ends the event loop; from now on calls into the UI thread fail.
  static void Quit(int exitCode = 0);
  static bool IsQuitting();
  // Deletes the application object made by Initialize (at the end of main).
  static void Shutdown();

  // The default window font: the family given at start-up, 9 points.
  static void SetDefaultFontFamily(const CWString& family);
  static CWString GetDefaultFontFamily();

  // A numbered picture of the program (500-549), decoded from the embedded
  // PNG resources. `kind` 0 is a bitmap. A number without a picture, or 0,
  // gives an empty picture.
  static rg_WeiTuDuiXiangLei LoadPictureResource(int32_t id, int32_t kind = 0);

  // The program's arguments as main received them, the program path first
  // (empty before Initialize). Tests put their own in place.
  static std::vector<CWString> GetArguments();
  static void SetArguments(const std::vector<CWString>& arguments);
};
