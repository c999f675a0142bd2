/*
 * Turns the window events of a container into its own raised events. HandleWindowEvent picks an
 * On... method by event kind, and that method fires the matching slot, so a derived class can step
 * in by overriding it without binding a handler. Other kinds go on to CWinControl. The layout
 * container at the end keeps its colour in the window body, so copies that share the body share
 * the colour.
 */
#include "platform/ui/win_container.h"

#include "platform/ui/host_widgets.h"

void CWinContainer::SendNotice(int32_t code, intptr_t value) { OnContainerNotice(code, value); }

// A null handler is set without attaching, so clearing a binding does not take the window from a
// copy that is listening now.
#define LUMITRA_SET_HANDLER(Name, Slot, Type)                                 \
  void CWinContainer::Name(Type::Handler h, const CObjectPointer& receiver) { \
    Slot.Set(h, receiver);                                                    \
    if (h) AttachListener();                                                  \
  }

LUMITRA_SET_HANDLER(SetContainerCreatedHandler, onContainerCreated, NotifySlot)
LUMITRA_SET_HANDLER(SetDestroyedHandler, onDestroyed, NotifySlot)
LUMITRA_SET_HANDLER(SetNoticeHandler, onNotice, NoticeSlot)
LUMITRA_SET_HANDLER(SetMovedHandler, onMoved, SizeSlot)
LUMITRA_SET_HANDLER(SetResizedHandler, onResized, SizeSlot)
LUMITRA_SET_HANDLER(SetShownHandler, onShown, NotifySlot)
LUMITRA_SET_HANDLER(SetHiddenHandler, onHidden, NotifySlot)

#undef LUMITRA_SET_HANDLER

int32_t CWinContainer::HandleWindowEvent(const WindowEvent& e) {
  switch (e.kind) {
    // This case breaks instead of returning: after onContainerCreated the base gets the event too
    // and fires onCreated.
    case WindowEventKind::kCreated:
      OnContainerCreated();
      break;
    case WindowEventKind::kDestroyed:
      OnContainerDestroyed();
      return 0;
    case WindowEventKind::kNotice:
      OnContainerNotice(e.value, e.lParam);
      return 0;
    case WindowEventKind::kMoved:
      OnContainerMoved(e.x, e.y);
      return 0;
    case WindowEventKind::kResized:
      // In a resize event x and y carry the width and height.
      OnContainerResized(e.x, e.y);
      return 0;
    case WindowEventKind::kShown:
      OnContainerShown();
      return 0;
    case WindowEventKind::kHidden:
      OnContainerHidden();
      return 0;
    default:
      break;
  }
  return CWinControl::HandleWindowEvent(e);
}

void CWinContainer::OnContainerCreated() { onContainerCreated.Fire(this); }
void CWinContainer::OnContainerDestroyed() { onDestroyed.Fire(this); }
void CWinContainer::OnContainerNotice(int32_t code, intptr_t value) {
  onNotice.Fire(this, code, value);
}
void CWinContainer::OnContainerMoved(int32_t x, int32_t y) { onMoved.Fire(this, x, y); }
void CWinContainer::OnContainerResized(int32_t width, int32_t height) {
  onResized.Fire(this, width, height);
}
void CWinContainer::OnContainerShown() { onShown.Fire(this); }
void CWinContainer::OnContainerHidden() { onHidden.Fire(this); }

rg_ZuJianBuJuQi::rg_ZuJianBuJuQi() {
  Body()->hasBackground = true;
  Body()->background = 0xFF000000;
}

// Before the window exists the colour is only stored; afterwards a repaint is queued as well.
void rg_ZuJianBuJuQi::SetBackgroundColour(ColorRef colour) {
  Body()->background = colour;
  Body()->hasBackground = true;
  if (QWidget* w = HostWidget()) w->update();
}

ColorRef rg_ZuJianBuJuQi::GetBackgroundColour() const { return Body()->background; }
