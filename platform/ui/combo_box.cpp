/*
 * Runs a drop-down list straight on the toolkit's combo box, which holds the items, their values
 * and the selection. Each method fetches that widget afresh and falls back to a neutral answer
 * when there is none. A pick by the user travels from the host's signal through Deliver to
 * HandleWindowEvent, which fires the slot.
 */
#include "platform/ui/combo_box.h"

#include <QComboBox>

#include "platform/ui/host_widgets.h"

namespace {
class CComboHost : public THost<QComboBox> {
 public:
  explicit CComboHost(QWidget* parent) : THost<QComboBox>(parent) {
    setEditable(false);
    // The activated signal comes from the user's picks alone; currentIndexChanged would also
    // report SetSelectedIndex and AddItem.
    QObject::connect(this, &QComboBox::activated, this, [this](int) {
      CDispatchGuard guard;
      WindowEvent e;
      e.kind = WindowEventKind::kSelectionChanged;
      Deliver(e);
    });
  }
};
// Null without a window, so callers test the result before use.
QComboBox* ComboOf(const CWinControl& c) { return qobject_cast<QComboBox*>(c.HostWidget()); }
}  // namespace

QWidget* rg_ZuHeLieBiaoKuang::CreateHostWidget(QWidget* parent) { return new CComboHost(parent); }

void rg_ZuHeLieBiaoKuang::ResetContent() {
  if (QComboBox* c = ComboOf(*this)) c->clear();
}

int32_t rg_ZuHeLieBiaoKuang::AddItem(const CWString& text, intptr_t value) {
  QComboBox* c = ComboOf(*this);
  if (!c) return -1;
  // Read before the insertion, which may itself change the selection.
  int before = c->currentIndex();
  c->addItem(ToQString(text), QVariant::fromValue<qlonglong>(value));
  // The toolkit selects the first item added; Windows selects none.
  if (before < 0) c->setCurrentIndex(-1);
  return c->count() - 1;
}

int32_t rg_ZuHeLieBiaoKuang::GetItemCount() const {
  QComboBox* c = ComboOf(*this);
  return c ? c->count() : 0;
}

CWString rg_ZuHeLieBiaoKuang::GetItemText(int32_t index) const {
  QComboBox* c = ComboOf(*this);
  if (!c || index < 0 || index >= c->count()) return CWString();
  return FromQString(c->itemText(index));
}

intptr_t rg_ZuHeLieBiaoKuang::GetItemValue(int32_t index) const {
  QComboBox* c = ComboOf(*this);
  if (!c || index < 0 || index >= c->count()) return 0;
  // Values travel as 64-bit integers, so a pointer-sized value survives the round trip; an item
  // without one reads 0.
  return static_cast<intptr_t>(c->itemData(index).toLongLong());
}

void rg_ZuHeLieBiaoKuang::SetItemValue(int32_t index, intptr_t value) {
  QComboBox* c = ComboOf(*this);
  if (c && index >= 0 && index < c->count()) {
    c->setItemData(index, QVariant::fromValue<qlonglong>(value));
  }
}

void rg_ZuHeLieBiaoKuang::SetSelectedIndex(int32_t index) {
  QComboBox* c = ComboOf(*this);
  if (!c) return;
  // With three items, 0 to 2 select and 3 becomes -1.
  c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

int32_t rg_ZuHeLieBiaoKuang::GetSelectedIndex() const {
  QComboBox* c = ComboOf(*this);
  return c ? c->currentIndex() : -1;
}

// With nothing selected the index is -1, which GetItemText answers with an empty text.
CWString rg_ZuHeLieBiaoKuang::GetSelectedText() const { return GetItemText(GetSelectedIndex()); }

void rg_ZuHeLieBiaoKuang::SetSelectionChangedHandler(NotifySlot::Handler h,
                                                     const CObjectPointer& receiver) {
  onSelectionChanged.Set(h, receiver);
  if (h) AttachListener();
}

int32_t rg_ZuHeLieBiaoKuang::HandleWindowEvent(const WindowEvent& e) {
  if (e.kind == WindowEventKind::kSelectionChanged)
    return onSelectionChanged.Fire(this).value_or(0);
  return CWinControl::HandleWindowEvent(e);
}
