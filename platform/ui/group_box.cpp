#include "platform/ui/group_box.h"

#include <QColor>
#include <QGroupBox>
#include <QPalette>

#include "platform/ui/colours.h"
#include "platform/ui/host_widgets.h"

namespace {
class CGroupHost : public THost<QGroupBox> {
 public:
  // Opaque in the button face, as a Windows group box paints itself with
  // its dialog's colour: an opened group hides what lies under it.
  explicit CGroupHost(QWidget* parent) : THost<QGroupBox>(parent) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window,
                     QColor(kButtonFaceColour & 0xFF, (kButtonFaceColour >> 8) & 0xFF,
                            (kButtonFaceColour >> 16) & 0xFF));
    setPalette(palette);
    setAutoFillBackground(true);
  }
};
}  // namespace

QWidget* rg_FenZuKuang::CreateHostWidget(QWidget* parent) { return new CGroupHost(parent); }

void rg_FenZuKuang::ApplyText() {
  if (auto* g = qobject_cast<QGroupBox*>(HostWidget())) g->setTitle(WithoutMnemonics(text_));
}
