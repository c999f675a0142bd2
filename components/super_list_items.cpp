// The super list box's columns, rows, cells, selection and image lists.
#include <algorithm>
#include <utility>

#include "base/background_release.h"
#include "components/list_row_record.h"
#include "components/super_list.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_thread.h"

// ---------------------------------------------------------------------------
// Columns

int32_t rg_CorvaneChaoLieKuang::AddColumn(const CWString& title, int32_t width,
                                          int32_t headerImage) {
  int32_t index;
  {
    LockGuard guard(*this);
    if (rows_.GetCount() > 0) return -1;
    rg_CorvaneChaoLieKuangBiaoTouLie column;
    column.title = title;
    column.width = width;
    column.headerImage = headerImage;
    index = columns_.GetCount();
    columns_.Add(std::move(column));
  }
  if (autoRedraw) Refresh(0);
  return index;
}

CWString rg_CorvaneChaoLieKuang::GetColumnTitle(int32_t column) const {
  LockGuard guard(*this);
  return ColumnInRange(column) ? columns_[column].title : CWString();
}

int32_t rg_CorvaneChaoLieKuang::SetColumnTitle(int32_t column, const CWString& title) {
  {
    LockGuard guard(*this);
    if (!ColumnInRange(column)) return 0;
    columns_[column].title = title;
  }
  if (autoRedraw) Refresh(1);
  return 1;
}

int32_t rg_CorvaneChaoLieKuang::GetColumnCount() const {
  LockGuard guard(*this);
  return columns_.GetCount();
}

rg_CorvaneChaoLieKuangBiaoTouLie rg_CorvaneChaoLieKuang::GetColumn(int32_t column) const {
  LockGuard guard(*this);
  return ColumnInRange(column) ? columns_[column] : rg_CorvaneChaoLieKuangBiaoTouLie();
}

int32_t rg_CorvaneChaoLieKuang::SetColumnWidth(int32_t column, int32_t width) {
  {
    LockGuard guard(*this);
    if (!ColumnInRange(column)) return 0;
    columns_[column].width = std::max(width, 1);
  }
  if (autoRedraw) Refresh(0);
  return 1;
}

// ---------------------------------------------------------------------------
// Rows

int32_t rg_CorvaneChaoLieKuang::InsertRow(int32_t index, const CWString& text, int32_t image,
                                          int32_t userValue, const rg_WenBenShuZuLei& texts) {
  int32_t at, firstVisible;
  {
    LockGuard guard(*this);
    CByteBuffer record = MakeListRow(text, image, userValue, texts, columns_.GetCount());
    if (index < 0 || index >= rows_.GetCount()) {
      at = rows_.GetCount();
      rows_.Add(std::move(record));
    } else {
      at = index;
      rows_.Insert(index, std::move(record));
    }
    IndexAppendedRow(at);
    firstVisible = firstVisibleRow_;
  }
  if (autoRedraw) {
    if (at >= firstVisible) {
      RepaintRows(at, -1, 1);
    } else {
      RepaintRows();
    }
  }
  return at;
}

void rg_CorvaneChaoLieKuang::ClearRows() {
  {
    LockGuard guard(*this);
    ClearFreeingInBackground(rows_.Items());
    ClearRowIndex();
  }
  if (autoRedraw) RepaintRows();
}

int32_t rg_CorvaneChaoLieKuang::RemoveFirstRow() {
  int32_t firstVisible;
  {
    LockGuard guard(*this);
    if (rows_.IsEmpty()) return 0;
    rows_.RemoveAt(0);
    InvalidateRowIndex();
    firstVisible = firstVisibleRow_;
  }
  if (autoRedraw) {
    if (firstVisible <= 0) {
      RepaintRows(0, -1, 1);
    } else {
      RepaintRows();
    }
  }
  return 1;
}

int32_t rg_CorvaneChaoLieKuang::GetRowCount() const {
  LockGuard guard(*this);
  return rows_.GetCount();
}

int32_t rg_CorvaneChaoLieKuang::SetRowImage(int32_t row, int32_t image) {
  {
    LockGuard guard(*this);
    if (!RowInRange(row)) return 0;
    WriteRowInt(rows_[row], kRowImage, image);
  }
  if (autoRedraw) RepaintCell0(row);
  return 1;
}

int32_t rg_CorvaneChaoLieKuang::GetRowImage(int32_t row) const {
  LockGuard guard(*this);
  return RowInRange(row) ? ReadRowInt(rows_[row], kRowImage) : -1;
}

int32_t rg_CorvaneChaoLieKuang::GetRowUserValue(int32_t row) const {
  LockGuard guard(*this);
  return RowInRange(row) ? ReadRowInt(rows_[row], kRowUserValue) : 0;
}

int32_t rg_CorvaneChaoLieKuang::SetRowCheckState(int32_t row, uint8_t state,
                                                 int32_t withoutRepaint) {
  {
    LockGuard guard(*this);
    if (!RowInRange(row)) return 0;
    CByteBuffer& record = rows_[row];
    if (state == 255) state = ToggledCheckState(ReadRowByte(record, kRowCheckState), checkMode);
    WriteRowByte(record, kRowCheckState, state);
  }
  if (autoRedraw && !withoutRepaint) RepaintCell0(row);
  return 1;
}

uint8_t rg_CorvaneChaoLieKuang::GetRowCheckState(int32_t row) const {
  LockGuard guard(*this);
  return RowInRange(row) ? ReadRowByte(rows_[row], kRowCheckState) : 0;
}

int32_t rg_CorvaneChaoLieKuang::SetRowBold(int32_t row, uint8_t bold) {
  {
    LockGuard guard(*this);
    if (!RowInRange(row)) return 0;
    WriteRowByte(rows_[row], kRowBold, bold);
  }
  if (autoRedraw) RepaintCell0(row);
  return 1;
}

int32_t rg_CorvaneChaoLieKuang::SetRowSelectedImage(int32_t row, int32_t image) {
  {
    LockGuard guard(*this);
    if (!RowInRange(row)) return 0;
    WriteRowInt(rows_[row], kRowSelectedImage, image);
  }
  if (autoRedraw) RepaintCell0(row);
  return 1;
}

int32_t rg_CorvaneChaoLieKuang::SetCellColours(int32_t row, int32_t column, int32_t textColour,
                                               int32_t backColour) {
  {
    LockGuard guard(*this);
    if (!RowInRange(row) || !ColumnInRange(column)) return 0;
    WriteCellColours(rows_[row], column, textColour, backColour);
  }
  if (autoRedraw) RepaintRows(row, column);
  return 1;
}

CByteBuffer rg_CorvaneChaoLieKuang::GetRowRecord(int32_t row) const {
  LockGuard guard(*this);
  return RowInRange(row) ? rows_[row] : CByteBuffer();
}

void rg_CorvaneChaoLieKuang::RepaintCell0(int32_t row) { RepaintRows(row, 0); }

// ---------------------------------------------------------------------------
// Cells

int32_t rg_CorvaneChaoLieKuang::SetCellText(int32_t row, int32_t column, const CWString& text) {
  {
    LockGuard guard(*this);
    if (!RowInRange(row) || !ColumnInRange(column)) return 0;
    WriteCellText(rows_[row], column, text);
  }
  if (autoRedraw) RepaintRows(row, column);
  return 1;
}

CWString rg_CorvaneChaoLieKuang::GetCellText(int32_t row, int32_t column) const {
  LockGuard guard(*this);
  if (!RowInRange(row) || !ColumnInRange(column)) return CWString();
  return ReadCellText(rows_[row], column);
}

int32_t rg_CorvaneChaoLieKuang::GetCellTextColour(int32_t row, int32_t column) const {
  LockGuard guard(*this);
  if (!RowInRange(row) || !ColumnInRange(column)) return -1;
  return ReadCellTextColour(rows_[row], column);
}

// ---------------------------------------------------------------------------
// Selection and images

int32_t rg_CorvaneChaoLieKuang::GetSelectedRow() {
  LockGuard guard(*this);
  if (multiSelect) return selectedRows_.IsEmpty() ? -1 : selectedRows_[0];
  if (currentRow_ < -1 || currentRow_ >= rows_.GetCount()) currentRow_ = -1;
  return currentRow_;
}

void rg_CorvaneChaoLieKuang::SetMultiSelect(int32_t flag) {
  {
    LockGuard guard(*this);
    multiSelect = flag;
    if (flag == 0) currentRow_ = selectedRows_.IsEmpty() ? -1 : selectedRows_[0];
  }
  RepaintRows();
}

rg_ZhengShuShuZuLei rg_CorvaneChaoLieKuang::GetSelectedRows() const {
  LockGuard guard(*this);
  return selectedRows_;
}

int32_t rg_CorvaneChaoLieKuang::GetCurrentRow() const {
  LockGuard guard(*this);
  return currentRow_;
}

void rg_CorvaneChaoLieKuang::AddRowImageFromResource(int32_t resourceId) {
  rg_WeiTuDuiXiangLei picture = CAppInstance::LoadPictureResource(resourceId);
  {
    LockGuard guard(*this);
    rowImageSize_ = picture.GetHeight();
    if (rowImageSize_ == 0) {
      rowImages_.Clear();
      rowImageTransparent_.Clear();
    } else {
      rowImages_.Add(std::move(picture));
      rowImageTransparent_.Add(0xFFFFFF);
    }
  }
  if (IsUiThread()) UpdateFontsAndMetrics();
  if (autoRedraw) RepaintRows();
}

void rg_CorvaneChaoLieKuang::AddHeaderImageFromResource(int32_t resourceId) {
  rg_WeiTuDuiXiangLei picture = CAppInstance::LoadPictureResource(resourceId);
  {
    LockGuard guard(*this);
    headerImageSize_ = picture.GetHeight();
    if (headerImageSize_ == 0) {
      headerImages_.Clear();
      headerImageTransparent_.Clear();
    } else {
      headerImages_.Add(std::move(picture));
      headerImageTransparent_.Add(0xFFFFFF);
    }
  }
  if (autoRedraw) Refresh(0);
}
