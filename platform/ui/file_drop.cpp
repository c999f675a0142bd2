/*
 * Marks a window as a drop target by storing the handler in its host link, where the drag and drop
 * events look for it, and switching the widget's drops on. The handler's presence alone decides
 * IsFileDropTarget.
 */
#include "platform/ui/file_drop.h"

#include "platform/ui/host_widgets.h"

bool RegisterFileDropTarget(intptr_t window, FileDropHandler handler) {
  QWidget* w = WidgetFromHandle(window);
  CHostLink* link = w ? HostLinkOf(w) : nullptr;
  if (!link || !handler) return false;
  link->dropHandler = std::move(handler);
  w->setAcceptDrops(true);
  return true;
}

void UnregisterFileDropTarget(intptr_t window) {
  QWidget* w = WidgetFromHandle(window);
  CHostLink* link = w ? HostLinkOf(w) : nullptr;
  if (!link) return;
  link->dropHandler = nullptr;
  w->setAcceptDrops(false);
}

bool IsFileDropTarget(intptr_t window) {
  QWidget* w = WidgetFromHandle(window);
  CHostLink* link = w ? HostLinkOf(w) : nullptr;
  return link && link->dropHandler != nullptr;
}
