#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

#include "components/input_dialog.h"
#include "platform/ui/test_input.h"

// Closes the shared input dialog as a user would, once it waits, and
// writes down what it showed; no test waits for ever.
class CDialogCloser {
 public:
  struct Showing {
    CWString title;
    CWString content;
    bool readOnly = false;
  };

  CDialogCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start(1);
  }
  const std::vector<Showing>& Shown() const { return shown_; }

 private:
  void Check() {
    rg_CorvaneShuRuKuangLei& box = g_InputBox;
    if (!box.IsShowing() || !box.IsCreated()) return;
    shown_.push_back(
        {box.GetCaption(), box.contentBox.GetText(), box.contentBox.GetInputMode() == 1});
    SimulateClick(box.closeButton.canvas, SimulatedButton::kLeft, 10, 10);
    if (box.IsCreated()) box.Destroy();
  }

  QTimer timer_;
  std::vector<Showing> shown_;
};
