#pragma once

#include <cstdint>

#include "base/sync.h"
#include "components/button.h"
#include "components/component_events.h"
#include "components/super_edit_box.h"
#include "platform/ui/canvas.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/win_form.h"
#include "text/finder_records.h"

// The one dialog that asks for a multi-line text (input mode) or shows a
// long text to read and copy (information mode). A sizable top-most window
// without an owner, made anew for every showing; the program's other
// windows stay usable while it shows.
//
// Rules of a showing:
// - "确定" takes the content and returns 1; the close button ("取消" in
//   input mode, "关闭" in information mode) returns 0; neither asks.
// - Closing through the title bar asks "内容已经修改，确认要放弃？" when the
//   text of an editable box differs from the starting text; Cancel keeps
//   the dialog open.
// - "恢复" puts back the starting text, "清空" empties the box, "粘贴"
//   replaces the whole content with the clipboard's text.
// - The starting text is the content argument, or with "-1" the text the
//   box keeps from before; the dialog keeps it itself, since the box's text
//   is what it shows.
// - When the program quits meanwhile the dialog goes and the answer is 0.
class rg_CorvaneShuRuKuangLei : public CObjectOf<rg_CorvaneShuRuKuangLei, CWinForm> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneShuRuKuangLei";
  enum ChildId : int32_t {
    kButtonBarId = 101,
    kRestoreId = 102,
    kClearId = 103,
    kPasteId = 104,
    kConfirmId = 107,
    kPromptId = 108,
    kMeasureId = 109,
    kContentId = 110,
    kCloseId = 111,
  };
  // Content that leaves the box's text as it is.
  static constexpr const char16_t* kKeepContent = u"-1";

  rg_CorvaneShuRuKuangLei();
  rg_CorvaneShuRuKuangLei(const rg_CorvaneShuRuKuangLei&) = delete;
  rg_CorvaneShuRuKuangLei& operator=(const rg_CorvaneShuRuKuangLei& other) {
    CopyFrom(other);
    return *this;
  }

  int32_t GetDesignWidth() const override { return 884; }
  int32_t GetDesignHeight() const override { return 610; }
  void BuildContent() override;

  // Fills the dialog, shows it and waits until it has gone; a null result
  // selects information mode. 0 at once, touching nothing, while another
  // showing is under way (until that call has returned).
  int32_t Show(const CWString& content, const CWString& prompt, const CWString& title,
               CWString* result);

  // The handlers of the dialog's and its buttons' events.
  void OnCreated();
  void OnResized();
  int32_t OnQueryClose();
  void OnButtonClick(CBaseObject* sender);

  // Whether a showing waits for the user now.
  bool IsShowing() const { return showing_; }
  const CWString& StartingText() const { return startingText_; }
  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order, which is also the stream order.
  static constexpr auto Fields() {
    using T = rg_CorvaneShuRuKuangLei;
    return std::make_tuple(fields::Deep(&T::resultText), fields::Deep(&T::confirmed),
                           fields::Deep(&T::textMetrics), fields::Identity(&T::buttonBar),
                           fields::Identity(&T::restoreButton), fields::Identity(&T::clearButton),
                           fields::Identity(&T::pasteButton), fields::Identity(&T::confirmButton),
                           fields::Identity(&T::promptBox), fields::Identity(&T::measuringCanvas),
                           fields::Identity(&T::contentBox), fields::Identity(&T::closeButton),
                           fields::DeepNoStream(&T::startingText_));
  }
  CWString resultText;
  int32_t confirmed = 0;
  // Cell width in StartOffset, line height in EndOffset.
  rg_CorvaneWeiZhiLei textMetrics;
  rg_TuPianKuang buttonBar;
  rg_CorvaneAnNiu restoreButton;
  rg_CorvaneAnNiu clearButton;
  rg_CorvaneAnNiu pasteButton;
  rg_CorvaneAnNiu confirmButton;
  rg_BianJiKuang promptBox;
  rg_HuaBan measuringCanvas;
  rg_CorvaneChaoJiBianJiKuang contentBox;
  rg_CorvaneAnNiu closeButton;

 private:
  void CreateButton(rg_CorvaneAnNiu& button, CWinControl* parent, int32_t id, int32_t x, int32_t y,
                    int32_t width, int32_t height, const CWString& caption, int32_t picture);
  void ApplyMode(bool inputMode);

  CWString startingText_;
  bool showing_ = false;
  // From the start of a showing until it returns.
  bool underWay_ = false;
  CSelfPointer self_{this};
};

// The one instance, alive for the whole run.
extern rg_CorvaneShuRuKuangLei g_InputBox;

// Shows `content` under `prompt` in g_InputBox titled `title` ("输入：" or
// "信息：" when empty). With a result variable (input mode) the user may
// edit the text, and 1 comes back with it in `*result` after "确定";
// otherwise 0 and `*result` untouched. A null result shows the text
// read-only (information mode) and gives 0.
int32_t ShowInputBox(const CWString& content, const CWString& prompt, const CWString& title,
                     CWString* result);
