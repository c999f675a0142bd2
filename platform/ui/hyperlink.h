#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/win_control.h"

// A hyperlink: a caption drawn in the normal, visited or hover colour. In
// address mode a left press opens the address through the shell-open
// function and, when that succeeds, the link shows its visited colour from
// then on; without an address a press does nothing more than its events.
class rg_ChaoLianJie : public CObjectOf<rg_ChaoLianJie, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_ChaoLianJie";
  static constexpr auto Fields() {
    using T = rg_ChaoLianJie;
    return std::make_tuple(fields::Deep(&T::address_), fields::Deep(&T::addressMode_),
                           fields::Deep(&T::normalColour_), fields::Deep(&T::visitedColour_),
                           fields::Deep(&T::hoverColour_), fields::Deep(&T::backColour_),
                           fields::Deep(&T::visited_));
  }

  rg_ChaoLianJie() { SetCursor(CursorShape::kHand); }

  void SetAddress(const CWString& address) { address_ = address; }
  CWString GetAddress() const { return address_; }
  // Without address mode a press opens nothing.
  void SetAddressMode(bool on) { addressMode_ = on ? 1 : 0; }
  bool IsAddressMode() const { return addressMode_ != 0; }
  void SetColours(ColorRef normal, ColorRef visited, ColorRef hover);
  void SetBackgroundColour(ColorRef colour);
  bool IsVisited() const { return visited_ != 0; }
  bool IsHovered() const { return hovered_; }
  // What a left press does: open the address (address mode only).
  bool Open();

  int32_t HandleWindowEvent(const WindowEvent& e) override;

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void OnHostCreated() override;
  void ApplyText() override;

 private:
  friend class CHyperlinkHost;
  void ApplyLook();
  CWString address_;
  int32_t addressMode_ = 1;
  ColorRef normalColour_ = 0xFF0000;   // blue
  ColorRef visitedColour_ = 0x800080;  // purple
  ColorRef hoverColour_ = 0x0000FF;    // red
  ColorRef backColour_ = 0xFFFFFFFF;
  int32_t visited_ = 0;
  bool hovered_ = false;
};

// Opens a file or address with its program; the application installs the
// shell's, tests their own. Without one nothing opens.
using ShellOpenFunction = std::function<bool(const CWString& target)>;
void SetShellOpenFunction(ShellOpenFunction fn);
