#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/object.h"
#include "base/wstring.h"

class CWinControl;

struct MenuItemInfo {
  int32_t level = 0;  // 0 for top-level items
  CWString caption;   // with "&" before the mnemonic; "-" is a separator
  CWString name;
  int32_t command = 0;
  CWString shortcutText;  // shown after the caption, never a real shortcut
  bool separator = false;
  bool enabled = true;
};

struct CMenuBody {
  std::vector<MenuItemInfo> items;
};

// A menu built from a design text on first use; copies share the built
// menu. The design text has one item per line: leading dots give the
// level, then "caption|name|command|shortcut text" ("-" alone is a
// separator), for example
//   顶级菜单|顶级菜单|9000
//   .撤销(&U)|撤销|9001
//   .-
class rg_CaiChanLei : public CObjectOf<rg_CaiChanLei> {
 public:
  static constexpr const char* kClassName = "rg_CaiChanLei";
  static constexpr auto Fields() {
    return std::make_tuple(
        fields::With<fields::kCopy | fields::kComparePointee>(&rg_CaiChanLei::body_),
        fields::With<fields::kCopy>(&rg_CaiChanLei::designText_));
  }

  // The design of the menu; classes of menus supply their own.
  virtual CWString GetDesignText() const { return designText_; }
  void SetDesignText(const CWString& text) {
    designText_ = text;
    body_.reset();
  }

  // Builds the menu when it has not been built yet.
  void EnsureBuilt();
  bool IsBuilt() const { return body_ != nullptr; }
  std::vector<MenuItemInfo> GetItems();
  void EnableItem(int32_t command, bool enabled);
  bool IsItemEnabled(int32_t command);
  bool HasItem(int32_t command);

  // Shows the pop-up of the top-level item at `topIndex` at the screen
  // point and returns the command chosen (0 for none). With an owner the
  // command also reaches the owner's raw-message event, after the return.
  int32_t TrackPopup(int32_t topIndex, int32_t x, int32_t y, CWinControl* owner);

 private:
  static std::vector<MenuItemInfo> Parse(const CWString& design);
  std::shared_ptr<CMenuBody> body_;
  CWString designText_;
};

struct MenuRequest {
  std::vector<MenuItemInfo> items;  // the pop-up's items, levels from 1
  int32_t x = 0;
  int32_t y = 0;
  intptr_t owner = 0;
};
// Tests choose menu items here (return a command or 0); an empty responder
// brings the real pop-up back.
using MenuResponder = std::function<int32_t(const MenuRequest&)>;
void SetMenuResponder(MenuResponder responder);
