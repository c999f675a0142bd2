#pragma once

#include <cstdint>

#include "base/sync.h"
#include "components/component_events.h"
#include "platform/ui/menu.h"
#include "platform/ui/rich_edit.h"

// The right-click menu of the super edit box: Undo, Cut, Copy, Paste,
// Delete and Select all under one top-level item. Built on first use;
// copies share the built menu.
class rg_ChaoJiBianJiKuangYouJianCaiChanLei
    : public CObjectOf<rg_ChaoJiBianJiKuangYouJianCaiChanLei, rg_CaiChanLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongJiChengLei::rg_ChaoJiBianJiKuangYouJianCaiChanLei";
  static constexpr auto Fields() { return std::tuple<>(); }

  enum Command : int32_t {
    kTopLevel = 9000,
    kUndo = 9001,
    kCut = 9002,
    kCopy = 9003,
    kPaste = 9004,
    kDelete = 9005,
    kSelectAll = 9006,
  };

  CWString GetDesignText() const override;
};

// The multi-line text box of the program: the rich edit box with a menu of
// its own on the right button. Each time the menu opens its items follow
// the box: Undo when an undo is possible, Copy with a selection, Cut and
// Delete with a selection in an editable box, Paste when the clipboard
// holds text and the box is editable, Select all always. A read-only box
// changes through none of them (the rich edit refuses them too).
//
// The chosen command comes back as a command notice (WM_COMMAND) through
// the raw-message event after the menu has closed; it is carried out there
// only. Other messages and numbers pass untouched.
class rg_CorvaneChaoJiBianJiKuang
    : public CObjectOf<rg_CorvaneChaoJiBianJiKuang, rg_ChaoJiBianJiKuang> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongJiChengLei::rg_CorvaneChaoJiBianJiKuang";

  // Binds its own right-button-down and raw-message events.
  rg_CorvaneChaoJiBianJiKuang();
  rg_CorvaneChaoJiBianJiKuang(const rg_CorvaneChaoJiBianJiKuang&) = delete;
  rg_CorvaneChaoJiBianJiKuang& operator=(const rg_CorvaneChaoJiBianJiKuang& other) {
    CopyFrom(other);
    return *this;
  }

  // Sets the items from the box's state, focuses the box and shows the menu
  // at the cursor + (3, 3).
  int32_t ShowContextMenu();
  // Carries out a menu command that arrives as WM_COMMAND; always 0, so the
  // message goes on to the box.
  int32_t OnMenuCommand(uint32_t message, intptr_t wParam, intptr_t lParam);

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order: copies share the menu; a window compares
  // by identity.
  static constexpr auto Fields() {
    return std::make_tuple(fields::Identity(&rg_CorvaneChaoJiBianJiKuang::menu));
  }
  rg_ChaoJiBianJiKuangYouJianCaiChanLei menu;

 private:
  void UpdateMenuStates();

  CSelfPointer self_{this};
};
