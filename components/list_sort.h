#pragma once

#include <cstdint>
#include <vector>

#include "base/byte_buffer.h"
#include "base/wstring.h"

// The fourteen ways the super list box sorts its rows by a column. Each kind
// reads one key from a row record (a missing cell reads as an empty text
// without colours); keys are numbers or texts (UTF-16 code units in order,
// a proper prefix first).
//
//   0 cell text            7 bold flag (signed byte)
//   1 cell as a number     8 cell text colour
//   2 cell as a date/time  9 cell background colour
//   3 cell as true/false   10 first number in the cell text
//   4 user value           11 ANSI byte length of the cell text
//   5 image index          12 UTF-16 length of the cell text
//   6 check state          13 cell text after its last "."
//
// A kind outside 0-13 never places a row before another.

struct ListSortKey {
  double number = 0;
  CWString text;
};

class ListSortKind {
 public:
  virtual ~ListSortKind() = default;
  virtual bool HasTextKey() const { return false; }
  virtual ListSortKey KeyOf(const CByteBuffer& row, int32_t column) const = 0;
  bool Less(const ListSortKey& a, const ListSortKey& b) const {
    return HasTextKey() ? a.text.Str() < b.text.Str() : a.number < b.number;
  }
};

// The kind's reader; null for a kind outside 0-13.
const ListSortKind* FindListSortKind(int32_t kind);

// Whether a row being placed goes before a placed one: (new key < placed
// key) equals the direction (1 ascending, 0 descending). Ascending keeps
// rows of equal keys in their order, descending reverses them.
bool RowGoesBefore(const ListSortKind* kind, int32_t column, int32_t direction,
                   const CByteBuffer& newRow, const CByteBuffer& placedRow);

// The order that placing the rows one by one by RowGoesBefore gives, as
// indexes into `rows`: a stable sort of the keys read once per row,
// reversed for descending.
std::vector<int32_t> ListSortOrder(const std::vector<const CByteBuffer*>& rows, int32_t kind,
                                   int32_t column, int32_t direction);

// The readers behind kinds 1 and 2, for tests.
// Leading white space, a sign, digits with a decimal point, an exponent; 0
// when the text starts with no number.
double ListSortNumber(const CWString& text);
// Year, month, day, hour, minute, second (the last three optional), read as
// runs of digits between other characters, as days; the lowest double for
// a text that is no valid date and time.
double ListSortDate(const CWString& text);
