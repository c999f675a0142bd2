// The super list box's index of its rows by user value.
#include <algorithm>

#include "components/list_row_record.h"
#include "components/super_list.h"

namespace {

// Values from 0 to a bound that grows with the rows are looked up in a
// table, which grows by doubling at the cost of a copy of plain numbers;
// the rest (negative or far apart) in a map.
constexpr int32_t kTableSlack = 1024;

}  // namespace

int32_t rg_CorvaneChaoLieKuang::FindRowByUserValue(int32_t value) const {
  LockGuard guard(*this);
  RebuildRowIndexIfStale();
  int32_t row = -1;
  if (value >= 0 && static_cast<size_t>(value) < rowOfSmallValue_.size())
    row = rowOfSmallValue_[static_cast<size_t>(value)];
  const auto found = rowOfUserValue_.find(value);
  if (found != rowOfUserValue_.end() && (row < 0 || found->second < row)) row = found->second;
  return row;
}

void rg_CorvaneChaoLieKuang::NoteRowOfUserValue(int32_t value, int32_t row) const {
  // An earlier row of the same value stays the one found.
  if (value >= 0 && value < 2 * indexedRows_ + kTableSlack) {
    const size_t at = static_cast<size_t>(value);
    if (at >= rowOfSmallValue_.size()) {
      if (at >= rowOfSmallValue_.capacity())
        rowOfSmallValue_.reserve(std::max(at + 1, 2 * rowOfSmallValue_.capacity()));
      rowOfSmallValue_.resize(at + 1, -1);
    }
    if (rowOfSmallValue_[at] < 0) rowOfSmallValue_[at] = row;
  } else {
    rowOfUserValue_.emplace(value, row);
  }
}

void rg_CorvaneChaoLieKuang::RebuildRowIndexIfStale() const {
  // A count that differs means the rows were replaced behind the index (a
  // clone).
  if (!rowIndexStale_ && indexedRows_ == rows_.GetCount()) return;
  rowOfUserValue_.clear();
  rowOfSmallValue_.clear();
  indexedRows_ = 0;
  for (int32_t row = 0; row < rows_.GetCount(); ++row, ++indexedRows_)
    NoteRowOfUserValue(ReadRowInt(rows_[row], kRowUserValue), row);
  rowIndexStale_ = false;
}

void rg_CorvaneChaoLieKuang::IndexAppendedRow(int32_t row) {
  if (rowIndexStale_ || row != indexedRows_) {
    rowIndexStale_ = true;
    return;
  }
  NoteRowOfUserValue(ReadRowInt(rows_[row], kRowUserValue), row);
  ++indexedRows_;
}

void rg_CorvaneChaoLieKuang::ClearRowIndex() {
  rowOfUserValue_.clear();
  rowOfSmallValue_.clear();
  indexedRows_ = 0;
  rowIndexStale_ = false;
}

void rg_CorvaneChaoLieKuang::PrepareOverwrite() {
  CObjectOf::PrepareOverwrite();
  InvalidateRowIndex();
}

void rg_CorvaneChaoLieKuang::ReadFromStream(CDataStream* stream) {
  CObjectOf::ReadFromStream(stream);
  InvalidateRowIndex();
}
