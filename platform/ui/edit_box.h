#pragma once

#include <cstdint>

#include "platform/ui/win_control.h"

// The plain edit box: single-line by default, or multi-line. Its text
// changed event also comes for changes made by the program.
class rg_BianJiKuang : public CObjectOf<rg_BianJiKuang, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_BianJiKuang";
  static constexpr auto Fields() {
    using T = rg_BianJiKuang;
    return std::make_tuple(fields::Deep(&T::m_multiLine), fields::Deep(&T::m_readOnly),
                           fields::Deep(&T::m_centred), fields::Deep(&T::m_digitsOnly),
                           fields::Deep(&T::m_noFrame), fields::Deep(&T::m_textColour),
                           fields::Deep(&T::m_backColour));
  }

  rg_BianJiKuang() { SetTabStop(true); }

  // Settings taken when the window is created (the others apply at once).
  void SetMultiLine(bool on) { m_multiLine = on ? 1 : 0; }
  void SetReadOnly(bool on);
  bool IsReadOnly() const { return m_readOnly != 0; }
  // Centred text (single-line boxes).
  void SetCentred(bool on);
  // Only digits and "-" can be typed.
  void SetDigitsOnly(bool on);
  void SetNoFrame(bool on);
  void SetTextColour(ColorRef colour);
  // -1: the system's window colour; 0xFF000000: the button face.
  void SetBackgroundColour(ColorRef colour);

  CWString GetText() const override;
  void SelectAll();
  void SetSelection(int32_t start, int32_t end);
  void ScrollToCaret();

  void SetTextChangedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  NotifySlot onTextChanged;
  int32_t HandleWindowEvent(const WindowEvent& e) override;

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void OnHostCreated() override;
  void ApplyText() override;

 private:
  void ApplyLook();
  int32_t m_multiLine = 0;
  int32_t m_readOnly = 0;
  int32_t m_centred = 0;
  int32_t m_digitsOnly = 0;
  int32_t m_noFrame = 0;
  ColorRef m_textColour = 0x000000;
  ColorRef m_backColour = 0xFFFFFFFF;
};
