/*
 * Turns a request for a message box into an answer code. An installed responder answers first, on
 * the calling thread; without one the box is built and run on the UI thread while the caller
 * waits. Where no box can be shown, the caller gets the default answer for the style.
 */
#include "platform/ui/message_box.h"

#include <mutex>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/host_widgets.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win_control.h"

namespace {

// Guards g_responder, which one thread may replace while another is asking.
std::mutex g_responderMutex;
MessageBoxResponder g_responder;

int32_t ShowOnUiThread(const MessageBoxRequest& r) {
  QWidget* owner = r.owner ? WidgetFromHandle(r.owner) : nullptr;
  // The handle may belong to a child control; the box is owned by the top-level window around it.
  if (owner) owner = owner->window();
  if (!owner) owner = QApplication::activeWindow();
  QMessageBox box(owner);
  box.setWindowTitle(ToQString(r.caption));
  box.setText(ToQString(r.text));
  switch (r.style & 0xF0) {
    case kMbIconError:
      box.setIcon(QMessageBox::Critical);
      break;
    case kMbIconQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case kMbIconWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case kMbIconInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  struct Choice {
    QPushButton* button;
    int32_t answer;
  };
  // Order matters here: index 1 is what kMbDefButton2 selects, and the last entry must be the Esc
  // button, because closing the box answers with it.
  std::vector<Choice> choices;
  auto add = [&](const char16_t* label, QMessageBox::ButtonRole role, int32_t answer) {
    QPushButton* b = box.addButton(QString::fromUtf16(label), role);
    choices.push_back({b, answer});
    return b;
  };
  switch (r.style & 0xF) {
    case kMbOkCancel:
      add(u"确定", QMessageBox::AcceptRole, kIdOk);
      box.setEscapeButton(add(u"取消", QMessageBox::RejectRole, kIdCancel));
      break;
    case kMbYesNo:
      add(u"是", QMessageBox::YesRole, kIdYes);
      box.setEscapeButton(add(u"否", QMessageBox::NoRole, kIdNo));
      break;
    case kMbYesNoCancel:
      add(u"是", QMessageBox::YesRole, kIdYes);
      add(u"否", QMessageBox::NoRole, kIdNo);
      box.setEscapeButton(add(u"取消", QMessageBox::RejectRole, kIdCancel));
      break;
    default:
      box.setEscapeButton(add(u"确定", QMessageBox::AcceptRole, kIdOk));
      break;
  }
  // kMbYesNo with kMbDefButton2 gives index 1, the No button; a lone OK button stays at index 0.
  size_t def = (r.style & kMbDefButton2) && choices.size() > 1 ? 1 : 0;
  box.setDefaultButton(choices[def].button);
  if ((r.style & 0x3000) != 0) box.setWindowModality(Qt::ApplicationModal);
  // System-modal boxes stay above every window, top-most dialogs included.
  if ((r.style & kMbSystemModal) != 0) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
  for (const Choice& c : choices) {
    if (box.clickedButton() == c.button) return c.answer;
  }
  // Closed without a button: the box's Esc answer.
  return choices.back().answer;
}

}  // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::mutex> g(g_responderMutex);
  g_responder = std::move(responder);
}

int32_t ShowMessageBoxFor(const CWinControl* owner, const CWString& text, const CWString& caption,
                          uint32_t style) {
  MessageBoxRequest r{text, caption, style, owner ? owner->GetSystemHandle() : 0};
  MessageBoxResponder responder;
  {
    // The responder is copied under the lock and called outside it, so it may itself call
    // SetMessageBoxResponder without a deadlock.
    std::lock_guard<std::mutex> g(g_responderMutex);
    responder = g_responder;
  }
  if (responder) return responder(r);
  if (!QApplication::instance()) return DefaultMessageBoxAnswer(style);
  int32_t answer = DefaultMessageBoxAnswer(style);
  // Capturing locals by reference works because the call does not return before the lambda has
  // finished or been cancelled. False means that it did not run, as when the UI thread is
  // quitting.
  if (!RunOnUiThreadBlocking([&] { answer = ShowOnUiThread(r); })) {
    return DefaultMessageBoxAnswer(style);
  }
  return answer;
}
