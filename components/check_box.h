#pragma once

#include <cstdint>

#include "base/sync.h"
#include "components/button.h"
#include "components/component_events.h"
#include "platform/ui/win_container.h"

// The check box: a frame around one button in toggle mode whose unchecked
// and checked looks are pictures 524 and 525, the caption to their right.
// The button's checked flag is the check box's state; a left press flips it
// and raises Changed.
class rg_CorvaneXuanZhongKuang : public CObjectOf<rg_CorvaneXuanZhongKuang, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneXuanZhongKuang";
  static constexpr int32_t kButtonId = 101;
  static constexpr int32_t kUncheckedPicture = 524;
  static constexpr int32_t kCheckedPicture = 525;

  rg_CorvaneXuanZhongKuang() = default;
  rg_CorvaneXuanZhongKuang(const rg_CorvaneXuanZhongKuang&) = delete;
  rg_CorvaneXuanZhongKuang& operator=(const rg_CorvaneXuanZhongKuang& other) {
    CopyFrom(other);
    return *this;
  }

  int32_t GetDesignWidth() const override { return 189; }
  int32_t GetDesignHeight() const override { return 36; }
  void BuildContent() override;

  void SetCaption(const CWString& caption) { button.SetCaption(caption); }
  CWString GetCaption() const { return button.GetCaption(); }
  void SetChangedHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);
  int32_t IsChecked() const { return button.checked; }
  // Shows the new state at once; raises no Changed.
  void SetChecked(int32_t checked);
  void FitButton();
  void OnButtonClicked();

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order.
  static constexpr auto Fields() {
    using T = rg_CorvaneXuanZhongKuang;
    return std::make_tuple(fields::Identity(&T::button), fields::Skip(&T::Changed),
                           fields::Deep(&T::imageId1), fields::Deep(&T::imageId2));
  }
  rg_CorvaneAnNiu button;
  ComponentEventSlot Changed;
  int32_t imageId1 = 526;
  int32_t imageId2 = 527;

 private:
  CSelfPointer self_{this};
};
