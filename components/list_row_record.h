#pragma once

#include <cstddef>
#include <cstdint>

#include "base/arrays.h"
#include "base/byte_buffer.h"
#include "base/wstring.h"

// One row of the super list box as one byte buffer (little-endian):
//
//   0  int32  image index (below 0: none)
//   4  int32  image index while selected (-1: the one at 0)
//   8  int32  user value
//   12 uint8  bold flag (1: cell 0 in bold)
//   13 uint8  check state (0, 1, 2; 3: no check box)
//   14 cell 0, then for each further cell the record marker and the cell,
//      a cell being int32 text colour (-1: the list's), int32 background
//      colour (-1: none) and the text as UTF-16LE code units up to the next
//      marker or the record's end.
//
// A cell's end is looked for only from its text's start and at whole code
// units, so header values and colours never end a cell, and a text never
// holds a marker (see record_marker.h). A cell whose colours would run past
// the record's end is missing; a missing cell reads as an empty text
// without colours.
inline constexpr size_t kListRowHeaderSize = 14;
inline constexpr size_t kListCellColourSize = 8;

enum ListRowField : size_t {
  kRowImage = 0,
  kRowSelectedImage = 4,
  kRowUserValue = 8,
  kRowBold = 12,
  kRowCheckState = 13,
};

// Where a cell lies in a record.
struct ListCellSpan {
  bool present = false;
  size_t colourStart = 0;  // the text colour; the background follows
  size_t textStart = 0;
  size_t textEnd = 0;
};

ListCellSpan FindListCell(const CByteBuffer& record, int32_t column);

// A new row: the header, cell 0 with `texts[0]` (or `text` when `texts` is
// empty), and the further elements of `texts` while below `columnCount`.
CByteBuffer MakeListRow(const CWString& text, int32_t image, int32_t userValue,
                        const rg_WenBenShuZuLei& texts, int32_t columnCount);

int32_t ReadRowInt(const CByteBuffer& record, size_t offset);
void WriteRowInt(CByteBuffer& record, size_t offset, int32_t value);
uint8_t ReadRowByte(const CByteBuffer& record, size_t offset);
void WriteRowByte(CByteBuffer& record, size_t offset, uint8_t value);

CWString ReadCellText(const CByteBuffer& record, const ListCellSpan& cell);
CWString ReadCellText(const CByteBuffer& record, int32_t column);
// The text or background colour; -1 for a missing cell.
int32_t ReadCellTextColour(const CByteBuffer& record, int32_t column);
int32_t ReadCellBackColour(const CByteBuffer& record, int32_t column);
// Replaces a cell's text, keeping its colours; missing cells up to it are
// appended first (empty, colours -1).
void WriteCellText(CByteBuffer& record, int32_t column, const CWString& text);
// Writes a cell's two colours, appending missing cells as above.
void WriteCellColours(CByteBuffer& record, int32_t column, int32_t textColour, int32_t backColour);

// The check state after a toggle (state byte 255) in a check mode: 2
// alternates 0, 1; 3 cycles 0, 1, 2; any other mode adds 1 without wrap.
uint8_t ToggledCheckState(uint8_t state, int32_t checkMode);
