/*
 * Moves text to and from the toolkit's clipboard, which needs an application object: without one,
 * reads give an empty text or false and writes are dropped.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/ui/host_widgets.h"

CWString GetClipboardText() {
  if (!QGuiApplication::instance()) return CWString();
  return FromQString(QGuiApplication::clipboard()->text());
}

void SetClipboardText(const CWString& text) {
  if (QGuiApplication::instance()) QGuiApplication::clipboard()->setText(ToQString(text));
}

bool ClipboardHasData() {
  if (!QGuiApplication::instance()) return false;
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  return m && !m->formats().isEmpty();
}
