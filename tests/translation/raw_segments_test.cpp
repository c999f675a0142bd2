/*
 * Checks the helpers that read a JSON reply while its strings are still escaped. A break therefore
 * counts only if its backslash is not the second half of an escaped backslash.
 */
#include "translation/raw_segments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const rg_WenBenShuZuLei& list) {
  std::vector<std::string> out;
  for (const CWString& s : list) out.push_back(s.ToUtf8());
  return out;
}

}  // namespace

TEST(RawSegmentsTest, SplitsOnlyAtBreaksThatAreEscapesOfTheirOwn) {
  struct Case {
    const char16_t* raw;
    const char16_t* separator;
    std::vector<std::string> pieces;
  } cases[] = {
      {u"a\\nb", u"\\n", {"a", "b"}},
      // An escaped backslash and then n is text.
      {u"Use '\\\\n' here\\nnext", u"\\n", {"Use '\\\\n' here", "next"}},
      {u"a\\\\\\nb", u"\\n", {"a\\\\", "b"}},
      {u"a\\\\\\\\nb", u"\\n", {"a\\\\\\\\nb"}},
      {u"x\\n", u"\\n", {"x", ""}},
      {u"\\r\\\\r\\n\\r\\n", u"\\r\\n", {"\\r\\\\r\\n", ""}},
      {u"m\\\\r\\\\n\\r\\nm\\n", u"\\r\\n", {"m\\\\r\\\\n", "m\\n"}},
      {u"", u"\\n", {}},
  };
  // In the third row the raw text is a, three backslashes, n, b: the first two backslashes are a
  // pair and the third makes the break. With four there are two pairs and no break.
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(SplitAtEscapedBreaks(c.raw, c.separator)), c.pieces) << CWString(c.raw);
  }
  // With both flags set, pieces are trimmed and the empty one between the two breaks is dropped.
  EXPECT_EQ(Texts(SplitAtEscapedBreaks(u" a \\n\\n b", u"\\n", true, true)),
            (std::vector<std::string>{"a", "b"}));
}

TEST(RawSegmentsTest, ReplyTextIsEmptyForContainersAndNull) {
  CWString json = u"{\"s\":\"x\\n\",\"o\":{},\"a\":[[]],\"n\":null,\"q\":\"null\",\"v\":12}";
  rg_CorvaneJSONLei reply;
  reply.Parse(json);
  const struct {
    const char16_t* path;
    const char16_t* text;
  } cases[] = {{u"s", u"x\\n"}, {u"o", u""},     {u"a", u""},   {u"a[0]", u""},
               {u"n", u""},     {u"q", u"null"}, {u"v", u"12"}, {u"missing", u""}};
  // The string "null" keeps its text while a real null gives none, and the escape in "s" comes
  // back undecoded.
  for (const auto& c : cases) EXPECT_EQ(ReplyText(reply, c.path), c.text) << CWString(c.path);
}
