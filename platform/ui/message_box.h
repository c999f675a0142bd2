#pragma once

#include <cstdint>
#include <functional>

#include "base/wstring.h"
#include "platform/os/ui_hooks.h"

class CWinControl;

struct MessageBoxRequest {
  CWString text;
  CWString caption;
  uint32_t style = 0;
  intptr_t owner = 0;  // system handle of the owner window, 0 for the active one
};

// Tests answer message boxes here instead of a user; an empty responder
// brings the real boxes back.
using MessageBoxResponder = std::function<int32_t(const MessageBoxRequest&)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

// A message box owned by `owner` (null: the active window), with the
// buttons and icon of `style` ("确定", "取消", "是", "否"; Esc answers
// Cancel or No). Returns the button chosen (kIdOk...). From another thread
// the box is shown by the UI thread; once quitting it answers the default.
int32_t ShowMessageBoxFor(const CWinControl* owner, const CWString& text,
                          const CWString& caption = u"信息:", uint32_t style = kMbOk);
