/*
 * Draws a clickable caption on a toolkit label and repaints it as its state changes. Enter and
 * leave events set the hover flag, a left press goes through Open, and both end in ApplyLook,
 * which rebuilds the palette from the stored fields. Setters may run before the window exists,
 * since OnHostCreated applies the colours again.
 */
#include "platform/ui/hyperlink.h"

#include <QLabel>

#include "platform/ui/colours.h"
#include "platform/ui/host_widgets.h"

namespace {
ShellOpenFunction g_shellOpen;
}  // namespace

class CHyperlinkHost : public THost<QLabel> {
 public:
  // A label left on automatic format would render a caption that looks like HTML as rich text.
  explicit CHyperlinkHost(QWidget* parent) : THost<QLabel>(parent) { setTextFormat(Qt::PlainText); }

 protected:
  void enterEvent(QEnterEvent* e) override {
    SetHover(true);
    QLabel::enterEvent(e);
  }
  void leaveEvent(QEvent* e) override {
    SetHover(false);
    QLabel::leaveEvent(e);
  }

 private:
  void SetHover(bool on) {
    // The widget can outlive its link to the control, so a late enter or leave event changes
    // nothing.
    if (!body || !body->listener) return;
    if (auto* link = dynamic_cast<rg_ChaoLianJie*>(body->listener)) {
      link->hovered_ = on;
      link->ApplyLook();
    }
  }
};

void SetShellOpenFunction(ShellOpenFunction fn) { g_shellOpen = std::move(fn); }

QWidget* rg_ChaoLianJie::CreateHostWidget(QWidget* parent) { return new CHyperlinkHost(parent); }

void rg_ChaoLianJie::OnHostCreated() { ApplyLook(); }

void rg_ChaoLianJie::ApplyLook() {
  auto* l = qobject_cast<QLabel*>(HostWidget());
  if (!l) return;
  QPalette pal = l->palette();
  // Hover wins over visited, and visited over normal: with the default colours a visited link is
  // 0x0000FF under the pointer and 0x800080 once it leaves.
  ColorRef c = hovered_ ? hoverColour_ : (visited_ ? visitedColour_ : normalColour_);
  pal.setColor(QPalette::WindowText, ToQColor(c));
  if (backColour_ != 0xFFFFFFFFu) {
    pal.setColor(QPalette::Window, ToQColor(ResolveBackgroundColour(backColour_)));
    l->setAutoFillBackground(true);
  }
  l->setPalette(pal);
}

void rg_ChaoLianJie::ApplyText() {
  if (auto* l = qobject_cast<QLabel*>(HostWidget())) l->setText(WithoutMnemonics(text_));
}

void rg_ChaoLianJie::SetColours(ColorRef normal, ColorRef visited, ColorRef hover) {
  normalColour_ = normal;
  visitedColour_ = visited;
  hoverColour_ = hover;
  ApplyLook();
}

void rg_ChaoLianJie::SetBackgroundColour(ColorRef colour) {
  backColour_ = colour;
  ApplyLook();
}

bool rg_ChaoLianJie::Open() {
  // Calling an empty std::function throws, so it is tested before use. Each failed attempt leaves
  // visited_ as it was.
  if (!addressMode_ || address_.IsEmpty() || !g_shellOpen) return false;
  if (!g_shellOpen(address_)) return false;
  visited_ = 1;
  ApplyLook();
  return true;
}

int32_t rg_ChaoLianJie::HandleWindowEvent(const WindowEvent& e) {
  // The link opens first, so that nothing of it is touched after the
  // owner's handler ran (which may destroy it).
  if (e.kind == WindowEventKind::kLeftDown) Open();
  return CWinControl::HandleWindowEvent(e);
}
