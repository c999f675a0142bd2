/*
 * Carries a click from the toolkit's signal to the onClick slot. The host widget turns the signal
 * into a kClicked event and delivers it; HandleWindowEvent answers that kind by firing the slot,
 * with 0 when it yields no value, and leaves other kinds to the base class.
 */
#include "platform/ui/push_button.h"

#include <QPushButton>

#include "platform/ui/host_widgets.h"

namespace {
class CPushButtonHost : public THost<QPushButton> {
 public:
  explicit CPushButtonHost(QWidget* parent) : THost<QPushButton>(parent) {
    // Inside a dialog Qt makes push buttons auto-default, and Enter would then press them.
    setAutoDefault(false);
    setDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
      CDispatchGuard guard;
      WindowEvent e;
      e.kind = WindowEventKind::kClicked;
      Deliver(e);
    });
  }
};
}  // namespace

QWidget* rg_AnNiu::CreateHostWidget(QWidget* parent) { return new CPushButtonHost(parent); }

void rg_AnNiu::ApplyText() {
  if (auto* b = qobject_cast<QPushButton*>(HostWidget())) {
    // The toolkit reads "&" as Windows does.
    b->setText(ToQString(text_));
  }
}

void rg_AnNiu::SetClickHandler(NotifySlot::Handler h, const CObjectPointer& receiver) {
  onClick.Set(h, receiver);
  if (h) AttachListener();
}

void rg_AnNiu::Click() {
  if (auto* b = qobject_cast<QPushButton*>(HostWidget())) b->click();
}

int32_t rg_AnNiu::HandleWindowEvent(const WindowEvent& e) {
  if (e.kind == WindowEventKind::kClicked) return onClick.Fire(this).value_or(0);
  return CWinControl::HandleWindowEvent(e);
}
