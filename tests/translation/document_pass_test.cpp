#include "translation/document_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace document_pass;

namespace {

// A place as the table writes it: the characters it covers, its texts by
// their numbers in sending order, and whether it is an attribute value.
struct Place {
  std::u16string covered;
  std::vector<int> numbers;
  bool attribute;

  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
  os << (p.attribute ? "attribute «" : "body «") << CWString(p.covered) << "» texts";
  for (int n : p.numbers) os << ' ' << n;
  return os;
}

std::vector<Place> PlacesOf(const CWString& work, const CollectedTexts& texts) {
  std::vector<Place> out;
  for (const std::vector<TextPlace>* list : {&texts.attributePlaces, &texts.bodyPlaces}) {
    for (const TextPlace& p : *list) {
      const std::vector<int>& numbers = p.attribute ? texts.attributeNumbers : texts.bodyNumbers;
      out.push_back(
          {std::u16string(
               work.View().substr(static_cast<size_t>(p.start), static_cast<size_t>(p.length))),
           std::vector<int>(numbers.begin() + p.first, numbers.begin() + p.first + p.count),
           p.attribute});
    }
  }
  return out;
}

std::vector<std::u16string> TextsOf(const CollectedTexts& texts) {
  std::vector<std::u16string> out;
  for (int i = 0; i < texts.distinct.Count(); ++i) out.emplace_back(texts.distinct.Text(i));
  return out;
}

}  // namespace

// document -> places (attribute values first, then body lines, each in
// document order) and the texts in the order the batches send them.
TEST(DocumentPassTest, CollectsPlacesAndTextsInSendingOrder) {
  const struct Case {
    const char16_t* document;
    int limit;
    std::vector<Place> places;
    std::vector<std::u16string> texts;
  } cases[] = {
      {u"  Hello.\r\n\r\nWorld\r\nHello.",
       2000,
       {{u"Hello.", {0}, false}, {u"World", {1}, false}, {u"Hello.", {0}, false}},
       {u"Hello.", u"World"}},
      // alt values, then title values, then the body from its end; the
      // value's blanks stay outside its place.
      {u"<img title=\"T \" alt=\"A\"><p>&#12288;Body</p>",
       2000,
       {{u"T", {1}, true}, {u"A", {0}, true}, {u"Body", {2}, false}},
       {u"A", u"T", u"Body"}},
      // References are decoded in the texts, not in the places; "&nbsp;"
      // already stands as U+3000 in the work text.
      {u"<p>a&amp;b</p><p>x&nbsp;y</p>",
       2000,
       {{u"a&amp;b", {1}, false}, {u"x\u3000y", {0}, false}},
       {u"x\u3000y", u"a&b"}},
      // A long value is cut into texts that share one place.
      {u"<img alt=\"One. Two.\">", 5, {{u"One. Two.", {0, 1}, true}}, {u"One.", u"Two."}},
      // A value pattern in the text goes with its line.
      {u"<p>alt=\"x\"</p>", 2000, {{u"alt=\"x\"", {1}, false}}, {u"x", u"alt=\"x\""}},
      // Script, style, object and tags give nothing; LF ends split too.
      {u"<script>a</script>one\ntwo<style>b</style>",
       2000,
       {{u"one", {1}, false}, {u"two", {0}, false}},
       {u"two", u"one"}},
      {u"<p> </p>&#32;", 2000, {}, {}},
  };
  for (const Case& c : cases) {
    const CWString document = c.document;
    const ScannedDocument scan = ScanDocument(document);
    const CollectedTexts texts = CollectTexts(scan, c.limit, nullptr);
    EXPECT_EQ(PlacesOf(scan.Work(), texts), c.places) << document;
    EXPECT_EQ(TextsOf(texts), c.texts) << document;
  }
}

TEST(DocumentPassTest, TheMaskedCopyGivesTheSamePlacesWithoutTheKeptWords) {
  const CWString document = u"<p>Keep the rest</p>";
  const ScannedDocument scan = ScanDocument(document);
  CWString masked = BlankHtmlMarkup(scan.Work(), u"", u"", u"script,style,object", u"\r\n");
  masked.Str().replace(3, 4, u"\n   ");  // "Keep" as a kept word
  const CollectedTexts texts = CollectTexts(scan, 2000, &masked);
  EXPECT_EQ(PlacesOf(scan.Work(), texts), (std::vector<Place>{{u"the rest", {0}, false}}));
}

TEST(DocumentPassTest, DistinctTextsNumberEachTextOnceAndRenumber) {
  DistinctTexts distinct(1);
  std::vector<std::u16string> words;
  for (int i = 0; i < 300; ++i) words.push_back(u"w" + CWString::FromInt(i % 100).Str());
  std::vector<int> numbers;
  for (const auto& w : words)
    numbers.push_back(distinct.NumberOf(w, DistinctTexts::HashOf(w), true));
  EXPECT_EQ(distinct.Count(), 100);
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i % 100));
  std::vector<int> order(100);
  for (int t = 0; t < 100; ++t) order[static_cast<size_t>(t)] = 99 - t;
  distinct.Renumber(order);
  const std::u16string w0 = u"w0", absent = u"absent";
  EXPECT_EQ(distinct.Find(w0), 99);
  EXPECT_EQ(distinct.Text(99), w0);
  EXPECT_EQ(distinct.Find(absent), -1);
}

TEST(DocumentPassTest, TrimBlankRangeCountsBlankReferences) {
  const struct {
    const char16_t* text;
    const char16_t* kept;
  } cases[] = {
      {u"  a b  ", u"a b"},
      {u"\u3000\u00A0a\u3000", u"a"},
      {u"&#12288;&#160;a&#32;&nbsp;", u"a"},
      {u"&#33;a&amp;", u"&#33;a&amp;"},
      // Without its ";" a reference is one only at the range's end, where
      // decoding the text reads it.
      {u"&#32 a", u"&#32 a"},
      {u"&#32", u""},
      {u"2&#2", u"2"},
      // However many leading zeros a reference has.
      {u"&#0000000032;x&#000000010", u"x"},
      {u"&#32;&#10;", u""},
  };
  for (const auto& c : cases) {
    const CWString text = c.text;
    int b = 0, e = text.Length();
    TrimBlankRange(text.Data(), b, e);
    EXPECT_EQ(text.Mid(b, e - b), c.kept) << text;
  }
}

TEST(DocumentPassTest, MatchSegmentTakesPositionThenTableThenPosition) {
  DistinctTexts distinct(4);
  // Kept in strings that outlive the table.
  static const std::vector<std::u16string> kTexts = {u"0", u"\\0", u"a", u"b"};
  for (const std::u16string& t : kTexts) distinct.NumberOf(t, DistinctTexts::HashOf(t), true);
  const std::vector<int> batch = {0, 1, 2, 3};
  const struct {
    const char* what;
    std::vector<const char16_t*> sources;
    int j;
    int number;
  } cases[] = {
      {"own position, undecoded", {u"0", u"\\0", u"a", u"b"}, 1, 1},
      {"own position, decoded", {u"0", u"\\\\0", u"a", u"b"}, 1, 1},
      {"table, when a line went missing", {u"0", u"a", u"b"}, 1, 2},
      {"position, when the echo differs", {u"0", u"\\0", u"A", u"b"}, 2, 2},
      {"nothing, with a segment too many", {u"0", u"\\0", u"x", u"a", u"b"}, 2, -1},
  };
  for (const auto& c : cases) {
    rg_WenBenShuZuLei sources;
    for (const char16_t* s : c.sources) sources.Add(s);
    PassTranslations translations(distinct);
    EXPECT_EQ(MatchSegment(distinct, batch, translations, sources, c.j), c.number) << c.what;
  }
  // A text takes one translation.
  rg_WenBenShuZuLei sources;
  for (const char16_t* s : {u"a", u"a"}) sources.Add(s);
  PassTranslations translations(distinct);
  ASSERT_TRUE(translations.Put(2, u"A"));
  EXPECT_EQ(MatchSegment(distinct, {2, 3}, translations, sources, 1), 3);
  EXPECT_FALSE(translations.Put(3, u" \\u3000"));
  EXPECT_FALSE(translations.Has(3));
}

TEST(DocumentPassTest, ReassembleWritesWholePlacesOnly) {
  const CWString document = u"<img alt=\"One. Two.\"><p>x</p><p>\"y\"</p>";
  const ScannedDocument scan = ScanDocument(document);
  const CollectedTexts texts = CollectTexts(scan, 5, nullptr);
  ASSERT_EQ(TextsOf(texts), (std::vector<std::u16string>{u"One.", u"Two.", u"\"y\"", u"x"}));
  PassTranslations translations(texts.distinct);
  translations.Put(0, u"1&");
  translations.Put(2, u"<y>");
  translations.Put(3, u"X");
  // The value lacks one of its two translations, so it keeps its text.
  EXPECT_EQ(Reassemble(scan.Work(), texts, translations, false),
            u"<img alt=\"One. Two.\"><p>X</p><p>&lt;y&gt;</p>");
  translations.Put(1, u"2");
  // The blank between the value's two texts stays between their translations.
  EXPECT_EQ(Reassemble(scan.Work(), texts, translations, true),
            u"<img alt=\"1&amp; 2\"><p>X</p><p><y></p>");
}

// A reference that the sent text held as written comes back as written; when
// the sent text held the same characters from an escaped "&" too, the
// translation's occurrences take the source's forms in turn.
TEST(DocumentPassTest, AppendHtmlEscapedGivesEachReferenceItsSourcesForm) {
  const struct {
    const char16_t* translation;
    const char16_t* source;
    const char16_t* written;
  } cases[] = {
      {u"&#x41; & <b>", u"&#x41; &amp; &lt;b&gt;", u"&#x41; &amp; &lt;b&gt;"},
      {u"x&#10;y", u"a&#10;b", u"x&#10;y"},
      {u"x&#10;y", u"a&amp;#10;b", u"x&amp;#10;y"},
      {u"1: &#x41;, 2: &#x41;", u"&amp;#x41; or &#x41;", u"1: &amp;#x41;, 2: &#x41;"},
      // Past the source's occurrences, as written.
      {u"&#x41;&#x41;&#x41;", u"&#x41; &amp;#x41;", u"&#x41;&amp;#x41;&#x41;"},
  };
  for (const auto& c : cases) {
    CWString out;
    AppendHtmlEscaped(out, c.translation, c.source);
    EXPECT_EQ(out, c.written) << CWString(c.source);
  }
}
