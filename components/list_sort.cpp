/*
 * Turns row records into sort keys and orders rows by them. A table built on first use holds one
 * reader per kind, each wrapping a function that pulls a number or a text out of a record.
 * ListSortOrder reads each row's key once and sorts indexes, leaving the rows alone, while
 * RowGoesBefore reads two keys to place a single row; both must treat equal keys and unknown kinds
 * alike. The number and date parsers work on UTF-16 units and give a fixed value for unusable
 * text, so such rows still get a place.
 */
#include "components/list_sort.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <memory>
#include <numeric>
#include <string>

#include "components/list_row_record.h"
#include "platform/os/ansi_codepage.h"
#include "text/file_helpers.h"
#include "text/text_helpers.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Keys are doubles, which hold every int32 exactly, so different integers never compare as equal.
template <class Read>
class NumberKind : public ListSortKind {
 public:
  explicit NumberKind(Read read) : read_(read) {}
  ListSortKey KeyOf(const CByteBuffer& row, int32_t column) const override {
    return {static_cast<double>(read_(row, column)), CWString()};
  }

 private:
  Read read_;
};

// Overriding HasTextKey is what makes Less compare the texts; the number stays 0 in each key.
template <class Read>
class TextKind : public ListSortKind {
 public:
  explicit TextKind(Read read) : read_(read) {}
  bool HasTextKey() const override { return true; }
  ListSortKey KeyOf(const CByteBuffer& row, int32_t column) const override {
    return {0, read_(row, column)};
  }

 private:
  Read read_;
};

template <class Read>
std::unique_ptr<ListSortKind> Number(Read read) {
  return std::make_unique<NumberKind<Read>>(read);
}
template <class Read>
std::unique_ptr<ListSortKind> Text(Read read) {
  return std::make_unique<TextKind<Read>>(read);
}

// ReadCellText is overloaded, so its bare name could not be passed to the Text template; this
// wrapper has a single address.
CWString Cell(const CByteBuffer& row, int32_t column) { return ReadCellText(row, column); }

// Drops units up to U+0020 at both ends; only "true" ignores case, and other texts such as "2" are
// false.
bool TruthValue(const CWString& text) {
  const std::u16string& s = text.Str();
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  const CWString t(std::u16string_view(s).substr(b, e - b));
  return t == u"真" || t.EqualsNoCase(u"true") || t == u"1";
}

using KindTable = std::array<std::unique_ptr<ListSortKind>, 14>;

// The slot index is the kind number callers pass in, so entries must keep their places.
KindTable BuildKinds() {
  KindTable k;
  k[0] = Text(&Cell);
  k[1] = Number([](const CByteBuffer& r, int32_t c) { return ListSortNumber(Cell(r, c)); });
  k[2] = Number([](const CByteBuffer& r, int32_t c) { return ListSortDate(Cell(r, c)); });
  k[3] = Number([](const CByteBuffer& r, int32_t c) { return TruthValue(Cell(r, c)) ? 1 : 0; });
  k[4] = Number([](const CByteBuffer& r, int32_t) { return ReadRowInt(r, kRowUserValue); });
  k[5] = Number([](const CByteBuffer& r, int32_t) { return ReadRowInt(r, kRowImage); });
  // Read as a signed byte, so a state of 255 sorts as -1, before 0.
  k[6] = Number([](const CByteBuffer& r, int32_t) {
    return static_cast<int8_t>(ReadRowByte(r, kRowCheckState));
  });
  k[7] = Number(
      [](const CByteBuffer& r, int32_t) { return static_cast<int8_t>(ReadRowByte(r, kRowBold)); });
  k[8] = Number([](const CByteBuffer& r, int32_t c) { return ReadCellTextColour(r, c); });
  k[9] = Number([](const CByteBuffer& r, int32_t c) { return ReadCellBackColour(r, c); });
  k[10] = Number([](const CByteBuffer& r, int32_t c) { return NumberInText(Cell(r, c), 1); });
  k[11] = Number([](const CByteBuffer& r, int32_t c) {
    return static_cast<double>(TextToAnsiBytes(Cell(r, c)).size());
  });
  k[12] = Number([](const CByteBuffer& r, int32_t c) { return Cell(r, c).Length(); });
  k[13] = Text([](const CByteBuffer& r, int32_t c) { return FileExtension(Cell(r, c)); });
  return k;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01 y becomes 1969, era
  // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The month must be 1 to 12, as it indexes the table. February has 28 days in 1900 and 29 in 2000.
int DaysInMonth(int64_t y, int64_t m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

const ListSortKind* FindListSortKind(int32_t kind) {
  // Built once, on the first call; the returned pointers stay valid because the table is static.
  static const KindTable kinds = BuildKinds();
  return kind >= 0 && kind < static_cast<int32_t>(kinds.size()) ? kinds[kind].get() : nullptr;
}

bool RowGoesBefore(const ListSortKind* kind, int32_t column, int32_t direction,
                   const CByteBuffer& newRow, const CByteBuffer& placedRow) {
  if (!kind) return false;
  const bool less = kind->Less(kind->KeyOf(newRow, column), kind->KeyOf(placedRow, column));
  // With equal keys `less` is false, so the new row goes after the placed one when ascending and
  // before it when descending.
  return less == (direction != 0);
}

std::vector<int32_t> ListSortOrder(const std::vector<const CByteBuffer*>& rows, int32_t kind,
                                   int32_t column, int32_t direction) {
  std::vector<int32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  const ListSortKind* reader = FindListSortKind(kind);
  // Returns before the reversal below, so an unknown kind keeps the given order in both
  // directions.
  if (!reader) return order;
  std::vector<ListSortKey> keys;
  keys.reserve(rows.size());
  for (const CByteBuffer* row : rows) keys.push_back(reader->KeyOf(*row, column));
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return reader->Less(keys[a], keys[b]); });
  // Reversing also flips rows of equal keys, as RowGoesBefore does: keys 5, 7, 5 give 0, 2, 1
  // ascending and 1, 2, 0 descending.
  if (direction == 0) std::reverse(order.begin(), order.end());
  return order;
}

// Copies the numeric start of the text into an ASCII string and lets from_chars convert it, which
// does not depend on the locale. Text after the number is ignored.
double ListSortNumber(const CWString& text) {
  const std::u16string& s = text.Str();
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  std::string ascii;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ascii += static_cast<char>(s[i++]);
  // `intDigits` skips leading zeros and serves only to tell overflow from underflow further down.
  size_t digits = 0, intDigits = 0;
  bool leading = true;
  while (i < s.size() && IsDigit(s[i])) {
    if (s[i] != u'0') leading = false;
    if (!leading) ++intDigits;
    ascii += static_cast<char>(s[i++]);
    ++digits;
  }
  if (i < s.size() && s[i] == u'.') {
    ascii += '.';
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      ascii += static_cast<char>(s[i++]);
      ++digits;
    }
  }
  if (digits == 0) return 0;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
    // The exponent is taken only when a digit follows, so "3e" reads as 3.
    if (j < s.size() && IsDigit(s[j])) {
      ascii += 'e';
      const bool negative = s[j - 1] == u'-';
      if (negative) ascii += '-';
      for (; j < s.size() && IsDigit(s[j]); ++j) {
        ascii += static_cast<char>(s[j]);
        // Stops growing once it reaches 100000, so a long run of digits cannot overflow it.
        if (exponent < 100000) exponent = exponent * 10 + (s[j] - u'0');
      }
      if (negative) exponent = -exponent;
    }
  }
  // from_chars accepts a leading minus but no plus.
  const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(begin, ascii.data() + ascii.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // The error code is the same for too large and too small. "1e400" gives 1 + 400, above 0,
    // hence infinity; "1e-400" gives 1 - 400, hence 0.
    const bool huge = static_cast<int64_t>(intDigits) + exponent > 0;
    v = huge ? std::numeric_limits<double>::infinity() : 0.0;
    if (ascii[0] == '-') v = -v;
  }
  return v;
}

// Any non-digit separates, a minus included, while "20240131" is a single run and so no date.
// Unusable texts get the lowest double and come first when ascending.
double ListSortDate(const CWString& text) {
  constexpr double kEarliest = std::numeric_limits<double>::lowest();
  const std::u16string& s = text.Str();
  int64_t parts[6] = {0, 0, 0, 0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (i < s.size() && count < 6) {
    if (!IsDigit(s[i])) {
      ++i;
      continue;
    }
    int64_t v = 0;
    for (int n = 0; i < s.size() && IsDigit(s[i]); ++i, ++n) {
      // Digits after the ninth are consumed but not added, which keeps the value in range.
      if (n < 9) v = v * 10 + (s[i] - u'0');
    }
    parts[count++] = v;
  }
  if (count < 3) return kEarliest;
  const int64_t y = parts[0], mo = parts[1], d = parts[2];
  // The month is checked before DaysInMonth uses it as an index.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return kEarliest;
  if (parts[3] > 23 || parts[4] > 59 || parts[5] > 59) return kEarliest;
  // "1970-01-02 12:00" gives 1 + 43200 / 86400 = 1.5.
  return static_cast<double>(DaysFromCivil(y, mo, d)) +
         static_cast<double>(parts[3] * 3600 + parts[4] * 60 + parts[5]) / 86400.0;
}
