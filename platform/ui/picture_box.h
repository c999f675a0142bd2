#pragma once

#include "platform/ui/bitmap.h"
#include "platform/ui/win_control.h"

// A picture box used as a panel: filled with its background colour, showing
// an optional picture at its top-left corner, and holding child windows.
class rg_TuPianKuang : public CObjectOf<rg_TuPianKuang, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_TuPianKuang";
  static constexpr auto Fields() {
    return std::make_tuple(fields::Deep(&rg_TuPianKuang::picture_));
  }

  rg_TuPianKuang();
  // 0xFF000000 and -1 are the button face.
  void SetBackgroundColour(ColorRef colour);
  void SetPicture(const rg_WeiTuDuiXiangLei& picture);
  const rg_WeiTuDuiXiangLei& GetPicture() const { return picture_; }

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;

 private:
  rg_WeiTuDuiXiangLei picture_;
};
