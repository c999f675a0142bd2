#pragma once

#include <cstdint>

#include "platform/ui/win_control.h"

// The drop-down list box. Items live in the window: without one there are
// none and the selection reads -1. Adding items never selects one.
class rg_ZuHeLieBiaoKuang : public CObjectOf<rg_ZuHeLieBiaoKuang, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_ZuHeLieBiaoKuang";
  static constexpr auto Fields() { return std::tuple<>(); }

  rg_ZuHeLieBiaoKuang() { SetTabStop(true); }

  void ResetContent();
  // The new item's index, -1 without a window.
  int32_t AddItem(const CWString& text, intptr_t value = 0);
  int32_t GetItemCount() const;
  CWString GetItemText(int32_t index) const;
  intptr_t GetItemValue(int32_t index) const;
  void SetItemValue(int32_t index, intptr_t value);
  // -1 or an index outside the items selects none.
  void SetSelectedIndex(int32_t index);
  int32_t GetSelectedIndex() const;
  CWString GetSelectedText() const;

  // Raised when the user picks an item (not for changes made by code).
  void SetSelectionChangedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  NotifySlot onSelectionChanged;
  int32_t HandleWindowEvent(const WindowEvent& e) override;

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
};
