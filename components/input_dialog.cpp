#include "components/input_dialog.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/message_box.h"
#include "text/text_helpers.h"

rg_CorvaneShuRuKuangLei g_InputBox;

namespace {

constexpr const char16_t* kBoxFont = u", 11, 0, 0, 0, 0, 0";
constexpr const char16_t* kButtonFont = u", 15, 0, 0, 0, 0, 0";
constexpr const char16_t* kDiscardQuestion = u"内容已经修改，确认要放弃？";

}  // namespace

rg_CorvaneShuRuKuangLei::rg_CorvaneShuRuKuangLei() {
  SetSystemMenu(true);
  SetMinimizeBox(true);
  SetMaximizeBox(true);
  SetSizable(true);
  SetTopMost(true);
}

void rg_CorvaneShuRuKuangLei::CreateButton(rg_CorvaneAnNiu& button, CWinControl* parent, int32_t id,
                                           int32_t x, int32_t y, int32_t width, int32_t height,
                                           const CWString& caption, int32_t picture) {
  button.canvas.SetFontFromText(kButtonFont);
  button.transparentColour = 0xFFFFFF;
  button.Create(parent, id, x, y, width, height);
  // An empty caption leaves the present one alone. Show calls ApplyMode before CreateForm, so the
  // close button already has its caption for this mode and must not be blanked here.
  if (!caption.IsEmpty()) button.SetCaption(caption);
  button.SetNormalImageFromResource(picture);
  button.SetClickHandler(&MemberHandler<&rg_CorvaneShuRuKuangLei::OnButtonClick>, self_.Pointer());
}

void rg_CorvaneShuRuKuangLei::BuildContent() {
  using T = rg_CorvaneShuRuKuangLei;
  const CObjectPointer& self = self_.Pointer();
  SetCreatedHandler(&MemberHandler<&T::OnCreated>, self);
  SetResizedHandler(&MemberHandler<&T::OnResized>, self);
  SetCloseQueryHandler(&MemberHandler<&T::OnQueryClose>, self);

  buttonBar.Create(this, kButtonBarId, 10, 339, 574, 51);
  // The three editing buttons are children of the bar, so their positions count from its corner:
  // 90 wide at steps of 96 leaves gaps of 6.
  CreateButton(restoreButton, &buttonBar, kRestoreId, 0, 0, 90, 45, u"恢复", 517);
  CreateButton(clearButton, &buttonBar, kClearId, 96, 0, 90, 45, u"清空", 518);
  CreateButton(pasteButton, &buttonBar, kPasteId, 192, 0, 90, 45, u"粘贴", 519);
  CreateButton(confirmButton, this, kConfirmId, 611, 339, 96, 45, u"确定", 522);

  promptBox.SetMultiLine(true);
  promptBox.SetReadOnly(true);
  promptBox.SetNoFrame(true);
  promptBox.SetFontFromText(kBoxFont);
  promptBox.SetTextColour(0x008000);
  promptBox.SetBackgroundColour(0xFF000000);
  promptBox.Create(this, kPromptId, 5, 6, 464, 40);

  measuringCanvas.Hide();
  // Has the same font as the prompt, so that the sizes OnCreated measures here hold for the
  // prompt's height in OnResized.
  measuringCanvas.SetFontFromText(kBoxFont);
  measuringCanvas.Create(this, kMeasureId, 493, 86, 136, 32);

  contentBox.SetFontFromText(kBoxFont);
  contentBox.SetBorder(false);
  contentBox.SetStaticEdge(true);
  contentBox.Create(this, kContentId, 5, 62, 480, 184);

  // Its caption is set for each showing.
  CreateButton(closeButton, this, kCloseId, 714, 339, 96, 45, CWString(), 523);
}

// Switches the controls between editing and reading. Hiding the bar takes its three buttons along,
// so only "确定", which sits on the form itself, needs its own call.
void rg_CorvaneShuRuKuangLei::ApplyMode(bool inputMode) {
  confirmButton.SetVisible(inputMode);
  buttonBar.SetVisible(inputMode);
  contentBox.SetBackgroundColour(inputMode ? 0xFFFFFF : 0xECECEC);
  contentBox.SetInputMode(inputMode ? 0 : 1);
  closeButton.SetCaption(inputMode ? u"取消" : u"关闭");
}

int32_t rg_CorvaneShuRuKuangLei::Show(const CWString& content, const CWString& prompt,
                                      const CWString& title, CWString* result) {
  // Refused until the showing under way has returned: its window may be
  // gone already (a "确定" handled in the same batch of events) while its
  // answer is still to be read.
  if (IsCreated() || underWay_) return 0;
  underWay_ = true;
  const bool inputMode = result != nullptr;
  promptBox.SetText(prompt);
  confirmed = 0;
  const bool keep = content == kKeepContent;
  if (!keep) contentBox.SetText(content);
  // What "恢复" and the close question compare with: what is shown.
  startingText_ = !inputMode ? CWString() : keep ? contentBox.GetText() : content;
  SetCaption(!title.IsEmpty() ? title : inputMode ? u"输入：" : u"信息：");
  ApplyMode(inputMode);
  // A handler run while the window is made may already have closed it.
  CreateForm();
  showing_ = true;
  const bool closed = WaitUntilClosed();
  showing_ = false;
  int32_t answer = 0;
  if (!closed) {
    // The program quits: no window outlives it, and nothing was confirmed.
    Destroy();
  } else {
    if (confirmed == 1 && inputMode) *result = resultText;
    answer = confirmed;
  }
  underWay_ = false;
  return answer;
}

void rg_CorvaneShuRuKuangLei::OnCreated() {
  const int32_t wide = measuringCanvas.MeasureTextWidth(u"中");
  const int32_t narrow = measuringCanvas.MeasureTextWidth(u"A");
  textMetrics.SetNull(false);
  // A wide character takes two cells and a narrow one takes one, so both together span three: 16
  // and 8 pixels give 24 / 3 = 8 per cell.
  textMetrics.StartOffset = RoundUpNumber(false, (wide + narrow) / 3.0);
  textMetrics.EndOffset = measuringCanvas.MeasureTextHeight(u"中") + 1;
  // OnResized reads the bar's height back, so from here on the layout works with 45 and not the 51
  // given at creation.
  buttonBar.SetSize(562, 45);
  contentBox.SetFocus();
}

// Stacks prompt, content and button row, giving the content what the others leave. The 15 is three
// gaps of 5: with h = 400, a bar of 45 and a prompt of 40, the content starts at 50, is 295 high,
// and the bar runs from 350 to 395.
void rg_CorvaneShuRuKuangLei::OnResized() {
  const int32_t w = GetClientWidth(), h = GetClientHeight();
  const int32_t promptTop = 5;
  const int32_t promptWidth = w - 10;
  const int32_t promptHeight = TextDisplayHeight(promptBox.GetText(), w - 12, textMetrics);
  promptBox.Move(5, promptTop, promptWidth, promptHeight);

  const int32_t barHeight = buttonBar.GetHeight();
  const int32_t contentTop = promptTop + promptHeight + 5;
  const int32_t contentHeight = h - barHeight - promptHeight - promptTop - 15;
  contentBox.Move(5, contentTop, promptWidth, contentHeight);

  const int32_t barTop = contentTop + contentHeight + 5;
  buttonBar.SetPosition(5, barTop);

  const int32_t closeLeft = w - closeButton.GetWidth() - 5;
  // Centres the buttons on the bar's height. The hidden bar still sets this row in information
  // mode, so it has to be positioned there too.
  const int32_t closeTop = barTop + barHeight / 2 - closeButton.GetHeight() / 2;
  closeButton.SetPosition(closeLeft, closeTop);
  confirmButton.SetPosition(closeLeft - 5 - confirmButton.GetWidth(), closeTop);
}

int32_t rg_CorvaneShuRuKuangLei::OnQueryClose() {
  // Texts are compared, not edits counted: typing something and deleting it again closes without a
  // question. A return of 0 lets the window close, 1 keeps it.
  if (contentBox.GetInputMode() != 0 || contentBox.GetText() == startingText_) return 0;
  const int32_t answer = ShowMessageBoxFor(this, kDiscardQuestion, u"信息:",
                                           kMbOkCancel | kMbSystemModal | kMbTaskModal);
  return answer == kIdOk ? 0 : 1;
}

void rg_CorvaneShuRuKuangLei::OnButtonClick(CBaseObject* sender) {
  if (sender == &confirmButton) {
    confirmed = 1;
    // Copied before Destroy, because Show wakes only after the window has gone and then takes the
    // text from resultText.
    resultText = contentBox.GetText();
    Destroy();
  } else if (sender == &closeButton) {
    Destroy();
  } else if (sender == &pasteButton) {
    contentBox.SetText(GetClipboardText());
  } else if (sender == &clearButton) {
    // startingText_ stays untouched, so "恢复" can still undo this.
    contentBox.SetText(CWString());
  } else if (sender == &restoreButton) {
    contentBox.SetText(startingText_);
  }
}

int32_t ShowInputBox(const CWString& content, const CWString& prompt, const CWString& title,
                     CWString* result) {
  // Callers share the one dialog, so a call made during another showing returns 0 and shows
  // nothing.
  return g_InputBox.Show(content, prompt, title, result);
}
