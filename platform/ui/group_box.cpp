#include "platform/ui/group_box.h"

#include <QGroupBox>

#include "platform/ui/host_widgets.h"

namespace {
class CGroupHost : public THost<QGroupBox> {
 public:
  explicit CGroupHost(QWidget* parent) : THost<QGroupBox>(parent) {}
};
}  // namespace

QWidget* rg_FenZuKuang::CreateHostWidget(QWidget* parent) { return new CGroupHost(parent); }

void rg_FenZuKuang::ApplyText() {
  if (auto* g = qobject_cast<QGroupBox*>(HostWidget())) g->setTitle(WithoutMnemonics(text_));
}
