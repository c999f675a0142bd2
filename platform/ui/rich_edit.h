#pragma once

#include <cstdint>

#include "platform/ui/win_control.h"

// The rich edit box (plain text): multi-line, wrapped at the box width, no
// length limit. Texts cross as CR LF; positions count a line break as one
// character. Its own right-click menu is off, so that owners show theirs
// from the right-button-down event; menu commands come back through the
// raw-message event.
class rg_ChaoJiBianJiKuang : public CObjectOf<rg_ChaoJiBianJiKuang, CWinControl> {
 public:
  static constexpr const char* kClassName = "rg_ChaoJiBianJiKuang";
  static constexpr auto Fields() {
    using T = rg_ChaoJiBianJiKuang;
    return std::make_tuple(fields::Deep(&T::inputMode_), fields::Deep(&T::backColour_),
                           fields::Deep(&T::wrap_));
  }

  rg_ChaoJiBianJiKuang() { SetTabStop(true); }

  CWString GetText() const override;
  // 0 ordinary input, 1 read-only.
  void SetInputMode(int32_t mode);
  int32_t GetInputMode() const { return inputMode_; }
  void SetBackgroundColour(ColorRef colour);
  ColorRef GetBackgroundColour() const { return backColour_; }
  void SetWordWrap(bool on);

  void GetSelection(int32_t& start, int32_t& end) const;
  // end -1: to the end of the text.
  void SetSelection(int32_t start, int32_t end);
  CWString GetSelectedText() const;
  void ReplaceSelection(const CWString& text);
  void AppendText(const CWString& text);
  void ScrollToEnd();

  // A read-only box (input mode 1) refuses Undo, Cut, Paste and
  // ClearSelection, and reports no undo.
  bool CanUndo() const;
  bool CanPaste() const;
  void Undo();
  void Cut();
  void Copy();
  void Paste();
  // Deletes the selection.
  void ClearSelection();
  void SelectAll();

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void OnHostCreated() override;
  void ApplyText() override;

 private:
  void ApplyLook();
  int32_t inputMode_ = 0;
  ColorRef backColour_ = 0xFFFFFF;
  int32_t wrap_ = 1;
};
