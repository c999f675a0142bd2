#pragma once

#include "platform/ui/win_control.h"

// The platform's push button: a caption ("&" marks a mnemonic) and a click
// event; never a default button.
class rg_AnNiu : public CObjectOf<rg_AnNiu, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_AnNiu";
  static constexpr auto Fields() { return std::tuple<>(); }

  rg_AnNiu() { SetTabStop(true); }
  void SetClickHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  // Clicks the button as the user would (when it is enabled).
  void Click();
  NotifySlot onClick;
  int32_t HandleWindowEvent(const WindowEvent& e) override;

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void ApplyText() override;
};
