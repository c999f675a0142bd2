#pragma once

#include <cstdint>

#include "platform/ui/win_control.h"

// The static label: plain text ("&" marks a mnemonic, "&&" is "&"), a
// text colour, a background colour (-1: none, the parent shows through),
// word wrap, alignment and an optional thin sunken edge. Clicks arrive as
// the control's mouse events.
class rg_BiaoQian : public CObjectOf<rg_BiaoQian, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_BiaoQian";
  static constexpr auto Fields() {
    using T = rg_BiaoQian;
    return std::make_tuple(fields::Deep(&T::textColour_), fields::Deep(&T::backColour_),
                           fields::Deep(&T::wordWrap_), fields::Deep(&T::alignment_));
  }
  enum Alignment : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

  void SetTextColour(ColorRef colour);
  void SetBackgroundColour(ColorRef colour);
  void SetWordWrap(bool on);
  void SetAlignment(int32_t alignment);

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void OnHostCreated() override;
  void ApplyText() override;

 private:
  void ApplyLook();
  ColorRef textColour_ = 0x000000;
  ColorRef backColour_ = 0xFFFFFFFF;
  int32_t wordWrap_ = 0;
  int32_t alignment_ = kAlignLeft;
};
