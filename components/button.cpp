/*
 * Draws a push or toggle button on a child canvas that covers it and turns the canvas's mouse
 * events into click, double-click and right-click events. The mouse handlers change the shared
 * state field and then call Repaint, which draws nothing until the button has been shown. A
 * repaint may also process pending events, so code that runs after one must first check that the
 * button still exists. A clock started by the first mouse move polls the cursor to find out when
 * the hover ends.
 */
#include "components/button.h"

#include <algorithm>
#include <vector>

#include "base/arrays.h"
#include "platform/os/ui_hooks.h"
#include "platform/ui/application.h"

void rg_CorvaneAnNiu::BuildContent() {
  using T = rg_CorvaneAnNiu;
  const CObjectPointer& self = self_.Pointer();
  SetShownHandler(&MemberHandler<&T::OnShown>, self);
  SetHiddenHandler(&MemberHandler<&T::OnHidden>, self);
  SetResizedHandler(&MemberHandler<&T::FitCanvas>, self);
  canvas.SetPersistentBuffer(true);
  canvas.SetBrushStyle(rg_HuaBan::kBrushNull);
  // This rectangle is provisional: FitCanvas stretches the canvas over the whole client area at
  // the first resize to a non-empty size.
  canvas.Create(this, kCanvasId, 56, 56, 400, 224);
  canvas.SetLeftDoubleClickHandler(&MemberHandler<&T::DoubleClickAt>, self);
  canvas.SetRightDownHandler(&MemberHandler<&T::RightPress>, self);
  canvas.SetRightUpHandler(&MemberHandler<&T::RightRelease>, self);
  canvas.SetLeftDownHandler(&MemberHandler<&T::Press>, self);
  canvas.SetLeftUpHandler(&MemberHandler<&T::Release>, self);
  canvas.SetMouseMoveHandler(&MemberHandler<&T::MouseMoveAt>, self);
  // The clock has no area of its own; MouseMoveAt sets its interval and HoverTick puts it back to
  // 0.
  clock.Create(this, kClockId, 0, 0, 0, 0);
  clock.SetTickHandler(&MemberHandler<&T::HoverTick>, self);
}

void rg_CorvaneAnNiu::OnShown() {
  paintEnabled = 1;
  Repaint();
}

// While hidden, setters and handlers still change their fields; the drawing catches up in OnShown.
void rg_CorvaneAnNiu::OnHidden() { paintEnabled = 0; }

void rg_CorvaneAnNiu::Repaint() {
  if (!paintEnabled) return;
  if (repainting_) {
    // Asked for from the events that the running repaint processes (a click
    // handled there may run a whole job): drawn now, but those events are
    // not processed once more from inside themselves.
    Draw();
    return;
  }
  // A local pointer, because it can still be asked after the events below have destroyed the
  // button, when no member may be touched, repainting_ included.
  CObjectPointer self = self_.Pointer();
  repainting_ = true;
  if (Draw()) {
    DoEvents();
    // Those events may have destroyed the button.
    if (!self.IsSet()) return;
  }
  repainting_ = false;
}

// Returns whether Repaint should process pending events afterwards: false for a stretched picture,
// true for the full drawing.
bool rg_CorvaneAnNiu::Draw() {
  int32_t drawState = state;
  // A checked toggle at rest or under the mouse looks pressed; a disabled one keeps its disabled
  // look.
  if (toggleMode && checked && (state == kNormal || state == kHover)) drawState = kPressed;

  canvas.BeginRedraw();
  canvas.SetBackgroundColour(
      ResolveStateColour(backgroundColours, drawState, 0xECECEC, baseColour));
  canvas.Clear();
  // The real state, so a checked toggle keeps its normal or hover caption.
  const ColorRef textColour = ResolveStateColour(textColours, state, 0x000000, baseColour);
  canvas.SetTextColour(textColour);

  const rg_WeiTuDuiXiangLei* picture = &normalImage;
  switch (drawState) {
    case kHover:
      picture = &hoverImage;
      break;
    case kPressed:
      picture = &pressedImage;
      break;
    case kDisabled:
      picture = &disabledImage;
      break;
    default:
      break;
  }
  // A state without a picture of its own falls back to the normal one.
  if (picture->GetWidth() == 0) picture = &normalImage;
  const int32_t pictureWidth = imageWidth != 0 ? imageWidth : picture->GetWidth();
  const int32_t canvasWidth = canvas.GetClientWidth();
  const int32_t canvasHeight = canvas.GetClientHeight();

  // A stretched picture fills the canvas, so border and caption are skipped.
  if (stretchImage) {
    canvas.DrawPicture(*picture, 0, 0, canvasWidth, canvasHeight, transparentColour);
    canvas.EndRedraw();
    return false;
  }

  // The text colour is handed on as the border's default, in the place where the other calls pass
  // a fixed colour.
  canvas.SetPenColour(ResolveStateColour(borderColours, drawState, textColour, baseColour));
  canvas.SetPenStyle(rg_HuaBan::kPenSolid);
  canvas.SetBrushStyle(rg_HuaBan::kBrushNull);
  canvas.DrawRectangle(0, 0, GetClientWidth(), GetClientHeight());

  const CWString caption = canvas.GetText();
  rg_WenBenShuZuLei lines = SplitText(caption, u"\r\n");
  std::vector<int32_t> widths, heights;
  int32_t blockWidth = 0, blockHeight = 0;
  for (const CWString& line : lines) {
    widths.push_back(canvas.MeasureTextWidth(line));
    heights.push_back(canvas.MeasureTextHeight(line));
    blockWidth = std::max(blockWidth, widths.back());
    blockHeight += heights.back();
  }
  // Two pixels between lines: three lines of 16 make 48 + 4 = 52. The check keeps an empty caption
  // from giving -2.
  if (!lines.IsEmpty()) blockHeight += 2 * (lines.GetCount() - 1);

  int32_t pictureX = 0;
  if (pictureWidth != 0) {
    const int32_t gap = blockWidth != 0 ? imageTextGap : 0;
    // Picture, gap and text are centred as one block, but never left of the padding. With a canvas
    // 400 wide, a picture of 32, a gap of 8 and text of 100, the picture starts at 130 and the
    // text at 170.
    pictureX = centreContent
                   ? std::max(leftPadding, (canvasWidth - pictureWidth - gap - blockWidth) / 2)
                   : leftPadding;
    const int32_t pictureHeight = imageHeight != 0 ? imageHeight : picture->GetHeight();
    const int32_t pictureY = (canvasHeight - pictureHeight) / 2;
    canvas.DrawPicture(*picture, pictureX, pictureY, imageWidth, imageHeight, transparentColour);
  }
  if (blockWidth != 0) {
    int32_t textX;
    if (pictureWidth != 0) {
      textX = pictureX + pictureWidth + imageTextGap;
    } else {
      textX = centreContent ? std::max(leftPadding, (canvasWidth - blockWidth) / 2) : leftPadding;
    }
    int32_t y = (canvasHeight - blockHeight) / 2;
    for (int i = 0; i < lines.GetCount(); ++i) {
      // Shorter lines are centred within the widest one, not within the canvas.
      int32_t x = textX + (centreLines ? (blockWidth - widths[i]) / 2 : 0);
      canvas.DrawText(x, y, lines[i]);
      y += heights[i] + 2;
    }
  }
  canvas.EndRedraw();
  return true;
}

// The caption is kept as the canvas's own text, which Draw reads back and splits into lines.
void rg_CorvaneAnNiu::SetCaption(const CWString& caption) {
  canvas.SetText(caption);
  Repaint();
}

void rg_CorvaneAnNiu::SetNormalImageFromResource(int32_t resourceId) {
  normalImage = CAppInstance::LoadPictureResource(resourceId);
  Repaint();
}

void rg_CorvaneAnNiu::SetHoverImageFromResource(int32_t resourceId) {
  hoverImage = CAppInstance::LoadPictureResource(resourceId);
  Repaint();
}

void rg_CorvaneAnNiu::SetClickHandler(ComponentEventSlot::Handler h,
                                      const CObjectPointer& receiver) {
  SetComponentHandler(*this, Click, h, receiver);
}

void rg_CorvaneAnNiu::SetDoubleClickHandler(ComponentEventSlot::Handler h,
                                            const CObjectPointer& receiver) {
  SetComponentHandler(*this, DoubleClick, h, receiver);
}

void rg_CorvaneAnNiu::SetRightClickHandler(ComponentEventSlot::Handler h,
                                           const CObjectPointer& receiver) {
  SetComponentHandler(*this, RightClick, h, receiver);
}

// Click fires on the press, not on the release. Whether the button was enabled is settled before
// the repaint, since events processed there may change the state.
void rg_CorvaneAnNiu::Press() {
  const bool enabled = state != kDisabled;
  if (enabled) {
    state = kPressed;
    // Flipped on plain buttons too; Draw looks at it only in toggle mode.
    checked = checked == 0 ? 1 : 0;
  }
  CObjectPointer self = self_.Pointer();
  Repaint();
  // The repaint processed pending events; the button may be gone.
  if (!self.IsSet()) return;
  if (enabled) Click.Fire(this);
}

void rg_CorvaneAnNiu::Release() {
  if (state != kDisabled) state = kHover;
  Repaint();
}

void rg_CorvaneAnNiu::DoubleClickAt() {
  if (state != kDisabled) DoubleClick.Fire(this);
}

void rg_CorvaneAnNiu::RightPress() {
  if (state != kDisabled) state = kPressed;
  Repaint();
}

void rg_CorvaneAnNiu::RightRelease() {
  const bool enabled = state != kDisabled;
  if (enabled) state = kHover;
  CObjectPointer self = self_.Pointer();
  Repaint();
  if (!self.IsSet()) return;
  if (enabled) RightClick.Fire(this);
}

void rg_CorvaneAnNiu::MouseMoveAt(int32_t x, int32_t y) {
  if (state == kDisabled) return;
  // An interval of 0 means no hover is being tracked. The canvas and screen positions are taken as
  // a pair once per hover, as HoverTick's reference.
  if (clock.GetInterval() == 0) {
    hoverX = x;
    hoverY = y;
    GetCursorScreenPos(hoverScreenX, hoverScreenY);
    clock.SetInterval(kHoverInterval);
  }
  // Only the change from normal repaints, so further moves cost no drawing and a pressed button
  // stays pressed.
  if (state == kNormal) {
    state = kHover;
    Repaint();
  }
}

void rg_CorvaneAnNiu::HoverTick() {
  int32_t sx = 0, sy = 0;
  GetCursorScreenPos(sx, sy);
  // Screen coordinates mapped back through the remembered pair, so that the
  // canvas may move meanwhile.
  const int64_t cx = static_cast<int64_t>(hoverX) + (static_cast<int64_t>(sx) - hoverScreenX);
  const int64_t cy = static_cast<int64_t>(hoverY) + (static_cast<int64_t>(sy) - hoverScreenY);
  const bool inside =
      cx >= 0 && cx <= canvas.GetClientWidth() && cy >= 0 && cy <= canvas.GetClientHeight();
  if (inside) return;
  // Stopped before the repaint, so that a mouse move processed during it can start a new hover
  // with a fresh pair.
  clock.SetInterval(0);
  if (state != kDisabled) {
    state = kNormal;
    Repaint();
  }
}

void rg_CorvaneAnNiu::FitCanvas() {
  const int32_t w = GetClientWidth(), h = GetClientHeight();
  // An empty client area leaves the canvas at its last size.
  if (w == 0 || h == 0) return;
  canvas.Move(0, 0, w, h);
  Repaint();
}
