#pragma once

#include "platform/ui/win_control.h"

// The group box: a frame with a caption; its font is its caption's only
// (children keep their own fonts). It holds child windows.
class rg_FenZuKuang : public CObjectOf<rg_FenZuKuang, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_FenZuKuang";
  static constexpr auto Fields() { return std::tuple<>(); }

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void ApplyText() override;
};
