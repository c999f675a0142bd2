/*
 * Shows a picture over a plain coloured panel. The control keeps the picture and hands it to the
 * host widget on creation and at each later change; painting reads only the widget's own member.
 */
#include "platform/ui/picture_box.h"

#include <QPainter>

#include "platform/ui/bitmap_data.h"
#include "platform/ui/colours.h"
#include "platform/ui/host_widgets.h"

namespace {
class CPictureHost : public CPlainHost {
 public:
  explicit CPictureHost(QWidget* parent) : CPlainHost(parent) {}
  rg_WeiTuDuiXiangLei picture;

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The base class paints first, so that whatever it draws lies beneath the picture.
    CPlainHost::paintEvent(e);
    if (picture.IsEmpty()) return;
    QPainter p(this);
    p.drawImage(contentsRect().topLeft(), picture.Data()->image);
  }
};
}  // namespace

rg_TuPianKuang::rg_TuPianKuang() {
  Body()->hasBackground = true;
  Body()->background = 0xFF000000;
}

QWidget* rg_TuPianKuang::CreateHostWidget(QWidget* parent) {
  auto* h = new CPictureHost(parent);
  h->picture = picture_;
  return h;
}

void rg_TuPianKuang::SetBackgroundColour(ColorRef colour) {
  Body()->background = colour;
  Body()->hasBackground = true;
  if (QWidget* w = HostWidget()) w->update();
}

void rg_TuPianKuang::SetPicture(const rg_WeiTuDuiXiangLei& picture) {
  picture_ = picture;
  // Before the widget exists only picture_ changes, and CreateHostWidget passes it on later.
  if (auto* h = dynamic_cast<CPictureHost*>(HostWidget())) {
    h->picture = picture;
    h->update();
  }
}
