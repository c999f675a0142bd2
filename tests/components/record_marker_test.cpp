#include "components/record_marker.h"

#include <gtest/gtest.h>

namespace {

CByteBuffer Bytes(std::initializer_list<uint8_t> b) { return CByteBuffer(std::vector<uint8_t>(b)); }

TEST(RecordMarkerTest, FoundOnlyAtWholeCodeUnitsFromTheStart) {
  struct Case {
    CByteBuffer record;
    size_t from;
    int64_t expected;
  } cases[] = {
      {Bytes({1, 2, 3, 4}), 0, 0},
      {Bytes({0x41, 0, 1, 2, 3, 4}), 0, 2},
      // U+01A1 U+0302 U+4E04: the marker bytes straddle code units.
      {Bytes({0xA1, 0x01, 0x02, 0x03, 0x04, 0x4E}), 0, -1},
      // A straddling hit first, then a real marker after it.
      {Bytes({0xA1, 0x01, 0x02, 0x03, 0x04, 0x4E, 1, 2, 3, 4}), 0, 6},
      // Parity counts from the search's start, not from the buffer's.
      {Bytes({9, 1, 2, 3, 4}), 1, 1},
      {Bytes({9, 1, 2, 3, 4}), 0, -1},
      {Bytes({1, 2, 3}), 0, -1},
      {Bytes({}), 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindRecordMarker(c.record, c.from), c.expected);
  // The end bounds the search: a marker must end at or before it.
  EXPECT_EQ(FindRecordMarker(Bytes({0, 0, 1, 2, 3, 4}), 0, 5), -1);
  EXPECT_EQ(FindRecordMarker(Bytes({0, 0, 1, 2, 3, 4}), 0, 6), 2);
}

TEST(RecordMarkerTest, MarkerLookingTextIsStoredAsReplacementCharacter) {
  const CWString text(u"a\u0201\u0403b\u0201\u0201\u0403");
  CByteBuffer record;
  AppendRecordText(record, text);
  EXPECT_EQ(FindRecordMarker(record, 0), -1);
  EXPECT_EQ(RecordTextFromBytes(record.Data(), record.Size()).Str(), u"a\uFFFDb\u0201\uFFFD");
  // Other texts are stored as their UTF-16LE code units.
  EXPECT_EQ(RecordTextBytes(CWString(u"\u01A1\u0302")), std::string("\xA1\x01\x02\x03", 4));
}

TEST(RecordMarkerTest, ByteBufferFindsFirstAndLast) {
  const CByteBuffer b = Bytes({1, 2, 3, 4, 0, 1, 2, 3, 4});
  EXPECT_EQ(b.Find(kRecordMarker, 4), 0);
  EXPECT_EQ(b.Find(kRecordMarker, 4, 1), 5);
  EXPECT_EQ(b.Find(kRecordMarker, 4, 6), -1);
  EXPECT_EQ(b.FindLast(kRecordMarker, 4), 5);
  EXPECT_EQ(b.FindLast(kRecordMarker, 4, 8), 0);
  EXPECT_EQ(b.FindLast(kRecordMarker, 4, 3), -1);
  EXPECT_EQ(b.Find(kRecordMarker, 0), -1);
}

}  // namespace
