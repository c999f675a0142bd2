#include "app/main_window.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/about_text.h"
#include "app/deployment.h"
#include "app/job_state.h"
#include "app/shutdown.h"
#include "platform/ui/clipboard.h"
#include "translation/engine_tables.h"

// Has to equal kSingleIdleCaption, the caption the start button is created with: IsBusy compares
// the two and would otherwise report a run before one was started.
CWString g_IdleStartCaption = u"开始翻译";
CWString g_InputEncoding;
CWString g_OutputEncoding;

namespace {

using Window = rg_ZhuChuangKouLei;

constexpr const char16_t* kFont11 = u", 11, 0, 0, 0, 0, 0";
constexpr const char16_t* kFont13 = u", 13, 0, 0, 0, 0, 0";
constexpr const char16_t* kFont13Bold = u", 13, 1, 0, 0, 0, 0";
constexpr const char16_t* kFont20 = u", 20, 0, 0, 0, 0, 0";

constexpr const char16_t* kSingleIdleCaption = u"开始翻译";
constexpr const char16_t* kBatchIdleCaption = u"选择文件夹开始翻译";
constexpr const char16_t* kOpenSettingsCaption = u"设置..";
constexpr const char16_t* kCloseSettingsCaption = u"关闭设置";
constexpr const char16_t* kOpenScheduleCaption = u"计划任务..";
constexpr const char16_t* kCloseScheduleCaption = u"关闭计划任务";
constexpr const char16_t* kAutoLanguage = u"自动";
constexpr const char16_t* kDefaultSourceName = u"中文简体";
constexpr const char16_t* kDefaultTargetName = u"英语";
// Clock interval between choosing an engine and rebuilding the language lists; ChooseEngine sets
// it, and the first tick clears it again.
constexpr int32_t kEngineRebuildDelay = 10;

// A toggle's look: its own face and border, white and violet when pressed.
void StyleToggleButton(rg_CorvaneAnNiu& b, ColorRef face, ColorRef hoverFace, ColorRef border,
                       ColorRef hoverBorder) {
  b.backgroundColours.normal = face;
  b.backgroundColours.hover = hoverFace;
  b.backgroundColours.pressed = 0xFFFFFF;
  b.borderColours.normal = border;
  b.borderColours.hover = hoverBorder;
  b.borderColours.pressed = 0xC080FF;
  b.transparentColour = 0xFFFFFF;
  b.toggleMode = 1;
}

// The engine buttons' look: a logo on a light face.
void StyleEngineButton(rg_CorvaneAnNiu& b) {
  StyleToggleButton(b, 0xF4EFEA, 0xFFFFFF, 0xFFC1C1, 0x9F40FF);
}

// The two mode toggles (back-translation, batch).
void StyleModeButton(rg_CorvaneAnNiu& b) {
  StyleToggleButton(b, 0xEAF4EB, 0xEAF4EB, 0x00BB6B, 0x00BB6B);
  b.canvas.SetFontFromText(kFont13);
}

// Adds the items in the given order and selects the first. The order matters to callers that later
// read the choice back as an index.
void Fill(rg_ZuHeLieBiaoKuang& list, std::initializer_list<const char16_t*> items) {
  for (const char16_t* item : items) list.AddItem(item, 0);
  list.SetSelectedIndex(0);
}

}  // namespace

rg_ZhuChuangKouLei::rg_ZhuChuangKouLei() {
  const CObjectPointer& self = self_.Pointer();
  SetSystemMenu(true);
  SetMaximizeBox(true);
  SetMinimizeBox(true);
  SetSizable(true);
  SetCaption(kTitle);
  SetClosesOnEscape(false);
  线程池.taskEvent.Set(&MemberHandler<&Window::OnPoolTaskEvent>, self, 0);
  // This handler is set once and names no object; the two translation objects are each given the
  // window through BindProgressEvent, and both end in OnProgressEvent.
  SetTranslationProgressHandler(&MemberHandler<&Window::OnProgressEvent>);
  单篇翻译对象.BindProgressEvent(self);
  目录遍历.folderEvent.Set(&MemberHandler<&Window::OnFilesFound>, self, 0);
  文件拖放.FileDropEvent.Set(&MemberHandler<&Window::OnDropEvent>, self, 0);
  批量翻译对象.BindProgressEvent(self);
}

rg_ZhuChuangKouLei::~rg_ZhuChuangKouLei() {
  // Events that arrive from now on are dropped; threads still running end
  // before the members they use go.
  self_.Clear();
  目录遍历.SetStopFlag(1);
  threads_.JoinAll();
}

void rg_ZhuChuangKouLei::CreateControls() {
  const CObjectPointer& self = self_.Pointer();
  SetResizedHandler(&MemberHandler<&Window::OnResize>, self);
  SetCloseQueryHandler(&MemberHandler<&Window::OnCloseQuery>, self);
  SetCreatedHandler(&MemberHandler<&Window::OnCreated>, self);
  SetFirstActivationHandler(&MemberHandler<&Window::OnActivated>, self);
  CreateLanguageControls();
  CreateEngineAndModeButtons();
  CreateScheduleGroup();
  CreateSettingsGroup();
  CreateSingleModePanel();
  CreateResultList();
  ApplyMinimumClientSize();
}

void rg_ZhuChuangKouLei::ApplyMinimumClientSize() {
  int32_t width = 0, height = 0;
  auto fit = [&](int32_t right, int32_t bottom) {
    width = std::max(width, right);
    height = std::max(height, bottom);
  };
  // What LayOut leaves in place, the schedule group included: it can be
  // opened at any size.
  for (const CWinControl* c : std::initializer_list<const CWinControl*>{
           &组合框目标语言new, &组合框来源语言new, &标签来源语言, &标签目标语言,
           &Corvane按钮百度翻译, &Corvane按钮有道翻译, &Corvane按钮搜狗翻译, &Corvane按钮转译伪原创,
           &Corvane按钮批量翻译, &Corvane按钮开始翻译, &Corvane按钮计划任务, &Corvane按钮谷歌翻译,
           &Corvane按钮设置, &分组框计划任务})
    fit(c->GetLeft() + c->GetWidth(), c->GetTop() + c->GetHeight());
  // LayOut puts the settings group at the left of the list's top.
  const int32_t top = Corvane超列框.GetTop();
  fit(分组框设置.GetWidth(), top + 分组框设置.GetHeight());
  // The single-mode panel fills the rest: its labels keep at least a pixel
  // beside their buttons, its boxes at least a pixel of height.
  const int32_t l = Corvane超级编辑框待翻译内容.GetLeft();
  const int32_t t = Corvane超级编辑框待翻译内容.GetTop();
  const int32_t button = std::max(Corvane按钮粘贴.GetWidth(), Corvane按钮复制.GetWidth());
  fit(5 * l + 2 * (button + 5 + 1), top + t + l + 1);
  for (const CWinControl* c : std::initializer_list<const CWinControl*>{
           &Corvane按钮粘贴, &Corvane按钮复制, &Corvane标签待翻译内容, &Corvane标签翻译结果})
    fit(0, top + c->GetTop() + c->GetHeight());
  SetMinimumClientSize(width, height);
}

void rg_ZhuChuangKouLei::BindButton(rg_CorvaneAnNiu& button) {
  button.SetClickHandler(&MemberHandler<&Window::OnButtonClickEvent>, self_.Pointer());
  button.SetRightClickHandler(&MemberHandler<&Window::OnButtonRightClick>, self_.Pointer());
}

// Every plain label gets this handler, those of the settings group included; SwapLanguages sorts
// out by sender which ones count.
void rg_ZhuChuangKouLei::BindLabel(rg_BiaoQian& label) {
  label.SetLeftDownHandler(&MemberHandler<&Window::SwapLanguages>, self_.Pointer());
}

void rg_ZhuChuangKouLei::BindCheckBox(rg_CorvaneXuanZhongKuang& box) {
  box.SetChangedHandler(&MemberHandler<&Window::OnCheckBoxChange>, self_.Pointer());
}

// The section labels of the settings group and those above the two text boxes share one click
// handler, which has only the sender to tell them apart.
void rg_ZhuChuangKouLei::BindSectionLabel(rg_CorvaneBiaoQian2& label) {
  label.showDivider = 0;
  label.SetClickHandler(&MemberHandler<&Window::OnTextLabelClick>, self_.Pointer());
}

void rg_ZhuChuangKouLei::CreateLanguageControls() {
  for (rg_ZuHeLieBiaoKuang* list : {&组合框目标语言new, &组合框来源语言new})
    list->SetFontFromText(kFont13);
  组合框目标语言new.Create(this, 101, 671, 136, 189, 24);
  // The list is still empty here. FillLanguageLists adds the entries and makes the real selection.
  组合框目标语言new.SetSelectedIndex(0);
  组合框来源语言new.Create(this, 102, 671, 104, 189, 24);
  组合框来源语言new.SetSelectedIndex(0);
  struct {
    rg_BiaoQian* label;
    int32_t id, top;
    const char16_t* caption;
  } labels[] = {{&标签来源语言, 103, 103, u"来源语言："}, {&标签目标语言, 104, 135, u"目标语言："}};
  for (const auto& l : labels) {
    l.label->SetFontFromText(kFont13);
    l.label->SetCursor(CursorShape::kSizeNS);
    l.label->SetText(l.caption);
    // A label ends at 575 + 99 = 674, three past the left edge of the lists at 671, which is why
    // the lists are raised below.
    l.label->Create(this, l.id, 575, l.top, 99, 24);
    BindLabel(*l.label);
  }
  // The lists were made first and lie over the end of their labels.
  组合框目标语言new.BringToTop();
  组合框来源语言new.BringToTop();
}

void rg_ZhuChuangKouLei::CreateEngineAndModeButtons() {
  const CObjectPointer& self = self_.Pointer();
  struct Placed {
    rg_CorvaneAnNiu* button;
    int32_t id, x, y, w, image;
    const char16_t* caption = nullptr;
  };
  // Gives every button the same height of 56 and binds both click handlers. The caption is set
  // only where one was given: the engine buttons pass none and show just their image.
  auto place = [&](const Placed& p) {
    p.button->Create(this, p.id, p.x, p.y, p.w, 56);
    if (p.caption) p.button->SetCaption(p.caption);
    p.button->SetNormalImageFromResource(p.image);
    BindButton(*p.button);
  };
  auto makeEngine = [&](const Placed& e) {
    StyleEngineButton(*e.button);
    place(e);
  };
  makeEngine({&Corvane按钮百度翻译, 105, 14, 102, 169, 500});
  时钟语言列表.Create(this, 106, 57, 5, 26, 26);
  // Interval 0 keeps the clock idle; ChooseEngine starts it.
  时钟语言列表.SetInterval(0);
  时钟语言列表.SetTickHandler(&MemberHandler<&Window::OnEngineClockTick>, self);
  makeEngine({&Corvane按钮有道翻译, 107, 196, 102, 147, 501});
  // Hidden along with the controls 123, 127 and 128 of the settings group. The button is still
  // created and bound, and the engine methods below go on treating it as one of the four.
  Corvane按钮搜狗翻译.Hide();
  makeEngine({&Corvane按钮搜狗翻译, 108, 554, 19, 165, 502});

  auto makeMode = [&](const Placed& c) {
    StyleModeButton(*c.button);
    place(c);
  };
  makeMode({&Corvane按钮转译伪原创, 109, 876, 104, 155, 503, u"转译伪原创"});
  makeMode({&Corvane按钮批量翻译, 110, 1042, 104, 138, 504, u"批量翻译"});

  auto makeLarge = [&](const Placed& c) {
    c.button->transparentColour = 0xFFFFFF;
    c.button->canvas.SetFontFromText(kFont20);
    place(c);
  };
  Corvane按钮开始翻译.imageTextGap = 10;
  makeLarge({&Corvane按钮开始翻译, 111, 356, 170, 506, 505, kSingleIdleCaption});
  makeLarge({&Corvane按钮计划任务, 112, 876, 170, 305, 506, kOpenScheduleCaption});
  // Makes this the engine chosen at creation; FillLanguageLists also falls back to its table when
  // none of the other three is checked.
  Corvane按钮谷歌翻译.checked = 1;
  makeEngine({&Corvane按钮谷歌翻译, 113, 356, 102, 203, 507});
  makeLarge({&Corvane按钮设置, 114, 14, 170, 329, 508, kOpenSettingsCaption});

  Corvane品牌横幅.Create(this, 115, 0, 0, 1086, 91);
  Corvane品牌横幅.SetHomePage(kProductPageAddress);
}

void rg_ZhuChuangKouLei::CreateScheduleGroup() {
  分组框计划任务.SetFontFromText(kFont13Bold);
  分组框计划任务.SetText(u"计划任务");
  分组框计划任务.Hide();
  分组框计划任务.Create(this, 116, 703, 236, 484, 408);
  Corvane计划任务.Create(&分组框计划任务, 117, 14, 31, 459, 369);
  Corvane计划任务.SetTaskDueHandler(&MemberHandler<&Window::OnScheduledTaskDue>, self_.Pointer());
}

void rg_ZhuChuangKouLei::CreateSettingsGroup() {
  const CObjectPointer& self = self_.Pointer();
  rg_FenZuKuang& group = 分组框设置;
  group.SetFontFromText(kFont13Bold);
  group.SetText(u"设置");
  // Hidden before it is created, so the group stays out of sight until ToggleSettingsGroup shows
  // it.
  group.Hide();
  group.Create(this, 118, 5, 236, 698, 455);
  // In creation order; see the end.
  std::vector<CWinControl*> created;

  struct Edit {
    rg_BianJiKuang* box;
    int32_t id, x, y, w;
    const char16_t* text;
    bool centred, digits, hidden;
  };
  auto makeEdit = [&](const Edit& e) {
    e.box->SetFontFromText(kFont11);
    e.box->SetCentred(e.centred);
    e.box->SetDigitsOnly(e.digits);
    if (e.hidden) e.box->Hide();
    e.box->SetText(e.text);
    e.box->Create(&group, e.id, e.x, e.y, e.w, 30);
    created.push_back(e.box);
  };
  struct Label {
    rg_BiaoQian* label;
    int32_t id, x, y, w;
    const char16_t* caption;
    bool hidden;
  };
  auto makeLabel = [&](const Label& l) {
    l.label->SetFontFromText(kFont11);
    if (l.hidden) l.label->Hide();
    l.label->SetText(l.caption);
    l.label->Create(&group, l.id, l.x, l.y, l.w, 30);
    created.push_back(l.label);
    BindLabel(*l.label);
  };
  struct Section {
    rg_CorvaneBiaoQian2* label;
    int32_t id, x, y, h;
    const char16_t* caption;
  };
  auto makeSection = [&](const Section& s) {
    s.label->accentColour = 0xC06000;
    s.label->canvas.SetFontFromText(kFont13);
    s.label->Create(&group, s.id, s.x, s.y, 668, s.h);
    created.push_back(s.label);
    s.label->SetCaption(s.caption);
    BindSectionLabel(*s.label);
  };
  struct Check {
    rg_CorvaneXuanZhongKuang* box;
    int32_t id, x, y, w;
    const char16_t* caption;
    int32_t checked;
  };
  auto makeCheck = [&](const Check& c) {
    c.box->button.canvas.SetFontFromText(kFont11);
    // The state is stored before the handler is bound at the end, so setting the initial value
    // cannot reach OnCheckBoxChange.
    c.box->button.checked = c.checked;
    c.box->Create(&group, c.id, c.x, c.y, c.w, 30);
    created.push_back(c.box);
    c.box->SetCaption(c.caption);
    BindCheckBox(*c.box);
  };
  auto makePush = [&](rg_AnNiu& b, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    b.SetFontFromText(kFont11);
    b.SetText(u"..");
    b.Create(&group, id, x, y, w, h);
    created.push_back(&b);
    b.SetClickHandler(&MemberHandler<&Window::OnSettingsButtonClick>, self);
  };
  auto makeEncodings = [&](rg_ZuHeLieBiaoKuang& list, int32_t id, int32_t y) {
    list.SetFontFromText(kFont13);
    list.Create(&group, id, 485, y, 197, 30);
    created.push_back(&list);
    // The position of an entry is its meaning: EncodingNameOfIndex turns the index into the
    // charset name, so index 3, shown as Unicode, stands for UTF-16. Reordering or inserting here
    // needs the same change there.
    Fill(list, {u"自动识别", u"ANSI", u"UTF-8", u"Unicode", u"Unicode BE"});
  };

  // The sequence of the calls from here on is also the stacking order. A control that must lie
  // over another has to be created before it, whatever its place on the screen.
  makeEdit({&编辑框间隔秒, 119, 294, 218, 69, u"0", true, true, false});
  makeEdit({&编辑框文件过滤, 120, 101, 253, 262, u"*.htm|*.txt", true, false, false});
  // Spans 430 to 476 and so covers the last 16 units of check box 144, which runs from 278 to 446.
  makePush(按钮保留关键词, 121, 430, 414, 46, 30);
  makeEdit({&编辑框有道应用ID, 122, 178, 103, 248, u"", false, false, false});
  makeEdit({&编辑框搜狗PID, 123, 222, 1, 248, u"", false, false, true});
  makeSection({&Corvane标签批量翻译, 124, 14, 148, 30, u"批量翻译"});
  makeSection({&Corvane标签API接口, 125, 16, 30, 32, u"API接口"});
  makeSection({&Corvane标签更多设置, 126, 14, 382, 26, u"更多设置"});
  makeLabel({&标签搜狗, 127, 70, 1, 168, u"搜狗PID、Key：", true});
  makeEdit({&编辑框搜狗Key, 128, 480, 1, 248, u"", false, false, true});
  makeEdit({&编辑框百度密钥, 129, 436, 63, 248, u"", false, false, false});
  makeEdit({&编辑框百度AppID, 130, 178, 63, 248, u"", false, false, false});
  makeLabel({&标签百度, 131, 26, 63, 168, u"百度AppID、密钥：", false});
  makeLabel({&标签有道, 132, 26, 103, 168, u"有道应用ID、密钥：", false});
  makeEdit({&编辑框有道密钥, 133, 436, 103, 248, u"", false, false, false});
  makeEdit({&编辑框线程数, 134, 101, 218, 70, u"1", true, true, false});
  makeLabel({&标签间隔秒, 135, 229, 218, 74, u"间隔秒：", false});
  makeLabel({&标签线程数, 136, 23, 218, 80, u"线程数量：", false});
  makeLabel({&标签文件过滤, 137, 23, 253, 83, u"文件过滤：", false});
  makeEncodings(组合框文件编码, 138, 218);
  makeCheck({&选择框翻译文件名, 139, 23, 179, 168, u"翻译文件名", 1});
  makeCheck({&选择框删除原文件, 140, 192, 179, 168, u"删除原文件", 0});
  makeCheck({&选择框遍历子目录, 141, 542, 179, 141, u"遍历子目录", 0});
  makeCheck({&选择框始终滚动到末尾, 142, 542, 414, 145, u"滚动到末尾", 1});
  makeCheck({&选择框禁止HTML字符转义, 143, 22, 414, 231, u"禁止HTML字符转义", 0});
  makeCheck({&选择框保留关键词, 144, 278, 414, 168, u"保留关键词", 0});
  makeSection({&Corvane标签计划任务, 145, 14, 301, 31, u"计划任务"});
  // Lies from 642 to 680 inside edit box 148, which spans 175 to 682. Created after the box, it
  // would end up beneath it.
  makePush(按钮默认文件夹路径, 146, 642, 336, 38, 26);
  makeCheck({&选择框新位置保存, 147, 362, 179, 168, u"新位置保存", 1});
  makeEdit({&编辑框默认文件夹路径, 148, 175, 334, 507, u"", false, false, false});
  makeLabel({&标签默认文件夹路径, 149, 22, 334, 160, u"默认文件夹路径：", false});
  makeLabel({&标签输入编码, 150, 402, 218, 83, u"输入编码：", false});
  makeEncodings(组合框文件输出编码, 151, 253);
  makeLabel({&标签输出编码, 152, 402, 253, 83, u"输出编码：", false});
  // Where controls overlap, the earlier one lies on top (the ".." buttons
  // over the end of their edit box and check box, an edit box over the end
  // of its label): raise them from the last to the first.
  for (auto it = created.rbegin(); it != created.rend(); ++it) (*it)->BringToTop();
}

void rg_ZhuChuangKouLei::CreateSingleModePanel() {
  rg_ZuJianBuJuQi& panel = 布局器单篇翻译;
  panel.Create(this, 153, 0, 262, 1229, 552);
  auto makeSmall = [&](rg_CorvaneAnNiu& b, int32_t id, int32_t x, const char16_t* caption,
                       int32_t image) {
    b.transparentColour = 0xFFFFFF;
    b.canvas.SetFontFromText(kFont11);
    // Positions are relative to the panel, not the window, so moving the panel in LayOut carries
    // its children along.
    b.Create(&panel, id, x, 3, 103, 29);
    b.SetCaption(caption);
    b.SetNormalImageFromResource(image);
    BindButton(b);
  };
  makeSmall(Corvane按钮粘贴, 154, 479, u"粘贴", 509);
  makeSmall(Corvane按钮复制, 155, 1096, u"复制", 510);
  for (auto [box, id, x] : {std::tuple{&Corvane超级编辑框待翻译内容, 156, 15},
                            std::tuple{&Corvane超级编辑框翻译结果, 157, 639}}) {
    box->SetFontFromText(kFont11);
    box->Create(&panel, id, x, 45, 568, 503);
  }
  for (auto [label, id, x, caption] : {std::tuple{&Corvane标签待翻译内容, 158, 15, u"待翻译内容"},
                                       std::tuple{&Corvane标签翻译结果, 159, 639, u"翻译结果"}}) {
    label->accentColour = 0x008000;
    label->canvas.SetFontFromText(kFont13);
    label->canvas.SetCursor(CursorShape::kHand);
    label->SetCursor(CursorShape::kHand);
    // At this width the labels run beneath the paste and copy buttons: the left one spans 15 to
    // 583, its button 479 to 582. LayOut later shortens each label to end before its button.
    label->Create(&panel, id, x, 9, 568, 37);
    label->SetCaption(caption);
    BindSectionLabel(*label);
  }
}

void rg_ZhuChuangKouLei::CreateResultList() {
  const CObjectPointer& self = self_.Pointer();
  rg_CorvaneChaoLieKuang& list = Corvane超列框;
  // Has to keep pointing at the column 翻译进度 that OnFirstActivate adds; change the column order in
  // both places.
  list.progressColumn = 1;
  list.clearSelectionOnEmptyClick = 1;
  // The top of 236 given here is the value LayOut reads back and uses for the list, the
  // single-mode panel and the settings group. The panel's own top of 262 lasts only until the
  // first layout.
  list.Create(this, 160, 5, 236, 1177, 577);
  list.SetMultiSelect(0);
  list.SetHeaderColumnClickedHandler(&MemberHandler<&Window::OnListHeaderClick>, self);
  list.SetRowRightClickedHandler(&MemberHandler<&Window::OnListRowRightClick>, self);
  list.SetCellDoubleClickedHandler(&MemberHandler<&Window::OnListDoubleClick>, self);
}

// --- forwarding handlers ---

int32_t rg_ZhuChuangKouLei::OnPoolTaskEvent(intptr_t a, intptr_t b) { return OnPoolTask(a, b); }

void rg_ZhuChuangKouLei::OnProgressEvent(int32_t percent, const CWString& batch,
                                         const CWString& sourceName, const CWString& targetName,
                                         int32_t row) {
  OnTranslateProgress(percent, batch, sourceName, targetName, row);
}

void rg_ZhuChuangKouLei::OnFilesFound(const rg_WenBenShuZuLei& files, const CWString& folder) {
  QueueFiles(files, folder);
}

void rg_ZhuChuangKouLei::OnDropEvent(int32_t count, int32_t index, const CWString& path) {
  OnFilesDropped(count, index, path);
}

int32_t rg_ZhuChuangKouLei::OnTextLabelClick(CBaseObject* sender) { return PreviewAsHtml(sender); }

int32_t rg_ZhuChuangKouLei::OnListHeaderClick(int32_t column) { return SortListByColumn(column); }

int32_t rg_ZhuChuangKouLei::OnListDoubleClick(int32_t row, int32_t column) {
  return OpenRowFile(row, column);
}

int32_t rg_ZhuChuangKouLei::OnScheduledTaskDue() { return RunScheduledTask(); }

int32_t rg_ZhuChuangKouLei::OnCheckBoxChange(CBaseObject* sender) {
  return EnableKeywordButton(sender);
}

int32_t rg_ZhuChuangKouLei::OnSettingsButtonClick(CBaseObject* sender) {
  return OnSettingsButton(sender);
}

// --- created, activation, resize, layout ---

int32_t rg_ZhuChuangKouLei::OnCreated() {
  // Mode 0 loads; OnCloseQuery passes 1 to save.
  LoadOrSaveSettings(0);
  return 0;
}

int32_t rg_ZhuChuangKouLei::OnActivated() {
  OnFirstActivate();
  return 0;
}

int32_t rg_ZhuChuangKouLei::OnResize() {
  LayOut();
  return 0;
}

// Fits the banner, the list and the panel to the client area and shows either the list or the
// panel, depending on the batch button. It runs on resize, on first activation and after each
// batch toggle. The schedule group is not touched and keeps the place it was created at.
void rg_ZhuChuangKouLei::LayOut() {
  const int32_t w = IsCreated() ? GetClientWidth() : 0;
  const int32_t h = IsCreated() ? GetClientHeight() : 0;
  Corvane品牌横幅.SetSize(w, Corvane品牌横幅.GetHeight());
  const int32_t top = Corvane超列框.GetTop();
  Corvane超列框.Move(0, top, w, h - top);
  布局器单篇翻译.Move(0, top, w, h - top);
  分组框设置.SetPosition(0, top);
  const bool batch = Corvane按钮批量翻译.checked != 0;
  Corvane超列框.SetVisible(batch);
  布局器单篇翻译.SetVisible(!batch);
  // The children of the hidden panel are left as they are. Switching back to single mode calls
  // LayOut again, which brings them up to the current size.
  if (batch) return;

  rg_CorvaneChaoJiBianJiKuang& source = Corvane超级编辑框待翻译内容;
  rg_CorvaneChaoJiBianJiKuang& result = Corvane超级编辑框翻译结果;
  const int32_t pw = 布局器单篇翻译.GetClientWidth();
  const int32_t ph = 布局器单篇翻译.GetClientHeight();
  const int32_t l = source.GetLeft();
  const int32_t t = source.GetTop();
  // Splits the width into two equal boxes with a margin of l at each side and 3 * l between them,
  // hence the 5 * l. With pw 1229 and l 15, s is (1229 - 75) / 2 = 577: the source box spans 15 to
  // 592, the result box 637 to 1214, and 15 remain at the right.
  const int32_t s = (pw - 5 * l) / 2;
  source.SetSize(s, ph - t - l);
  Corvane按钮粘贴.SetPosition(l + s - Corvane按钮粘贴.GetWidth(), Corvane按钮粘贴.GetTop());
  result.SetPosition(4 * l + s, result.GetTop());
  // Reads the left edge of the result box, so it must come after the box was moved. With s 577 and
  // a button 103 wide, the label gets 577 - 103 - 5 = 469.
  Corvane标签翻译结果.Move(result.GetLeft(), Corvane标签翻译结果.GetTop(),
                           s - Corvane按钮复制.GetWidth() - 5, Corvane标签翻译结果.GetHeight());
  Corvane标签待翻译内容.SetSize(s - Corvane按钮粘贴.GetWidth() - 5,
                                Corvane标签待翻译内容.GetHeight());
  // Takes its height from the source box, which was sized above; the copy button is then aligned
  // to the finished right edge, here 637 + 577 - 103 = 1111.
  result.SetSize(s, source.GetHeight());
  Corvane按钮复制.SetPosition(result.GetLeft() + result.GetWidth() - Corvane按钮复制.GetWidth(),
                              Corvane按钮复制.GetTop());
}

// Meant to run once: the columns and images are added without a check, so a second run would add
// them again.
void rg_ZhuChuangKouLei::OnFirstActivate() {
  LayOut();
  rg_CorvaneChaoLieKuang& list = Corvane超列框;
  // Redrawing stays off while the columns and images go in; the single Refresh after it is
  // switched on again shows the result.
  list.autoRedraw = 0;
  for (int32_t id : {511, 512, 513}) list.AddHeaderImageFromResource(id);
  list.AddColumn(u"文章标题", 450, 0);
  list.AddColumn(u"翻译进度", 450, 1);
  list.AddColumn(u"新文章标题", 820, 2);
  for (int32_t id : {514, 515, 516}) list.AddRowImageFromResource(id);
  list.autoRedraw = 1;
  list.Refresh(0);
  // The drop target is tied to the list's own handle, not to that of the main window.
  文件拖放.RegisterWindow(list.GetSystemHandle());
  // Text that is already in the box is kept; only an empty box gets the about text.
  if (Corvane超级编辑框待翻译内容.GetText().IsEmpty())
    Corvane超级编辑框待翻译内容.SetText(g_AboutText);
}

// --- dispatcher ---

int32_t rg_ZhuChuangKouLei::OnButtonClickEvent(CBaseObject* sender) {
  return OnButtonClick(sender);
}

// Compares the sender's address with the buttons, the four engines first. A bound button without a
// branch, such as Corvane按钮转译伪原创, changes nothing here and also returns 0.
int32_t rg_ZhuChuangKouLei::OnButtonClick(CBaseObject* sender) {
  for (rg_CorvaneAnNiu* engine :
       {&Corvane按钮搜狗翻译, &Corvane按钮百度翻译, &Corvane按钮有道翻译, &Corvane按钮谷歌翻译}) {
    if (sender == engine) {
      ChooseEngine(*engine);
      return 0;
    }
  }
  if (sender == &Corvane按钮设置) {
    ToggleSettingsGroup();
  } else if (sender == &Corvane按钮计划任务) {
    ToggleScheduleGroup();
  } else if (sender == &Corvane按钮开始翻译) {
    // The empty arrays and folder mark a start by hand, with no files supplied by the caller.
    StartOrStop(0, rg_WenBenShuZuLei(), rg_WenBenShuZuLei(), CWString());
  } else if (sender == &Corvane按钮批量翻译) {
    ApplyBatchToggle();
  } else if (sender == &Corvane按钮粘贴) {
    Corvane超级编辑框待翻译内容.SetText(GetClipboardText());
  } else if (sender == &Corvane按钮复制) {
    SetClipboardText(Corvane超级编辑框翻译结果.GetText());
  }
  return 0;
}

// Makes the four engine buttons exclusive: exactly the given one ends up checked, even if it was
// clicked while already chosen.
void rg_ZhuChuangKouLei::ChooseEngine(rg_CorvaneAnNiu& engine) {
  for (rg_CorvaneAnNiu* b :
       {&Corvane按钮搜狗翻译, &Corvane按钮百度翻译, &Corvane按钮有道翻译, &Corvane按钮谷歌翻译}) {
    b->checked = b == &engine ? 1 : 0;
    b->Repaint();
  }
  // Setting 0 first restarts the clock, so several quick clicks lead to one rebuild after the last
  // of them instead of one for each click.
  时钟语言列表.SetInterval(0);
  时钟语言列表.SetInterval(kEngineRebuildDelay);
}

// The button's caption is the open or closed state; there is no separate flag. Changing the
// caption elsewhere would make the next click take the wrong branch.
void rg_ZhuChuangKouLei::ToggleSettingsGroup() {
  if (Corvane按钮设置.GetCaption() == CWString(kOpenSettingsCaption)) {
    // The group shares its area with the list and the panel, so it has to be raised to be seen
    // over them.
    分组框设置.BringToTop();
    分组框设置.Show();
    Corvane按钮设置.SetCaption(kCloseSettingsCaption);
  } else {
    分组框设置.Hide();
    Corvane按钮设置.SetCaption(kOpenSettingsCaption);
    // Only closing the group hands the settings over; opening it does not.
    ApplySettings(0);
  }
}

// Works like ToggleSettingsGroup, with the caption as the state, but closing applies nothing.
void rg_ZhuChuangKouLei::ToggleScheduleGroup() {
  if (Corvane按钮计划任务.GetCaption() == CWString(kOpenScheduleCaption)) {
    分组框计划任务.BringToTop();
    分组框计划任务.Show();
    Corvane按钮计划任务.SetCaption(kCloseScheduleCaption);
  } else {
    分组框计划任务.Hide();
    Corvane按钮计划任务.SetCaption(kOpenScheduleCaption);
  }
}

void rg_ZhuChuangKouLei::ApplyBatchToggle() {
  // The global and the button's caption change together. IsBusy compares them, so updating just
  // one would make an idle window look busy.
  g_IdleStartCaption = Corvane按钮批量翻译.checked ? kBatchIdleCaption : kSingleIdleCaption;
  Corvane按钮开始翻译.SetCaption(g_IdleStartCaption);
  LayOut();
}

int32_t rg_ZhuChuangKouLei::OnEngineClockTick(CBaseObject* sender) {
  if (sender != &时钟语言列表) return 0;
  // Stops the clock before the rebuild, which makes it fire once for each engine choice.
  时钟语言列表.SetInterval(0);
  FillLanguageLists();
  return 0;
}

// Rebuilds both lists from the table of the checked engine and keeps the chosen languages by name,
// since the same language can have another index in another table. The source list has one entry
// more than the target list, the automatic one added first.
void rg_ZhuChuangKouLei::FillLanguageLists() {
  rg_ZuHeLieBiaoKuang& source = 组合框来源语言new;
  rg_ZuHeLieBiaoKuang& target = 组合框目标语言new;
  // Both names have to be read before ResetContent, which drops the selections. Without a
  // selection the default names are looked for instead.
  const CWString sourceName =
      source.GetSelectedIndex() < 0 ? CWString(kDefaultSourceName) : source.GetSelectedText();
  const CWString targetName =
      target.GetSelectedIndex() < 0 ? CWString(kDefaultTargetName) : target.GetSelectedText();
  const rg_WenBenDaoWenBenHaXiBiao* table = &g_GoogleLanguageCodes;
  if (Corvane按钮搜狗翻译.checked)
    table = &g_SogouLanguageCodes;
  else if (Corvane按钮百度翻译.checked)
    table = &g_BaiduLanguageCodes;
  else if (Corvane按钮有道翻译.checked)
    table = &g_YoudaoLanguageCodes;
  const rg_WenBenDaoWenBenHaXiBiao names = *table;

  source.ResetContent();
  source.AddItem(kAutoLanguage, 0);
  source.SetSelectedIndex(-1);
  target.ResetContent();
  int32_t sourceIndex = -1, targetIndex = -1;
  // AddItem returns the index of the new entry, which is remembered when the name matches. The two
  // lists need separate indices because of the extra source entry.
  for (const auto& entry : names) {
    const int32_t s = source.AddItem(entry.first, 0);
    const int32_t t = target.AddItem(entry.first, 0);
    if (entry.first == sourceName) sourceIndex = s;
    if (entry.first == targetName) targetIndex = t;
  }
  // A name the new table lacks leaves -1 and falls back to index 0: the automatic entry in the
  // source list, the first language in the target list. An earlier automatic choice comes back the
  // same way when the table has no such name.
  source.SetSelectedIndex(sourceIndex < 0 ? 0 : sourceIndex);
  target.SetSelectedIndex(targetIndex < 0 ? 0 : targetIndex);
}

int32_t rg_ZhuChuangKouLei::SwapLanguages(CBaseObject* sender) {
  // Labels of the settings group arrive here too and must not swap anything.
  if (sender != &标签来源语言 && sender != &标签目标语言) return 0;
  const int32_t s = 组合框来源语言new.GetSelectedIndex();
  const int32_t t = 组合框目标语言new.GetSelectedIndex();
  // The shift by one makes up for the automatic entry at the head of the source list. Source 3 and
  // target 5 become source 6 and target 2. An automatic source, index 0, gives target -1, no
  // selection; swapping again turns that -1 back into source 0.
  组合框来源语言new.SetSelectedIndex(t + 1);
  组合框目标语言new.SetSelectedIndex(s - 1);
  return 0;
}

// --- closing and threads ---

bool rg_ZhuChuangKouLei::IsBusy() const {
  return Corvane按钮开始翻译.GetCaption() != g_IdleStartCaption || RunIsStarting() ||
         threads_.Running() > 0;
}

int32_t rg_ZhuChuangKouLei::OnCloseQuery() {
  // Saving comes first because the busy branch ends the process, and nothing after that would run.
  LoadOrSaveSettings(1);
  // Workers may be inside a translation: the window must not go under them.
  // Every file is written to a temporary name and renamed, so ending now
  // loses nothing that was already written.
  if (IsBusy()) {
    EndProcessNow();
    return 1;  // reached only where the end was replaced: keep the window
  }
  return 0;
}

bool rg_ZhuChuangKouLei::StartTrackedThread(std::function<void()> body) {
  return threads_.Start(std::move(body));
}
