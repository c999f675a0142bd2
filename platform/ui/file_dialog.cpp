/*
 * Asks for files to open, through the responder when one is set and through the toolkit's dialog
 * otherwise. Both get the same title, filter and selection mode, but the responder sees the filter
 * as the caller wrote it, while the dialog gets it rewritten by ToolkitFileFilter.
 */
#include "platform/ui/file_dialog.h"

#include <QFileDialog>

#include "base/arrays.h"
#include "platform/ui/host_widgets.h"
#include "platform/ui/win_control.h"

namespace {
OpenFileResponder g_responder;
}  // namespace

void SetOpenFileResponder(OpenFileResponder responder) { g_responder = std::move(responder); }

CWString ToolkitFileFilter(const CWString& filter) {
  rg_WenBenShuZuLei parts = SplitText(filter, u"|");
  CWString out;
  // Takes names and patterns in pairs; a last name without patterns is left out, so "A|*.a|B"
  // gives "A (*.a)".
  for (int i = 0; i + 1 < parts.GetCount(); i += 2) {
    rg_WenBenShuZuLei patterns = SplitText(parts[i + 1], u";", true, true);
    CWString list;
    for (const CWString& p : patterns) {
      if (!list.IsEmpty()) list += u' ';
      list += (p == u"*.*") ? CWString(u"*") : p;
    }
    if (!out.IsEmpty()) out += u";;";
    out += parts[i] + u" (" + list + u")";
  }
  return out;
}

std::vector<CWString> ShowOpenFileDialog(const CWinControl* owner, const CWString& title,
                                         const CWString& filter, bool multiSelect) {
  OpenFileRequest r{title, filter, multiSelect, owner ? owner->GetSystemHandle() : 0};
  if (g_responder) return g_responder(r);
  QWidget* parent = owner ? owner->HostWidget() : nullptr;
  QString f = ToQString(ToolkitFileFilter(filter));
  std::vector<CWString> out;
  if (multiSelect) {
    for (const QString& s : QFileDialog::getOpenFileNames(parent, ToQString(title), QString(), f)) {
      out.push_back(FromQString(s));
    }
  } else {
    QString s = QFileDialog::getOpenFileName(parent, ToQString(title), QString(), f);
    // Cancelling yields an empty path, which must not count as a choice.
    if (!s.isEmpty()) out.push_back(FromQString(s));
  }
  return out;
}
