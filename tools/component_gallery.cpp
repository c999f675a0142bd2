// Renders a window that holds each window component into a PNG file:
//   component_gallery [output.png]
// It needs no display: without one it uses the offscreen platform.

#include <algorithm>

#include "components/button.h"
#include "components/check_box.h"
#include "components/font_description.h"
#include "components/scroll_bar.h"
#include "components/section_label.h"
#include "components/tree_box.h"
#include "components/super_list.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/application.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/win_form.h"
#include "tools/gallery_main.h"

namespace {

// Builds the window, renders it and writes the file; the windows are gone
// when it returns.
bool RenderGallery(const char* out) {
  CWinForm form;
  CreateGalleryForm(form, u"组件一览", 1020, 960);

  // Buttons: plain, with an icon, a checked toggle, under the pointer,
  // disabled, and with a caption of two lines.
  rg_CorvaneAnNiu plain, icon, toggle, hover, disabled, twoLines;
  plain.Create(&form, 1, 16, 16, 150, 44);
  plain.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  plain.SetCaption(u"开始翻译");

  icon.Create(&form, 2, 182, 16, 150, 44);
  icon.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  icon.transparentColour = 0xFFFFFF;
  icon.SetNormalImageFromResource(522);
  icon.SetCaption(u"确定");

  toggle.Create(&form, 3, 348, 16, 150, 44);
  toggle.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  toggle.toggleMode = 1;
  toggle.checked = 1;
  toggle.SetNormalImageFromResource(548);
  toggle.SetCaption(u"已按下");

  hover.Create(&form, 4, 16, 76, 150, 44);
  hover.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  hover.state = rg_CorvaneAnNiu::kHover;
  hover.SetCaption(u"鼠标悬停");

  disabled.Create(&form, 5, 182, 76, 150, 44);
  disabled.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  disabled.state = rg_CorvaneAnNiu::kDisabled;
  disabled.SetNormalImageFromResource(523);
  disabled.SetCaption(u"已禁用");

  twoLines.Create(&form, 6, 348, 76, 150, 60);
  twoLines.canvas.SetFontFromText(u", 10, 0, 0, 0, 0, 0");
  twoLines.SetCaption(u"两行\r\n标题 Caption");

  // Check boxes, unchecked and checked, one of them disabled.
  rg_CorvaneXuanZhongKuang off, on, offDisabled;
  off.Create(&form, 10, 16, 156, 189, 36);
  off.button.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  off.SetCaption(u"遍历子目录");
  on.Create(&form, 11, 216, 156, 189, 36);
  on.button.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  on.SetCaption(u"滚动到末尾");
  on.SetChecked(1);
  offDisabled.Create(&form, 12, 416, 156, 189, 36);
  offDisabled.button.canvas.SetFontFromText(u", 11, 0, 0, 0, 0, 0");
  offDisabled.button.state = rg_CorvaneAnNiu::kDisabled;
  offDisabled.SetCaption(u"开机运行");

  // Section labels, with and without the guide line.
  rg_CorvaneBiaoQian2 section, guided;
  section.Create(&form, 20, 16, 212, 330, 60);
  section.canvas.SetFontFromText(u", 14, 1, 0, 0, 0, 0");
  section.SetCaption(u"翻译设置");
  guided.Create(&form, 21, 364, 212, 330, 200);
  guided.canvas.SetFontFromText(u", 14, 1, 0, 0, 0, 0");
  guided.accentColour = 0x3C8C2E;
  guided.showDivider = 1;
  guided.SetCaption(u"计划任务");

  // A font description handed to the window layer as its text.
  rg_CorvaneZiTiLei font;
  font.FromText(u", 12, 真, true, 0, 0, 0");
  rg_BiaoQian fontLabel;
  fontLabel.Create(&form, 30, 16, 290, 330, 120);
  fontLabel.SetFontFromText(font.ToText());
  fontLabel.SetWordWrap(true);
  fontLabel.SetText(CWString(u"字体描述：\"") + font.ToText() + u"\"");

  // The numbered pictures 500-549, each fitted into a 40 x 40 cell.
  rg_HuaBan pictures;
  pictures.Create(&form, 40, 16, 420, 688, 128);
  pictures.SetBackgroundColour(0xFFFFFF);
  pictures.Clear();
  for (int id = 500; id <= 549; ++id) {
    rg_WeiTuDuiXiangLei pic = CAppInstance::LoadPictureResource(id);
    if (pic.IsEmpty()) continue;
    const int cell = id - 500, cx = (cell % 17) * 40, cy = (cell / 17) * 42;
    double scale = std::min(1.0, 38.0 / std::max(pic.GetWidth(), pic.GetHeight()));
    int w = static_cast<int>(pic.GetWidth() * scale), h = static_cast<int>(pic.GetHeight() * scale);
    pictures.DrawPicture(pic, cx + (40 - w) / 2, cy + (40 - h) / 2, w, h);
  }

  // Scroll bars: a horizontal one with its end button held, and a vertical
  // one with a long range whose thumb is being dragged.
  rg_CorvaneGunDongTiao across, down;
  across.Create(&form, 50, 16, 560, 688, 17);
  across.position = 40;
  across.Update(rg_CorvaneGunDongTiao::kEndButton, 1);
  down.Create(&form, 51, 728, 16, 17, 532);
  down.orientation = 1;
  down.UpdateMetrics();
  down.maximum = 1000;
  down.position = 300;
  down.Update(rg_CorvaneGunDongTiao::kThumb, 1);

  // A tree box with the default icons, check boxes, a bold and a selected
  // item, and more rows and a wider name than fit, so both bars show.
  rg_CorvaneShuXingKuang tree;
  tree.Create(&form, 41, 764, 16, 240, 300);
  tree.LoadDefaultIcons();
  tree.showCheckBoxes = 1;
  tree.autoRedraw = 0;
  tree.AppendItem(u"桌面", 11, 0, 0, 0);
  tree.AppendItem(u"我的文档（原文与译文）", 7, 0, 1, 0);
  tree.AppendItem(u"我的电脑", 6, 0, 2, 0);
  tree.AppendItem(u"系统 (C:)", 9, 0, 2, 1);
  for (const char16_t* name : {u"home", u"usr", u"var", u"opt", u"srv", u"tmp", u"etc"})
    tree.AppendItem(name, 5, 0, 0, 2);
  tree.AppendItem(u"数据 (D:)", 10, 0, 0, 1);
  tree.AppendItem(u"文章", 5, 0, 0, 2);
  tree.AppendItem(u"系统夹", 8, 0, 0, 0);
  tree.AppendItem(u"收藏夹", 2, 0, 2, 0);
  tree.AppendItem(u"翻译结果", 3, 0, 0, 1);
  tree.SetItemCheckState(4, 1, false, nullptr, true);
  tree.SetItemCheckState(5, 2, false, nullptr, true);
  tree.selectedItem = 6;
  tree.autoRedraw = 1;
  tree.Repaint(-1);

  // The result list filled as a batch run fills it: images, check boxes,
  // a selected row, progress bars, a coloured cell and a cut title.
  rg_CorvaneChaoLieKuang results;
  results.Create(&form, 60, 16, 600, 688, 344);
  results.autoRedraw = 0;
  results.progressColumn = 1;
  results.rowCheckBoxes = 1;
  results.headerCheckBox = 1;
  results.checkMode = 3;
  for (int id : {500, 501, 502}) results.AddHeaderImageFromResource(id);
  results.AddColumn(u"标题", 300, 0);
  results.AddColumn(u"进度", 120, 1);
  results.AddColumn(u"新标题", 300, 2);
  for (int id : {510, 511, 512}) results.AddRowImageFromResource(id);
  results.autoRedraw = 1;
  results.Refresh(0);
  const char16_t* titles[] = {
      u"..",        u"第一章 开始.html", u"第二章 一个很长很长很长很长很长的标题.html",
      u"notes.txt", u"第三章.htm",       u"附录 A.html",
      u"readme.txt"};
  const char16_t* progress[] = {u"", u"100", u"45%", u"0", u"80", u"12", u"完成"};
  for (int i = 0; i < 7; ++i) {
    results.InsertRow(-1, titles[i], i % 3, i);
    results.SetCellText(i, 1, progress[i]);
    if (i > 0) results.SetCellText(i, 2, CWString(u"Chapter ") + CWString::FromInt(i));
    results.SetRowCheckState(i, static_cast<uint8_t>(i % 4), 0);
  }
  results.SetCellColours(3, 2, 0x0000C0, 0xD0F0FF);
  results.SetRowBold(1, 1);
  results.SortRows(0, 0);
  results.OnListCanvasButtonDown(&results.rowCanvas, 0, 200, results.RowPitch() * 2 + 5, 0);

  PumpGalleryEvents();
  return SaveWindowImage(form, CWString::FromUtf8(out));
}

}  // namespace

int main(int argc, char** argv) {
  return RunGallery(argc, argv, "component_gallery.png", RenderGallery);
}
