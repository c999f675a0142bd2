/*
 * Paints a section title on a single canvas and raises Click on a left press. Showing the label
 * sets paintEnabled and repaints, hiding clears it, and a repaint requested in between does
 * nothing. Repaint measures the caption, derives the geometry from that height and redraws the
 * whole canvas, so a changed caption or size needs no other bookkeeping.
 */
#include "components/section_label.h"

#include <algorithm>

SectionLabelGeometry ComputeSectionLabelGeometry(int32_t h, int32_t barWidth) {
  // Every value is non-negative, so integer arithmetic truncates exactly
  // as trunc(0.3 x h) and trunc(0.2 x h) do, without rounding surprises.
  SectionLabelGeometry g{};
  // For h = 20 and barWidth 0: barHeight is 20 + 6 = 26, barWidth 4, captionX 4 + 4 = 8, captionY
  // 4, guideX 2 and guideTop 26 + 7 = 33.
  h = std::max(h, 0);
  g.barHeight = h + h * 3 / 10;
  g.barWidth = barWidth >= 1 ? barWidth : h / 5;
  g.captionX = g.barWidth + h / 5;
  g.captionY = h / 5;
  g.guideX = g.barWidth / 2;
  g.guideTop = g.barHeight + g.barHeight * 3 / 10;
  return g;
}

void rg_CorvaneBiaoQian2::BuildContent() {
  const CObjectPointer& self = self_.Pointer();
  using T = rg_CorvaneBiaoQian2;
  SetResizedHandler(&MemberHandler<&T::Layout>, self);
  SetShownHandler(&MemberHandler<&T::OnShown>, self);
  SetHiddenHandler(&MemberHandler<&T::OnHidden>, self);
  canvas.SetPersistentBuffer(true);
  canvas.Create(this, kCanvasId, 0, 0, 120, 100);
  canvas.SetLeftDownHandler(&MemberHandler<&T::OnCanvasPress>, self);
}

void rg_CorvaneBiaoQian2::OnShown() {
  paintEnabled = 1;
  Repaint();
}

void rg_CorvaneBiaoQian2::OnHidden() { paintEnabled = 0; }

void rg_CorvaneBiaoQian2::OnCanvasPress() { Click.Fire(this); }

void rg_CorvaneBiaoQian2::SetCaption(const CWString& text) {
  caption = text;
  Repaint();
}

void rg_CorvaneBiaoQian2::Repaint() {
  if (!paintEnabled) return;
  canvas.BeginRedraw();
  canvas.Clear();
  const SectionLabelGeometry g =
      ComputeSectionLabelGeometry(canvas.MeasureTextHeight(caption), barWidth);
  canvas.SetPenStyle(rg_HuaBan::kPenSolid);
  canvas.SetPenColour(accentColour);
  canvas.SetBrushStyle(rg_HuaBan::kBrushSolid);
  canvas.SetBrushColour(accentColour);
  canvas.DrawRectangle(0, 0, g.barWidth, g.barHeight);
  canvas.DrawLine(0, g.barHeight, canvas.GetClientWidth(), g.barHeight);
  // The sentinel has to be swapped for a real colour here, because the canvas takes the value as a
  // colour.
  canvas.SetTextColour(textColour == UseNormalColour ? accentColour : textColour);
  canvas.DrawText(g.captionX, g.captionY, caption);
  canvas.DrawText(g.captionX, g.captionY, caption);
  if (showDivider) {
    canvas.SetPenColour(dividerColour == UseNormalColour ? accentColour : dividerColour);
    canvas.SetPenStyle(rg_HuaBan::kPenDot);
    canvas.DrawLine(g.guideX, g.guideTop, g.guideX, canvas.GetClientHeight());
  }
  canvas.EndRedraw();
}

void rg_CorvaneBiaoQian2::Layout() {
  const int32_t w = GetClientWidth(), h = GetClientHeight();
  // A zero client size leaves the canvas as it was last laid out.
  if (w == 0 || h == 0) return;
  canvas.SendToBottom();
  canvas.Move(0, 0, w, h);
  canvas.SendToBottom();
  Repaint();
}

void rg_CorvaneBiaoQian2::SetClickHandler(ComponentEventSlot::Handler h,
                                          const CObjectPointer& receiver) {
  SetComponentHandler(*this, Click, h, receiver);
}
