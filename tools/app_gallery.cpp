// Renders the application's panels into a PNG file:
//   app_gallery [output.png]
// It needs no display: without one it uses the offscreen platform.

#include "app/brand_banner.h"
#include "app/deployment.h"
#include "app/schedule_panel.h"
#include "platform/ui/application.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/win_form.h"
#include "tools/gallery_main.h"

namespace {

// Builds the window, renders it and writes the file; the windows are gone
// when it returns.
bool RenderGallery(const char* out) {
  CWinForm form;
  CreateGalleryForm(form, u"应用面板", 1086, 480);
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
  PumpGalleryEvents();
  return SaveWindowImage(form, CWString::FromUtf8(out));
}

}  // namespace

int main(int argc, char** argv) { return RunGallery(argc, argv, "app_gallery.png", RenderGallery); }
