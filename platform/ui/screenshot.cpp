/*
 * Renders a control's widget into an ARGB bitmap and can write it to a file. With no widget or a
 * null grab the picture is empty, and SaveWindowImage still passes it to SaveToFile, whose result
 * it returns.
 */
#include "platform/ui/screenshot.h"

#include <QPixmap>
#include <QWidget>

#include "platform/ui/bitmap_data.h"
#include "platform/ui/host_widgets.h"
#include "platform/ui/win_control.h"

rg_WeiTuDuiXiangLei GrabWindowImage(const CWinControl& window) {
  QWidget* w = window.HostWidget();
  if (!w) return rg_WeiTuDuiXiangLei();
  QImage img = w->grab().toImage();
  if (img.isNull()) return rg_WeiTuDuiXiangLei();
  auto d = std::make_shared<CBitmapData>();
  d->image = img.convertToFormat(QImage::Format_ARGB32);
  return rg_WeiTuDuiXiangLei(d);
}

bool SaveWindowImage(const CWinControl& window, const CWString& path) {
  return GrabWindowImage(window).SaveToFile(path);
}
