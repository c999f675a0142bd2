#pragma once

#include <cstdint>

#include "base/sync.h"
#include "platform/ui/win_control.h"

// The events that components raise to their owners:
// handler(receiver, component, user value); the result is ignored.
using ComponentEventSlot = CEventHandlerSlot<int32_t()>;

// The set-handler operation of a component event: binds the handler with
// its receiver holder (user value 0) and makes sure the component listens
// to its window. Clearing a handler leaves the component listening, since
// its own container events still need the window.
void SetComponentHandler(CWinControl& component, ComponentEventSlot& slot,
                         ComponentEventSlot::Handler handler, const CObjectPointer& receiver);
