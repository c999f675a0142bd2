/*
 * Shows static text on a toolkit label. The setters only store a value and call ApplyLook, which
 * derives palette, wrapping, alignment and frame from the fields in one pass. Before the window
 * exists that pass returns early, and OnHostCreated runs it again once there is a widget.
 */
#include "platform/ui/label.h"

#include <QLabel>

#include "platform/ui/colours.h"
#include "platform/ui/host_widgets.h"

namespace {
class CLabelHost : public THost<QLabel> {
 public:
  explicit CLabelHost(QWidget* parent) : THost<QLabel>(parent) { setTextFormat(Qt::PlainText); }
};
}  // namespace

QWidget* rg_BiaoQian::CreateHostWidget(QWidget* parent) { return new CLabelHost(parent); }

void rg_BiaoQian::OnHostCreated() { ApplyLook(); }

void rg_BiaoQian::ApplyLook() {
  auto* l = qobject_cast<QLabel*>(HostWidget());
  if (!l) return;
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, ToQColor(textColour_));
  if (backColour_ != 0xFFFFFFFFu) {
    pal.setColor(QPalette::Window, ToQColor(ResolveBackgroundColour(backColour_)));
    l->setAutoFillBackground(true);
  } else {
    // Filling must be switched off again here, or a label whose colour goes back to 0xFFFFFFFF
    // would keep painting a background over its parent.
    l->setAutoFillBackground(false);
  }
  l->setPalette(pal);
  l->setWordWrap(wordWrap_ != 0);
  // Values other than 1 and 2 fall back to left. The text stays at the top in every case.
  Qt::Alignment a = alignment_ == kAlignCentre  ? Qt::AlignHCenter
                    : alignment_ == kAlignRight ? Qt::AlignRight
                                                : Qt::AlignLeft;
  l->setAlignment(a | Qt::AlignTop);
  const CWindowBody* b = Body();
  // The three edge settings look the same here: one or several of them give a single one-pixel
  // sunken panel.
  if (b->staticEdge || b->clientEdge || b->border) {
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(1);
  } else {
    l->setFrameStyle(QFrame::NoFrame);
  }
}

void rg_BiaoQian::ApplyText() {
  if (auto* l = qobject_cast<QLabel*>(HostWidget())) l->setText(WithoutMnemonics(text_));
}

void rg_BiaoQian::SetTextColour(ColorRef colour) {
  textColour_ = colour;
  ApplyLook();
}
void rg_BiaoQian::SetBackgroundColour(ColorRef colour) {
  backColour_ = colour;
  ApplyLook();
}
void rg_BiaoQian::SetWordWrap(bool on) {
  wordWrap_ = on ? 1 : 0;
  ApplyLook();
}
void rg_BiaoQian::SetAlignment(int32_t alignment) {
  alignment_ = alignment;
  ApplyLook();
}
