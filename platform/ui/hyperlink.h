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
    return std::make_tuple(fields::Deep(&T::m_address), fields::Deep(&T::m_addressMode),
                           fields::Deep(&T::m_normalColour), fields::Deep(&T::m_visitedColour),
                           fields::Deep(&T::m_hoverColour), fields::Deep(&T::m_backColour),
                           fields::Deep(&T::m_visited));
  }

  rg_ChaoLianJie() { SetCursor(CursorShape::kHand); }

  void SetAddress(const CWString& address) { m_address = address; }
  CWString GetAddress() const { return m_address; }
  // Without address mode a press opens nothing.
  void SetAddressMode(bool on) { m_addressMode = on ? 1 : 0; }
  bool IsAddressMode() const { return m_addressMode != 0; }
  void SetColours(ColorRef normal, ColorRef visited, ColorRef hover);
  void SetBackgroundColour(ColorRef colour);
  bool IsVisited() const { return m_visited != 0; }
  bool IsHovered() const { return m_hovered; }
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
  CWString m_address;
  int32_t m_addressMode = 1;
  ColorRef m_normalColour = 0xFF0000;   // blue
  ColorRef m_visitedColour = 0x800080;  // purple
  ColorRef m_hoverColour = 0x0000FF;    // red
  ColorRef m_backColour = 0xFFFFFFFF;
  int32_t m_visited = 0;
  bool m_hovered = false;
};

// Opens a file or address with its program; the application installs the
// shell's, tests their own. Without one nothing opens.
using ShellOpenFunction = std::function<bool(const CWString& target)>;
void SetShellOpenFunction(ShellOpenFunction fn);
