#include "components/check_box.h"

#include "platform/ui/application.h"

namespace {

rg_CorvaneXuanZhongKuang* Self(CBaseObject* r) { return static_cast<rg_CorvaneXuanZhongKuang*>(r); }

int32_t OnResized(CBaseObject* r, CBaseObject*, intptr_t, int32_t, int32_t) {
  Self(r)->FitButton();
  return 0;
}

int32_t OnButtonClick(CBaseObject* r, CBaseObject*, intptr_t) {
  Self(r)->OnButtonClicked();
  return 0;
}

}  // namespace

rg_CorvaneXuanZhongKuang& rg_CorvaneXuanZhongKuang::operator=(
    const rg_CorvaneXuanZhongKuang& other) {
  if (this != &other) {
    PrepareOverwrite();
    CopyFieldsFrom(other);
  }
  return *this;
}

void rg_CorvaneXuanZhongKuang::BuildContent() {
  const CObjectPointer& self = self_.Pointer();
  SetResizedHandler(&OnResized, self);
  // Each change repaints the button, which draws nothing before it is shown.
  button.transparentColour = 0xFFFFFF;
  button.Repaint();
  button.pressedImage = CAppInstance::LoadPictureResource(kCheckedPicture);
  button.Repaint();
  for (int s = 0; s < 3; ++s) {
    button.borderColours.Entry(s) = UseBaseColour;
    button.backgroundColours.Entry(s) = UseBaseColour;
  }
  button.Repaint();
  button.leftPadding = 0;
  button.Repaint();
  button.centreContent = 0;
  button.Repaint();
  // The hand cursor over the whole box. The pointer itself is left where the
  // user has it (moving it to refresh the cursor is not needed here).
  if (!button.IsListenerAttached()) button.AttachListener();
  button.SetCursor(CursorShape::kHand);
  button.Create(this, kButtonId, 1, 0, 191, 38);
  button.SetNormalImageFromResource(kUncheckedPicture);
  button.toggleMode = 1;
  button.Repaint();
  button.SetClickHandler(&OnButtonClick, self);
}

void rg_CorvaneXuanZhongKuang::FitButton() {
  button.Move(0, 0, GetClientWidth(), GetClientHeight());
}

void rg_CorvaneXuanZhongKuang::OnButtonClicked() { Changed.Fire(this); }

void rg_CorvaneXuanZhongKuang::SetChangedHandler(ComponentEventSlot::Handler h,
                                                 const CObjectPointer& receiver) {
  SetComponentHandler(*this, Changed, h, receiver);
}

void rg_CorvaneXuanZhongKuang::SetChecked(int32_t checked) {
  button.checked = checked != 0 ? 1 : 0;
  button.Repaint();
}
