#include "components/list_row_record.h"

#include <cstring>

#include "components/record_marker.h"

namespace {

void AppendInt(CByteBuffer& record, int32_t value) {
  uint8_t b[4];
  const uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  record.Append(b, 4);
}

// The new cell's text is empty because nothing follows its colours, so this works only at the
// record's end.
void AppendEmptyCell(CByteBuffer& record) {
  record.Append(kRecordMarker, kRecordMarkerLength);
  AppendInt(record, -1);
  AppendInt(record, -1);
}

// Makes the record's last cell whole, so that a marker appended at the end
// stands at whole code units of its text and is found again: a header or
// colours cut short are completed (such a cell read as missing, so it
// becomes an empty one), and an odd last byte, which no read uses, goes.
// Returns the index of the last cell.
int32_t CompleteLastCell(CByteBuffer& record) {
  size_t colourStart = kListRowHeaderSize;
  for (int32_t i = 0;; ++i) {
    const size_t textStart = colourStart + kListCellColourSize;
    if (textStart > record.Size()) {
      record.Resize(colourStart);
      AppendInt(record, -1);
      AppendInt(record, -1);
      return i;
    }
    const int64_t marker = FindRecordMarker(record, textStart);
    if (marker < 0) {
      if ((record.Size() - textStart) % 2 != 0) record.Resize(record.Size() - 1);
      return i;
    }
    colourStart = static_cast<size_t>(marker) + kRecordMarkerLength;
  }
}

// Makes sure the record holds the cell, appending empty ones before it.
ListCellSpan EnsureCell(CByteBuffer& record, int32_t column) {
  const ListCellSpan cell = FindListCell(record, column);
  if (cell.present) return cell;
  for (int32_t last = CompleteLastCell(record); last < column; ++last) AppendEmptyCell(record);
  return FindListCell(record, column);
}

}  // namespace

ListCellSpan FindListCell(const CByteBuffer& record, int32_t column) {
  ListCellSpan cell;
  if (column < 0) return cell;
  size_t colourStart = kListRowHeaderSize;
  for (int32_t i = 0;; ++i) {
    const size_t textStart = colourStart + kListCellColourSize;
    // A text start equal to the size still counts as a cell, one with an empty text.
    if (textStart > record.Size()) return cell;
    const int64_t marker = FindRecordMarker(record, textStart);
    if (i == column) {
      cell.present = true;
      cell.colourStart = colourStart;
      cell.textStart = textStart;
      cell.textEnd = marker < 0 ? record.Size() : static_cast<size_t>(marker);
      return cell;
    }
    if (marker < 0) return cell;
    // With the text "AB" cell 0's text spans 22 to 26 and the marker 26 to 30, so cell 1 has its
    // colours at 30 and its text at 38.
    colourStart = static_cast<size_t>(marker) + kRecordMarkerLength;
  }
}

CByteBuffer MakeListRow(const CWString& text, int32_t image, int32_t userValue,
                        const rg_WenBenShuZuLei& texts, int32_t columnCount) {
  // The header and cell 0's colours: image, selected image -1, user value,
  // bold 0, check 0, colours -1 and -1.
  uint8_t head[kListRowHeaderSize + kListCellColourSize];
  const int32_t values[] = {image, -1, userValue};
  for (int v = 0; v < 3; ++v)
    for (int i = 0; i < 4; ++i)
      head[4 * v + i] = static_cast<uint8_t>(static_cast<uint32_t>(values[v]) >> (8 * i));
  head[kRowBold] = 0;
  head[kRowCheckState] = 0;
  // Eight FF bytes are two int32 values of -1.
  std::memset(head + kListRowHeaderSize, 0xFF, kListCellColourSize);
  CByteBuffer record(head, sizeof head);
  AppendRecordText(record, texts.IsEmpty() ? text : texts[0]);
  // Element 0 already went into cell 0, which is written even when the column count is 0.
  for (int i = 1; i < texts.GetCount() && i < columnCount; ++i) {
    AppendEmptyCell(record);
    AppendRecordText(record, texts[i]);
  }
  return record;
}

int32_t ReadRowInt(const CByteBuffer& record, size_t offset) {
  if (offset + 4 > record.Size()) return 0;
  const uint8_t* p = record.Data() + offset;
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// Never grows the record: a value that does not fit whole is dropped.
void WriteRowInt(CByteBuffer& record, size_t offset, int32_t value) {
  if (offset + 4 > record.Size()) return;
  const uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) record.Data()[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

uint8_t ReadRowByte(const CByteBuffer& record, size_t offset) {
  return offset < record.Size() ? record.Data()[offset] : 0;
}

void WriteRowByte(CByteBuffer& record, size_t offset, uint8_t value) {
  if (offset < record.Size()) record.Data()[offset] = value;
}

CWString ReadCellText(const CByteBuffer& record, const ListCellSpan& cell) {
  if (!cell.present) return CWString();
  return RecordTextFromBytes(record.Data() + cell.textStart, cell.textEnd - cell.textStart);
}

CWString ReadCellText(const CByteBuffer& record, int32_t column) {
  return ReadCellText(record, FindListCell(record, column));
}

ListCellRecord ReadListCell(const ListRowRecord& record, int32_t column) {
  const ListCellSpan cell = FindListCell(record, column);
  ListCellRecord out;
  if (!cell.present) return out;
  out.textColour = ReadRowInt(record, cell.colourStart);
  out.backColour = ReadRowInt(record, cell.colourStart + 4);
  out.text = ReadCellText(record, cell);
  return out;
}

// Tests for the cell itself, since ReadRowInt gives 0 for bytes past the end and 0 would pass for
// a real colour.
int32_t ReadCellTextColour(const CByteBuffer& record, int32_t column) {
  const ListCellSpan cell = FindListCell(record, column);
  return cell.present ? ReadRowInt(record, cell.colourStart) : -1;
}

int32_t ReadCellBackColour(const CByteBuffer& record, int32_t column) {
  const ListCellSpan cell = FindListCell(record, column);
  return cell.present ? ReadRowInt(record, cell.colourStart + 4) : -1;
}

void WriteCellText(CByteBuffer& record, int32_t column, const CWString& text) {
  // FindListCell never reports a negative column as present, so EnsureCell would append cells
  // without end.
  if (column < 0) return;
  const ListCellSpan cell = EnsureCell(record, column);
  const std::string bytes = RecordTextBytes(text);
  std::vector<uint8_t>& v = record.Bytes();
  // The old text goes first; textStart lies before the erased bytes and so is still right for the
  // insert. Later cells shift along with their markers.
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(cell.textStart),
          v.begin() + static_cast<std::ptrdiff_t>(cell.textEnd));
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(cell.textStart), bytes.begin(), bytes.end());
}

void WriteCellColours(CByteBuffer& record, int32_t column, int32_t textColour, int32_t backColour) {
  if (column < 0) return;
  const ListCellSpan cell = EnsureCell(record, column);
  WriteRowInt(record, cell.colourStart, textColour);
  WriteRowInt(record, cell.colourStart + 4, backColour);
}

// Adds 1 as a signed byte, then applies the mode's limit: 255 counts as -1 and becomes 0, while 1
// becomes 2, which mode 2 turns into 0 and mode 3 keeps.
uint8_t ToggledCheckState(uint8_t state, int32_t checkMode) {
  const int8_t sum = static_cast<int8_t>(static_cast<int8_t>(state) + 1);
  if ((checkMode == 2 && sum > 1) || (checkMode == 3 && sum > 2)) return 0;
  return static_cast<uint8_t>(sum);
}
