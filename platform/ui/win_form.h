#pragma once

#include <cstdint>

#include "platform/ui/win_container.h"

// A top-level window: a container with a caption (its text), window styles
// kept until it is created, and the form events: close query (a non-zero
// result vetoes a close asked for through the title bar, the system menu,
// Alt+F4 or Esc), activation and the first activation. Destroying a form
// from code never asks. Forms close on Esc unless that is switched off.
class CWinForm : public CObjectOf<CWinForm, CWinContainer> {
 public:
  static constexpr const char* kClassName = "CWinForm";
  static constexpr auto Fields() {
    using T = CWinForm;
    return std::make_tuple(fields::Deep(&T::systemMenu_), fields::Deep(&T::minimizeBox_),
                           fields::Deep(&T::maximizeBox_), fields::Deep(&T::sizable_),
                           fields::Deep(&T::topMost_), fields::Deep(&T::closesOnEscape_),
                           fields::Deep(&T::minimumWidth_), fields::Deep(&T::minimumHeight_));
  }
  static constexpr int32_t kDefaultPosition = INT32_MIN;

  CWinForm();

  // Creates the form's window without an owner, at the window layer's
  // default position (centred on the screen) and the design size unless
  // given; sizes are client sizes.
  bool CreateForm(int32_t x = kDefaultPosition, int32_t y = kDefaultPosition,
                  int32_t width = kDesignSizeMarker, int32_t height = kDesignSizeMarker);
  // Modeless, default position; when its window goes, the program quits.
  bool CreateAsMainWindow();
  bool IsMainWindow() const;
  // Shows the form modal to the whole program (creating its window when
  // needed) and returns once its window is gone or the program quits.
  int32_t ShowModal();
  // Processes the program's events, the other windows staying usable, until
  // the form's window is gone or the program quits; true when the window
  // went. The loop of a modeless dialog that returns its answer.
  bool WaitUntilClosed();
  // Asks the form to close, as the title bar does (the close query runs).
  void Close();
  void Destroy() override;
  void Activate();

  void SetCaption(const CWString& caption) { SetText(caption); }
  CWString GetCaption() const { return GetText(); }
  void SetSystemMenu(bool on) { systemMenu_ = on ? 1 : 0; }
  void SetMinimizeBox(bool on) { minimizeBox_ = on ? 1 : 0; }
  void SetMaximizeBox(bool on) { maximizeBox_ = on ? 1 : 0; }
  void SetSizable(bool on) { sizable_ = on ? 1 : 0; }
  void SetTopMost(bool on);
  void SetClosesOnEscape(bool on);
  bool ClosesOnEscape() const { return closesOnEscape_ != 0; }
  // The client size below which neither the user nor a resize from code
  // shrinks the form; 0 for none.
  void SetMinimumClientSize(int32_t width, int32_t height);

  void SetCloseQueryHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetActivatedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetDeactivatedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetFirstActivationHandler(NotifySlot::Handler h, const CObjectPointer& receiver);

  int32_t HandleWindowEvent(const WindowEvent& e) override;

  NotifySlot onCloseQuery;
  NotifySlot onActivated;
  NotifySlot onDeactivated;
  NotifySlot onFirstActivation;

  int32_t GetDesignWidth() const override { return 640; }
  int32_t GetDesignHeight() const override { return 480; }

 protected:
  QWidget* CreateHostWidget(QWidget* parent) override;
  void OnHostCreated() override;
  void ApplyText() override;
  bool IsTopLevelKind() const override { return true; }

 private:
  int32_t systemMenu_ = 1;
  int32_t minimizeBox_ = 1;
  int32_t maximizeBox_ = 1;
  int32_t sizable_ = 1;
  int32_t topMost_ = 0;
  int32_t closesOnEscape_ = 1;
  int32_t minimumWidth_ = 0;
  int32_t minimumHeight_ = 0;
};
