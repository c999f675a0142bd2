/*
 * Stores the handler, then attaches the window listener unless the handler is null.
 */
#include "components/component_events.h"

void SetComponentHandler(CWinControl& component, ComponentEventSlot& slot,
                         ComponentEventSlot::Handler handler, const CObjectPointer& receiver) {
  slot.Set(handler, receiver, 0);
  if (handler) component.AttachListener();
}
