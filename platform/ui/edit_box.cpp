/*
 * Drives one edit box over two toolkit widgets, a line edit or a plain text edit, chosen once when
 * the window is created. Setters store their value and call ApplyLook, which pushes the whole look
 * again and does nothing without a window, so OnHostCreated can apply the stored settings later.
 * Text goes in through ApplyText and comes back through GetText, which convert line breaks in the
 * multi-line case. A change in either widget is delivered as one event, and HandleWindowEvent
 * refreshes text_ before it fires the slot.
 */
#include "platform/ui/edit_box.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include "platform/ui/colours.h"
#include "platform/ui/host_widgets.h"

namespace {

class CLineEditHost : public THost<QLineEdit> {
 public:
  explicit CLineEditHost(QWidget* parent) : THost<QLineEdit>(parent) {
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { Changed(); });
  }
  void Changed() {
    // While the guard lives, DestroyBodyWidget hides the window and deletes it later, so a handler
    // may destroy the box it was called from.
    CDispatchGuard guard;
    WindowEvent e;
    e.kind = WindowEventKind::kTextChanged;
    Deliver(e);
  }
};

class CTextEditHost : public TScrollHost<QPlainTextEdit> {
 public:
  explicit CTextEditHost(QWidget* parent) : TScrollHost<QPlainTextEdit>(parent) {
    // A multi-line edit without scroll-bar styles: wrapped lines, no bars,
    // and the text close to the edge, so a box sized to its lines shows them.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
      CDispatchGuard guard;
      WindowEvent e;
      e.kind = WindowEventKind::kTextChanged;
      Deliver(e);
    });
  }
};

// The pair must go first: replacing single carriage returns first would turn "\r\n" into two line
// feeds, and so one break into two.
QString WithLineFeeds(const CWString& text) {
  QString s = ToQString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace

QWidget* rg_BianJiKuang::CreateHostWidget(QWidget* parent) {
  if (multiLine_) return new CTextEditHost(parent);
  return new CLineEditHost(parent);
}

void rg_BianJiKuang::OnHostCreated() { ApplyLook(); }

void rg_BianJiKuang::ApplyLook() {
  QWidget* w = HostWidget();
  if (!w) return;
  QPalette pal = w->palette();
  pal.setColor(QPalette::Text, ToQColor(textColour_));
  // -1 is tested here because ResolveBackgroundColour would turn it into the button face.
  if (backColour_ != 0xFFFFFFFFu)
    pal.setColor(QPalette::Base, ToQColor(ResolveBackgroundColour(backColour_)));
  w->setPalette(pal);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setReadOnly(readOnly_ != 0);
    e->setAlignment(centred_ ? Qt::AlignHCenter : Qt::AlignLeft);
    e->setFrame(noFrame_ == 0);
    if (digitsOnly_) {
      // The pattern admits a minus sign at any place and an empty text, so "1-2" passes; code that
      // reads a number must still check it.
      e->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), e));
    } else {
      e->setValidator(nullptr);
    }
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    t->setReadOnly(readOnly_ != 0);
    t->setFrameShape(noFrame_ ? QFrame::NoFrame : QFrame::StyledPanel);
  }
}

void rg_BianJiKuang::SetReadOnly(bool on) {
  readOnly_ = on ? 1 : 0;
  ApplyLook();
}
void rg_BianJiKuang::SetCentred(bool on) {
  centred_ = on ? 1 : 0;
  ApplyLook();
}
void rg_BianJiKuang::SetDigitsOnly(bool on) {
  digitsOnly_ = on ? 1 : 0;
  ApplyLook();
}
void rg_BianJiKuang::SetNoFrame(bool on) {
  noFrame_ = on ? 1 : 0;
  ApplyLook();
}
void rg_BianJiKuang::SetTextColour(ColorRef colour) {
  textColour_ = colour;
  ApplyLook();
}
void rg_BianJiKuang::SetBackgroundColour(ColorRef colour) {
  backColour_ = colour;
  ApplyLook();
}

void rg_BianJiKuang::ApplyText() {
  QWidget* w = HostWidget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QString s = ToQString(text_);
    // Setting an equal text again would move the caret to the end and clear the undo history.
    if (e->text() != s) e->setText(s);
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    t->setPlainText(WithLineFeeds(text_));
  }
}

CWString rg_BianJiKuang::GetText() const {
  QWidget* w = HostWidget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQString(e->text());
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    // The raw text keeps no-break spaces, which toPlainText would turn into plain ones. Its
    // paragraph and line separators both become "\r\n", so two lines "a" and "b" read as four
    // characters.
    QString s = t->document()->toRawText();
    s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    s.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return FromQString(s);
  }
  return text_;
}

void rg_BianJiKuang::SelectAll() {
  QWidget* w = HostWidget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) t->selectAll();
}

void rg_BianJiKuang::SetSelection(int32_t start, int32_t end) {
  QWidget* w = HostWidget();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    int n = static_cast<int>(e->text().size());
    // A negative or too large end means the end of the text: with five characters, (1, -1) selects
    // from 1 with length 4.
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, n);
    e->setSelection(start, end - start);
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    QTextCursor c = t->textCursor();
    // The count includes the document's closing paragraph separator, which is no place for the
    // caret. A line break is one position here but two characters in GetText: in "a\r\nb" the "b"
    // starts at 2, not 3.
    int n = t->document()->characterCount() - 1;
    if (end < 0 || end > n) end = n;
    c.setPosition(std::clamp(start, 0, n));
    // Keeping the anchor makes the selection; a plain move would only place the caret.
    c.setPosition(end, QTextCursor::KeepAnchor);
    t->setTextCursor(c);
  }
}

void rg_BianJiKuang::ScrollToCaret() {
  if (auto* t = qobject_cast<QPlainTextEdit*>(HostWidget())) t->ensureCursorVisible();
}

void rg_BianJiKuang::SetTextChangedHandler(NotifySlot::Handler h, const CObjectPointer& receiver) {
  onTextChanged.Set(h, receiver);
  if (h) AttachListener();
}

int32_t rg_BianJiKuang::HandleWindowEvent(const WindowEvent& e) {
  if (e.kind == WindowEventKind::kTextChanged) {
    // Stored before the handler runs, so text_ already matches the widget when the handler reads
    // it.
    text_ = GetText();
    return onTextChanged.Fire(this).value_or(0);
  }
  return CWinControl::HandleWindowEvent(e);
}
