/*
 * Table-driven tests that pin down two uses of ScanTagAttributes and the helpers that build its
 * records. With an empty wanted name, the scan clears the caller's array, fills it with the
 * attributes it finds and returns an empty string. With a name, it stops at the match, returns the
 * value and reports the span through the position argument. ToPairs turns the record arrays into
 * plain vectors so that contents, order and duplicates are compared at once.
 */
#include "text/attribute_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

Pairs ToPairs(const CObjectArray<rg_CorvaneJianZhiLei>& records) {
  Pairs out;
  for (const auto& r : records) out.emplace_back(r.Key.Str(), r.Value.Str());
  return out;
}

}  // namespace

TEST(AttributeScannerTest, RecordsEveryAttribute) {
  const struct {
    const char16_t* text;
    // A name with no value, as in `disabled` or `href=`, gives no record, but `href=""` gives one
    // with an empty value. A class value gives one lowercased record per word.
    Pairs want;
  } cases[] = {
      {u"<a href = 'x' title='y'>", {{u"href", u"x"}, {u"title", u"y"}}},
      {u"<input disabled>", {}},
      {u"<a title='y'href='x'>", {{u"title", u"y"}}},
      {u"<br a=b/>", {{u"a", u"b"}}},
      {u"<a href=>", {}},
      {u"<p title='a>b'>", {{u"title", u"a>b"}}},
      {u"<a title='x", {{u"title", u"x"}}},
      {u"foo bar=1 baz", {{u"bar", u"1"}}},
      {u"<a\r\nhref='x'\ntitle=\"y\">", {{u"href", u"x"}, {u"title", u"y"}}},
      {u"<div CLASS=\"Nav  Top\" id=main>",
       {{u"class", u"nav"}, {u"class", u"top"}, {u"id", u"main"}}},
      {u"<a href=\"\">", {{u"href", u""}}},
      {u"<a x=1 y=2>", {{u"x", u"1"}, {u"y", u"2"}}},
      {u"<a data-x=\"it's\">", {{u"data-x", u"it's"}}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    CObjectArray<rg_CorvaneJianZhiLei> records;
    records.Add(MakeKeyValue(u"stale", u"record"));  // cleared first
    rg_CorvaneWeiZhiLei position;
    // Preset so that the check after the scan can show that a scan without a wanted name leaves it
    // alone.
    position.StartOffset = -1;
    EXPECT_EQ(ScanTagAttributes(c.text, records, CWString(), position), u"") << CWString(c.text);
    EXPECT_EQ(ToPairs(records), c.want) << CWString(c.text);
    EXPECT_EQ(position.StartOffset, -1);
  }
}

TEST(AttributeScannerTest, StopsAtTheWantedName) {
  const struct {
    const char16_t* text;
    const char16_t* wanted;
    const char16_t* value;
    // Both ends are inclusive, and a closing quote counts: in `<br a=b/>` the span 4 to 6 covers
    // `a=b`, three characters.
    int32_t start, end;
    // Records collected ahead of the match; the matched attribute itself is not among them.
    Pairs before;
  } cases[] = {
      {u"<a href = 'x' title='y'>", u"TITLE", u"y", 14, 22, {{u"href", u"x"}}},
      {u"<br a=b/>", u"a", u"b", 4, 6, {}},
      {u"<a href=x", u"href", u"x", 3, 8, {}},
      {u"<a title='open", u"title", u"open", 3, 13, {}},
      {u"<a title=' y '>", u"title", u" y ", 3, 13, {}},
      // The span starts at the name, after a valueless attribute before it.
      {u"<input disabled value='x'>", u"value", u"x", 16, 24, {}},
      {u"<script>location.href = '/a'</script>", u"location.href", u"/a", 8, 27, {}},
  };
  for (const auto& c : cases) {
    CObjectArray<rg_CorvaneJianZhiLei> records;
    rg_CorvaneWeiZhiLei position;
    position.StartOffset = -1;
    EXPECT_EQ(ScanTagAttributes(c.text, records, c.wanted, position), CWString(c.value))
        << CWString(c.text);
    EXPECT_EQ(position.StartOffset, c.start) << CWString(c.text);
    EXPECT_EQ(position.EndOffset, c.end) << CWString(c.text);
    EXPECT_EQ(ToPairs(records), c.before) << CWString(c.text);
  }

  CObjectArray<rg_CorvaneJianZhiLei> records;
  rg_CorvaneWeiZhiLei position;
  position.StartOffset = -1;
  EXPECT_EQ(ScanTagAttributes(u"<a href='x'>", records, u"title", position), u"");
  EXPECT_EQ(position.StartOffset, -1);  // absent: untouched
  // A failed search has still recorded what it passed. The extra parentheses keep the macro from
  // splitting the braced list at its comma.
  EXPECT_EQ(ToPairs(records), (Pairs{{u"href", u"x"}}));
  EXPECT_EQ(ScanTagAttributes(u"<script>var a=1;location.href='/a'</script>", records,
                              u"location.href", position),
            u"");
}

TEST(AttributeScannerTest, AddAttributeRecordsAndMakeKeyValue) {
  CObjectArray<rg_CorvaneJianZhiLei> records;
  AddAttributeRecords(u" Class ", u" Nav Top ", records);
  AddAttributeRecords(u"href", u"", records);
  AddAttributeRecords(u"", u"", records);
  AddAttributeRecords(u"", u"X", records);
  // The call with both name and value empty adds nothing, while an empty name with a value is
  // kept.
  EXPECT_EQ(ToPairs(records),
            (Pairs{{u"class", u"nav"}, {u"class", u"top"}, {u"href", u""}, {u"", u"x"}}));
  // Unlike AddAttributeRecords, this keeps case and inner spaces and trims only the ends.
  const rg_CorvaneJianZhiLei kv = MakeKeyValue(u"\t Key \r\n", u" Va lue ");
  EXPECT_EQ(kv.Key, u"Key");
  EXPECT_EQ(kv.Value, u"Va lue");
}
