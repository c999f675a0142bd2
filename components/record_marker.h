#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_buffer.h"
#include "base/wstring.h"

// The four bytes that separate the cells of a list row and end the text of a
// tree item. Nothing in a record is escaped, so the marker is looked for only
// where one can stand: at whole UTF-16 code units from a text's start. The
// one text that still looks like a marker there, the code units U+0201
// U+0403, is stored as U+FFFD instead, so no text ever moves a boundary.
inline constexpr uint8_t RecordMarker[4] = {0x01, 0x02, 0x03, 0x04};
inline constexpr const uint8_t (&kRecordMarker)[4] = RecordMarker;
inline constexpr size_t kRecordMarkerLength = 4;

// The first marker at or after `from` whose distance from `from` is even
// (whole code units), ending at or before `end` (clamped to the buffer's
// size); -1 when there is none.
int64_t FindRecordMarker(const CByteBuffer& record, size_t from, size_t end = SIZE_MAX);
int64_t FindRecordMarker(const uint8_t* data, size_t size, size_t from);

// The UTF-16LE bytes a text is stored as: every U+0201 directly followed by
// U+0403 becomes one U+FFFD.
std::string RecordTextBytes(const CWString& text);
// Whether a text is stored as it stands (it holds no U+0201 U+0403).
bool IsRecordTextKept(const CWString& text);
// Appends those bytes to a record.
void AppendRecordText(CByteBuffer& record, const CWString& text);
// A stored text read back (an odd last byte is dropped).
CWString RecordTextFromBytes(const uint8_t* data, size_t size);
