#pragma once

#include <cstdint>

#include "base/sync.h"
#include "components/component_events.h"
#include "components/state_colours.h"
#include "platform/ui/canvas.h"
#include "platform/ui/win_container.h"

// The section title: an accent bar at the top left, the caption beside it,
// a rule in the accent colour across the whole width under them, and an
// optional dotted guide line running down from under the bar. A left press
// raises Click.
// Where the parts of a section label go for a caption h pixels high.
struct SectionLabelGeometry {
  int32_t barWidth;   // the accent bar: (0, 0) to (barWidth, barHeight)
  int32_t barHeight;  // also the y of the rule
  int32_t captionX;
  int32_t captionY;
  int32_t guideX;  // the guide line runs down from (guideX, guideTop)
  int32_t guideTop;
  friend bool operator==(const SectionLabelGeometry&, const SectionLabelGeometry&) = default;
};
// All products with a fraction are truncated toward zero.
SectionLabelGeometry ComputeSectionLabelGeometry(int32_t captionHeight, int32_t barWidth);

class rg_CorvaneBiaoQian2 : public CObjectOf<rg_CorvaneBiaoQian2, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian::rg_CorvaneBiaoQian2";
  static constexpr int32_t kCanvasId = 101;

  rg_CorvaneBiaoQian2() = default;
  rg_CorvaneBiaoQian2(const rg_CorvaneBiaoQian2&) = delete;
  rg_CorvaneBiaoQian2& operator=(const rg_CorvaneBiaoQian2& other) {
    CopyFrom(other);
    return *this;
  }

  int32_t GetDesignWidth() const override { return 468; }
  int32_t GetDesignHeight() const override { return 306; }
  void BuildContent() override;

  void SetCaption(const CWString& text);
  // Draws the label; nothing while it is not shown.
  void Repaint();
  void Layout();
  void SetClickHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order.
  static constexpr auto Fields() {
    using T = rg_CorvaneBiaoQian2;
    return std::make_tuple(
        fields::Identity(&T::canvas), fields::Deep(&T::accentColour), fields::Deep(&T::textColour),
        fields::Deep(&T::caption), fields::Deep(&T::barWidth), fields::Deep(&T::paintEnabled),
        fields::Deep(&T::showDivider), fields::Deep(&T::dividerColour), fields::Skip(&T::Click));
  }
  rg_HuaBan canvas;
  ColorRef accentColour = 0xE2AB5F;
  ColorRef textColour = UseNormalColour;  // -2: the accent colour
  CWString caption = u"Corvane标签";
  int32_t barWidth = 0;  // below 1: a fifth of the caption height
  int32_t paintEnabled = 0;
  int32_t showDivider = 0;
  ColorRef dividerColour = 0xC0C0C0;  // -2: the accent colour
  ComponentEventSlot Click;

 private:
  void OnShown();
  void OnHidden();
  void OnCanvasPress();

  CSelfPointer self_{this};
};
