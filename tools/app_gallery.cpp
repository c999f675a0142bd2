// Renders the application's panels into a PNG file:
//   app_gallery [output.png]
// It needs no display: without one it uses the offscreen platform.

#include <cstdio>
#include <cstdlib>

#include "app/brand_banner.h"
#include "app/deployment.h"
#include "app/schedule_panel.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/win_form.h"

namespace {

void Pump() {
  for (int i = 0; i < 5; ++i) DoEvents();
}

// Builds the window, renders it and writes the file; the windows are gone
// when it returns.
bool RenderGallery(const char* out) {
  CWinForm form;
  form.SetCaption(u"应用面板");
  form.SetClosesOnEscape(false);
  form.CreateForm(0, 0, 1086, 480);
  // The gallery never reads or starts a schedule of its own.
  CAppInstance::SetArguments({});

  rg_CorvanePinPaiHengFuLei1 banner;
  banner.Create(&form, 115, 0, 0);
  banner.SetHomePage(kProductPageAddress);

  // The panel idle, with a ticked time, a date and an unticked point that
  // ran (bold), the second one selected.
  rg_CorvaneJiHuaRenWuLei1 panel;
  panel.Create(&form, 117, 16, 110);
  panel.TimeList.InsertItem(-1, u"08:00:00", 0, -1, 0, 1);
  panel.TimeList.InsertItem(-1, u"2022/03/15 20:30:00", 0, -1, 0, 1);
  panel.TimeList.InsertItem(-1, u"12:00:00", 0, -1, 0, 0);
  panel.TimeList.SetItemExpandState(2, 1);
  panel.TimeList.SetSelectedItem(1);
  panel.StartAtBootCheck.SetChecked(1);
  Pump();
  return SaveWindowImage(form, CWString::FromUtf8(out));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  const char* out = argc > 1 ? argv[1] : "app_gallery.png";
  if (!CAppInstance::Initialize(argc, argv, u"WenQuanYi Micro Hei")) return 2;
  bool ok = RenderGallery(out);
  CAppInstance::Shutdown();
  std::printf("%s %s\n", ok ? "wrote" : "could not write", out);
  return ok ? 0 : 1;
}
