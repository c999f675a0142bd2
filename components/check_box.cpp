#include "components/check_box.h"

#include "platform/ui/application.h"

void rg_CorvaneXuanZhongKuang::BuildContent() {
  const CObjectPointer& self = self_.Pointer();
  SetResizedHandler(&MemberHandler<&rg_CorvaneXuanZhongKuang::FitButton>, self);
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
  button.SetClickHandler(&MemberHandler<&rg_CorvaneXuanZhongKuang::OnButtonClicked>, self);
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
