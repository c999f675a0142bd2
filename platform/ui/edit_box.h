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
    return std::make_tuple(fields::Deep(&T::multiLine_), fields::Deep(&T::readOnly_),
                           fields::Deep(&T::centred_), fields::Deep(&T::digitsOnly_),
                           fields::Deep(&T::noFrame_), fields::Deep(&T::textColour_),
                           fields::Deep(&T::backColour_));
  }

  rg_BianJiKuang() { SetTabStop(true); }

  // Settings taken when the window is created (the others apply at once).
  void SetMultiLine(bool on) { multiLine_ = on ? 1 : 0; }
  void SetReadOnly(bool on);
  bool IsReadOnly() const { return readOnly_ != 0; }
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
  int32_t multiLine_ = 0;
  int32_t readOnly_ = 0;
  int32_t centred_ = 0;
  int32_t digitsOnly_ = 0;
  int32_t noFrame_ = 0;
  ColorRef textColour_ = 0x000000;
  ColorRef backColour_ = 0xFFFFFFFF;
};
