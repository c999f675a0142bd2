#include "components/record_marker.h"

#include <cstring>

int64_t FindRecordMarker(const uint8_t* data, size_t size, size_t from) {
  size_t pos = from;
  // The first test also protects the unsigned subtraction when `from` lies past the end.
  while (pos < size && size - pos >= kRecordMarkerLength) {
    const void* hit = memmem(data + pos, size - pos, kRecordMarker, kRecordMarkerLength);
    if (!hit) return -1;
    const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
    if ((at - from) % 2 == 0) return static_cast<int64_t>(at);
    // An odd hit straddles two code units; the next whole unit starts after it.
    pos = at + 1;
  }
  return -1;
}

int64_t FindRecordMarker(const CByteBuffer& record, size_t from, size_t end) {
  if (end > record.Size()) end = record.Size();
  return FindRecordMarker(record.Data(), end, from);
}

std::string RecordTextBytes(const CWString& text) {
  std::u16string units = text.Str();
  // Compacts in place: `out` never passes `i`, so no unread unit is overwritten. U+FFFD is neither
  // half of the pair, so a replacement cannot form a new one.
  size_t out = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\u0201' && i + 1 < units.size() && units[i + 1] == u'\u0403') {
      units[out++] = u'\uFFFD';
      ++i;
    } else {
      units[out++] = units[i];
    }
  }
  units.resize(out);
  return CWString(std::move(units)).ToUtf16LE();
}

bool IsRecordTextKept(const CWString& text) {
  return text.View().find(u"\u0201\u0403") == std::u16string_view::npos;
}

void AppendRecordText(CByteBuffer& record, const CWString& text) {
  record.Append(RecordTextBytes(text));
}

CWString RecordTextFromBytes(const uint8_t* data, size_t size) {
  return CWString::FromUtf16LE(data, size - size % 2);
}
