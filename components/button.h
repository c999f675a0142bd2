#pragma once

#include <cstdint>

#include "base/sync.h"
#include "components/component_events.h"
#include "components/state_colours.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/clock.h"
#include "platform/ui/win_container.h"

// The owner-drawn push button: a bordered face with a state picture and a
// caption of one or more lines, four visual states (normal, hover, pressed,
// disabled), an optional toggle look, and the events Click, DoubleClick and
// RightClick. Properties are public; owners change them and call Repaint.
class rg_CorvaneAnNiu : public CObjectOf<rg_CorvaneAnNiu, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName = "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneAnNiu";
  enum State : int32_t { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
  static constexpr int32_t kCanvasId = 101;
  static constexpr int32_t kClockId = 102;
  static constexpr int32_t kHoverInterval = 50;

  rg_CorvaneAnNiu() = default;
  rg_CorvaneAnNiu(const rg_CorvaneAnNiu&) = delete;
  // Copies the window part, the children and every property; never the
  // bindings or the self pointer.
  rg_CorvaneAnNiu& operator=(const rg_CorvaneAnNiu& other) {
    CopyFrom(other);
    return *this;
  }

  int32_t GetDesignWidth() const override { return 500; }
  int32_t GetDesignHeight() const override { return 350; }
  void BuildContent() override;

  // Draws the button for its current properties; nothing while it is not
  // shown. Ends by processing the UI thread's pending events. A repaint
  // asked for while one processes them draws at once and returns without
  // processing events itself.
  void Repaint();
  // The caption (CR LF starts a new line) is the canvas's text.
  void SetCaption(const CWString& caption);
  CWString GetCaption() const { return canvas.GetText(); }
  void SetNormalImageFromResource(int32_t resourceId);
  void SetHoverImageFromResource(int32_t resourceId);
  void SetClickHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);
  void SetDoubleClickHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);
  void SetRightClickHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);

  // What the mouse does; public so that owners and tests can drive them.
  void Press();
  void Release();
  void DoubleClickAt();
  void RightPress();
  void RightRelease();
  void MouseMoveAt(int32_t x, int32_t y);
  void HoverTick();
  void FitCanvas();

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order; the field list gives the stream order.
  static constexpr auto Fields() {
    using T = rg_CorvaneAnNiu;
    return std::make_tuple(
        fields::Identity(&T::canvas), fields::Identity(&T::clock), fields::Deep(&T::state),
        fields::Deep(&T::toggleMode), fields::Deep(&T::checked), fields::Deep(&T::extraValue),
        fields::Skip(&T::Click), fields::Skip(&T::DoubleClick), fields::Skip(&T::RightClick),
        fields::Deep(&T::imageWidth), fields::Deep(&T::imageHeight), fields::Deep(&T::paintEnabled),
        fields::Deep(&T::hoverX), fields::Deep(&T::hoverY), fields::Deep(&T::hoverScreenX),
        fields::Deep(&T::hoverScreenY), fields::Deep(&T::stretchImage),
        fields::Deep(&T::imageTextGap), fields::Deep(&T::leftPadding),
        fields::Deep(&T::centreContent), fields::Deep(&T::centreLines),
        fields::Deep(&T::transparentColour), fields::Deep(&T::baseColour),
        fields::Deep(&T::normalImage), fields::Deep(&T::hoverImage), fields::Deep(&T::pressedImage),
        fields::Deep(&T::disabledImage), fields::Deep(&T::textColours),
        fields::Deep(&T::backgroundColours), fields::Deep(&T::borderColours));
  }

  rg_HuaBan canvas;
  rg_ShiZhong clock;
  int32_t state = kNormal;
  int32_t toggleMode = 0;
  int32_t checked = 0;
  int32_t extraValue = 0;
  ComponentEventSlot Click;
  ComponentEventSlot DoubleClick;
  ComponentEventSlot RightClick;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t paintEnabled = 0;
  int32_t hoverX = 0;
  int32_t hoverY = 0;
  int32_t hoverScreenX = 0;
  int32_t hoverScreenY = 0;
  int32_t stretchImage = 0;
  int32_t imageTextGap = 5;
  int32_t leftPadding = 5;
  int32_t centreContent = 1;
  int32_t centreLines = 1;
  ColorRef transparentColour = 0;
  ColorRef baseColour = SystemButtonFace;
  rg_WeiTuDuiXiangLei normalImage;
  rg_WeiTuDuiXiangLei hoverImage;
  rg_WeiTuDuiXiangLei pressedImage;
  rg_WeiTuDuiXiangLei disabledImage;
  StateColourSet textColours{0x000000, 0x0000FF, UseNormalColour, 0xC0C0C0};
  StateColourSet backgroundColours{0xECECEC, 0xFBF1E5, 0xFBF1E5, UseNormalColour};
  StateColourSet borderColours{0xC0C0C0, 0xDB8417, UseNormalColour, UseNormalColour};

 private:
  // Draws once; false when no events are to be processed afterwards.
  bool Draw();
  void OnShown();
  void OnHidden();

  bool repainting_ = false;
  CSelfPointer self_{this};
};
