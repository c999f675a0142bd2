/*
 * Wraps a plain text editor so that callers see CR LF line ends while the document holds single
 * breaks. Text going in passes through WithLineFeeds, text coming out through WithCrLf. The look
 * is kept in the control's fields, and ApplyLook pushes all of it to the widget on creation and
 * after each setter; with no widget yet, the setters only store.
 */
#include "platform/ui/rich_edit.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/ui/colours.h"
#include "platform/ui/host_widgets.h"

namespace {

class CRichEditHost : public TScrollHost<QPlainTextEdit> {
 public:
  explicit CRichEditHost(QWidget* parent) : TScrollHost<QPlainTextEdit>(parent) {
    // Unlike NoContextMenu, this policy does not hand the request on to the parent widget, and
    // right-button presses still reach this one.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setUndoRedoEnabled(true);
  }
};

QPlainTextEdit* EditOf(const CWinControl& c) {
  // Null until the widget exists, so each caller has to check the result.
  return qobject_cast<QPlainTextEdit*>(c.HostWidget());
}

QString WithLineFeeds(const CWString& text) {
  QString s = ToQString(text);
  // CR LF must go first: if lone CRs were replaced before it, "a\r\nb" would become "a\n\nb", two
  // breaks instead of one.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

CWString WithCrLf(QString s) {
  // Raw text keeps no-break spaces; paragraph and line separators are breaks.
  s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  s.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return FromQString(s);
}

}  // namespace

QWidget* rg_ChaoJiBianJiKuang::CreateHostWidget(QWidget* parent) {
  return new CRichEditHost(parent);
}

void rg_ChaoJiBianJiKuang::OnHostCreated() { ApplyLook(); }

void rg_ChaoJiBianJiKuang::ApplyLook() {
  QPlainTextEdit* e = EditOf(*this);
  if (!e) return;
  e->setReadOnly(inputMode_ == 1);
  // setReadOnly resets the interaction flags and leaves selection by mouse alone, so keyboard
  // selection is added after it. Going back to mode 0 restores the editing flags through
  // setReadOnly(false).
  if (inputMode_ == 1) {
    e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  e->setLineWrapMode(wrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, ToQColor(ResolveBackgroundColour(backColour_)));
  e->setPalette(pal);
  const CWindowBody* b = Body();
  e->setFrameShape((b->border || b->clientEdge || b->staticEdge) ? QFrame::Panel : QFrame::NoFrame);
  e->setFrameShadow(QFrame::Sunken);
  e->setLineWidth(1);
}

void rg_ChaoJiBianJiKuang::ApplyText() {
  // Setting the whole text also clears the undo history.
  if (QPlainTextEdit* e = EditOf(*this)) e->setPlainText(WithLineFeeds(text_));
}

CWString rg_ChaoJiBianJiKuang::GetText() const {
  // Once the widget exists its document is the truth, since the user may have typed since text_
  // was set.
  if (QPlainTextEdit* e = EditOf(*this)) return WithCrLf(e->document()->toRawText());
  return text_;
}

void rg_ChaoJiBianJiKuang::SetInputMode(int32_t mode) {
  inputMode_ = mode == 1 ? 1 : 0;
  ApplyLook();
}

void rg_ChaoJiBianJiKuang::SetBackgroundColour(ColorRef colour) {
  backColour_ = colour;
  ApplyLook();
}

void rg_ChaoJiBianJiKuang::SetWordWrap(bool on) {
  wrap_ = on ? 1 : 0;
  ApplyLook();
}

void rg_ChaoJiBianJiKuang::GetSelection(int32_t& start, int32_t& end) const {
  start = end = 0;
  if (QPlainTextEdit* e = EditOf(*this)) {
    QTextCursor c = e->textCursor();
    start = c.selectionStart();
    end = c.selectionEnd();
  }
}

void rg_ChaoJiBianJiKuang::SetSelection(int32_t start, int32_t end) {
  QPlainTextEdit* e = EditOf(*this);
  if (!e) return;
  // The count includes the document's closing paragraph mark. "abc" counts 4, so n is 3, and
  // SetSelection(1, -1) selects "bc"; an empty text gives n = 0.
  int n = e->document()->characterCount() - 1;
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, n);
  QTextCursor c = e->textCursor();
  // The anchor goes to start and the cursor to end. A start beyond end is allowed, and
  // GetSelection still reports the smaller position first.
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  e->setTextCursor(c);
}

CWString rg_ChaoJiBianJiKuang::GetSelectedText() const {
  if (QPlainTextEdit* e = EditOf(*this)) return WithCrLf(e->textCursor().selectedText());
  return CWString();
}

void rg_ChaoJiBianJiKuang::ReplaceSelection(const CWString& text) {
  // Neither this nor AppendText looks at the input mode, so the program can write into a read-only
  // box.
  if (QPlainTextEdit* e = EditOf(*this)) e->insertPlainText(WithLineFeeds(text));
}

void rg_ChaoJiBianJiKuang::AppendText(const CWString& text) {
  QPlainTextEdit* e = EditOf(*this);
  if (!e) return;
  // A cursor of its own does the insertion, so the user's selection is not replaced.
  QTextCursor c(e->document());
  c.movePosition(QTextCursor::End);
  c.insertText(WithLineFeeds(text));
}

void rg_ChaoJiBianJiKuang::ScrollToEnd() {
  QPlainTextEdit* e = EditOf(*this);
  if (!e) return;
  // Moving the cursor also drops the selection.
  e->moveCursor(QTextCursor::End);
  e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum());
}

bool rg_ChaoJiBianJiKuang::CanUndo() const {
  // The document's undo would change a read-only box too.
  QPlainTextEdit* e = EditOf(*this);
  return e && inputMode_ != 1 && e->document()->isUndoAvailable();
}

bool rg_ChaoJiBianJiKuang::CanPaste() const {
  QPlainTextEdit* e = EditOf(*this);
  return e && e->canPaste();
}

void rg_ChaoJiBianJiKuang::Undo() {
  if (QPlainTextEdit* e = EditOf(*this); e && inputMode_ != 1) e->undo();
}
void rg_ChaoJiBianJiKuang::Cut() {
  if (QPlainTextEdit* e = EditOf(*this); e && !e->isReadOnly()) e->cut();
}
void rg_ChaoJiBianJiKuang::Copy() {
  if (QPlainTextEdit* e = EditOf(*this)) e->copy();
}
void rg_ChaoJiBianJiKuang::Paste() {
  if (QPlainTextEdit* e = EditOf(*this); e && !e->isReadOnly()) e->paste();
}
void rg_ChaoJiBianJiKuang::ClearSelection() {
  QPlainTextEdit* e = EditOf(*this);
  // Editing through a cursor bypasses the widget's read-only state, so it has to be tested here.
  if (!e || e->isReadOnly()) return;
  QTextCursor c = e->textCursor();
  c.removeSelectedText();
  e->setTextCursor(c);
}
void rg_ChaoJiBianJiKuang::SelectAll() {
  if (QPlainTextEdit* e = EditOf(*this)) e->selectAll();
}
