// The super list box's index of its rows by user value.
#include "components/list_row_record.h"
#include "components/super_list.h"

int32_t rg_CorvaneChaoLieKuang::FindRowByUserValue(int32_t value) const {
  LockGuard guard(*this);
  RebuildRowIndexIfStale();
  const auto found = rowOfUserValue_.find(value);
  return found == rowOfUserValue_.end() ? -1 : found->second;
}

void rg_CorvaneChaoLieKuang::RebuildRowIndexIfStale() const {
  // A count that differs means the rows were replaced behind the index (a
  // clone).
  if (!rowIndexStale_ && indexedRows_ == rows_.GetCount()) return;
  rowOfUserValue_.clear();
  rowOfUserValue_.reserve(static_cast<size_t>(rows_.GetCount()));
  for (int32_t row = 0; row < rows_.GetCount(); ++row)
    rowOfUserValue_.emplace(ReadRowInt(rows_[row], kRowUserValue), row);
  indexedRows_ = rows_.GetCount();
  rowIndexStale_ = false;
}

void rg_CorvaneChaoLieKuang::IndexAppendedRow(int32_t row) {
  if (rowIndexStale_ || row != indexedRows_) {
    rowIndexStale_ = true;
    return;
  }
  // An earlier row of the same value stays the one found.
  rowOfUserValue_.emplace(ReadRowInt(rows_[row], kRowUserValue), row);
  ++indexedRows_;
}

void rg_CorvaneChaoLieKuang::ClearRowIndex() {
  rowOfUserValue_.clear();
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
