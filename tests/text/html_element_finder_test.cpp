/*
 * Runs selectors and tag helpers over short HTML pages and checks both the text returned and the
 * state left in the finder's public fields. An index of -1 fills Results with start and end
 * offsets, which ElementText turns back into text, while an index from 0 up returns one element
 * directly. Offsets in the finder count bytes of UTF-16LE, two for each code unit, so the tests
 * halve or double them when comparing with positions in a text. A slow search built from the
 * finder's own steps gives the reference for random pages.
 */
#include "text/html_element_finder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/data_stream.h"
#include "platform/os/ui_hooks.h"

namespace {

std::vector<CWString> AllElements(rg_CorvaneWangYeJieXiLei& f) {
  std::vector<CWString> out;
  for (int32_t i = 0; i < f.Results.GetCount(); ++i) out.push_back(f.ElementText(i));
  return out;
}

// The finder's patterns are UTF-16LE bytes, so a pattern of n code units takes 2n bytes: "<a"
// gives 4, the length passed to FindOpeningTag.
CByteBuffer Bytes(const CWString& text) { return CByteBuffer(text.ToUtf16LE()); }

// One element of the reference search, with end one past its last unit. The two counts mean
// something only when counted is true.
struct Span {
  int32_t start, end;  // code units
  int32_t opening, closing;
  bool counted;
  // Compares the bounds alone, so spans built from Results with zero counts can equal the
  // reference's spans; the counts are checked separately.
  bool operator==(const Span& o) const { return start == o.start && end == o.end; }
};

// The counting search step by step, through the finder's own search steps,
// for selectors without attributes: the behaviour the fast search must keep.
std::vector<Span> CountingSearch(const CWString& page, const CWString& tag,
                                 rg_CorvaneWangYeJieXiLei& f) {
  const CWString lower = page.LowerAscii();
  f.LowerPageBytes = Bytes(lower);
  const bool anyTag = tag.IsEmpty();
  f.OpenPattern = Bytes(u"<" + tag);
  f.OpenPatternLength = f.OpenPattern.Size();
  CWString closeText = u"</" + tag + u">";
  f.NestedOpenPattern = f.OpenPattern;
  f.NestedOpenPatternLength = f.OpenPatternLength;
  f.ClosePattern = Bytes(closeText);
  std::vector<Span> out;
  int32_t position = -1;
  // FindOpeningTag moves position on to the next candidate; -1 starts at the front of the page. It
  // counts bytes, hence the halving below.
  while (f.FindOpeningTag(f.OpenPattern, f.OpenPatternLength, position)) {
    const int32_t p = position / 2;
    // Takes the first plain ">" and ignores quotes. That agrees with the finder's quote-aware tag
    // end because the one quoted value among RandomPage's pieces holds no ">".
    const int32_t gt = lower.FindChar(u'>', p + 1);
    if (gt < 0) break;
    const CWString tagText = page.Mid(p, gt - p + 1);
    // The bare "<" pattern also stops at closing tags. They are passed over before the patterns
    // change, so those of the last opening tag stay in place.
    if (anyTag && tagText.StartsWith(u"</")) continue;
    if (anyTag) {
      const CWString name = TagNameOf(tagText).LowerAscii();
      // Without a tag in the selector, each opening tag decides for itself what closes it. "<P>"
      // gives "</p>" and "<p"; "< x>" has an empty name and gives "</>" and "<".
      closeText = u"</" + name + u">";
      f.ClosePattern = Bytes(closeText);
      f.NestedOpenPattern = Bytes(u"<" + name);
      f.NestedOpenPatternLength = f.NestedOpenPattern.Size();
    }
    // The tag alone is the element until a balanced closing tag moves end, so an unclosed "<p>"
    // stays three units long.
    Span s{p, gt + 1, 0, 0, false};
    if (!tagText.EndsWith(u"/>")) {
      // The counts add up over the calls for one element, so they restart here. A tag ending in
      // "/>" skips this and leaves the previous element's counts standing.
      f.NestingCounts = CNestingCounts();
      s.counted = true;
      int32_t countStart = position;
      int32_t from = p;
      for (;;) {
        // Tries the closing tags in turn. In "<div><div></div></div>" the one at unit 10 still has
        // a nested opening unmatched and is refused; the one at unit 16 balances, so end becomes
        // 16 + 6 = 22.
        const int32_t j = lower.Find(closeText, from + 1);
        if (j < 0) break;
        if (f.IsNestingBalanced(countStart, j * 2)) {
          s.end = j + closeText.Length();
          break;
        }
        from = j;
      }
      s.opening = f.NestingCounts.opening;
      s.closing = f.NestingCounts.closing;
    }
    out.push_back(s);
  }
  return out;
}

// Joins 0 to 40 pieces without regard to sense, so pages hold unclosed, stray, self-closed and
// mixed-case tags, and names that begin alike, such as "a", "a1" and "abbr".
CWString RandomPage(std::mt19937& rng) {
  static const char16_t* const kPieces[] = {u"<div>",       u"</div>",  u"<DIV class='a b'>",
                                            u"<div/>",      u"</div >", u"<div",
                                            u"<p>",         u"</p>",    u"<P>",
                                            u"<a>",         u"</a>",    u"<a1>",
                                            u"<abbr>",      u"</A>",    u"<a/b>",
                                            u"</ab>",       u"< x>",    u"</>",
                                            u"<",           u">",       u"x",
                                            u" ",           u"<!--",    u"-->",
                                            u"<b\n",        u"中",      u"/>",
                                            u"<br/>",       u"<p-x>",   u"</p-x>",
                                            u"<div\tid=q>", u"\r\n"};
  std::uniform_int_distribution<int> pick(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 40);
  CWString page;
  for (int n = length(rng); n > 0; --n) page += kPieces[pick(rng)];
  return page;
}

}  // namespace

// An empty want means that no element has that index. Indexes follow the order of the opening
// tags, so a nested element comes right after the one around it. Several attributes in a selector
// are alternatives: "div,class=a,id=b" takes a div that meets either. An attribute named without a
// value needs a "=" in the tag, so "<a href>" is passed over and "<a href=''>" is found.
TEST(HtmlElementFinderTest, IndexedFindCases) {
  const struct {
    const char16_t* page;
    const char16_t* selector;
    int32_t index;
    const char16_t* want;
  } cases[] = {
      {u"<html><HEAD><title>x</title></HEAD></html>", u"head", 0, u"<HEAD><title>x</title></HEAD>"},
      {u"<header>a</header><head1>b</head1><head >c</head>", u"head", 0, u"<head >c</head>"},
      {u"<header>a</header><head/>x", u"HEAD", 0, u"<head/>"},
      {u"<div><div>a</div>b</div>", u"div", 0, u"<div><div>a</div>b</div>"},
      {u"<div><div>a</div>b</div>", u"div", 1, u"<div>a</div>"},
      {u"<div><div>a</div>b</div>", u"div", 2, u""},
      {u"<div class=x>abc", u"div", 0, u"<div class=x>"},
      {u"a<br/>b", u"br", 0, u"<br/>"},
      {u"<p>a</p><p", u"p", 1, u""},
      {u"<p", u"p", 0, u""},
      {u"<a href='x'>1</a><abbr>2</abbr><a1>3</a1>", u"a", 1, u""},
      {u"<ul><li>a<li>b</li></ul>", u"li", 0, u"<li>"},
      {u"<ul><li>a<li>b</li></ul>", u"li", 1, u"<li>b</li>"},
      {u"<meta name='refresh'><meta http-equiv='REFRESH' content='1'>", u"meta,http-equiv=refresh",
       0, u"<meta http-equiv='REFRESH' content='1'>"},
      {u"<meta http-equiv=refresh>", u"meta, HTTP-EQUIV = Refresh", 0,
       u"<meta http-equiv=refresh>"},
      {u"<meta name='refresh'>", u"meta,http-equiv=refresh", 0, u""},
      {u"<div class='x'>1</div><div class='a x'>2</div>", u"div,class=a,id=b", 0,
       u"<div class='a x'>2</div>"},
      {u"<div class='ab'>1</div><div id=b>2</div>", u"div,class=a,id=b", 0, u"<div id=b>2</div>"},
      {u"<div class='ab'>1</div>", u"div,class=a b", 0, u""},
      {u"<a href>0</a><a href=''>1</a><a href='x'>2</a>", u"a,href", 0, u"<a href=''>1</a>"},
      {u"<a href>0</a><a href=''>1</a><a href='x'>2</a>", u"a,href", 1, u"<a href='x'>2</a>"},
      {u"<span class='Big red'>1</span><span class='red'>2</span>", u"<span class=\"RED big\">", 0,
       u"<span class='Big red'>1</span>"},
      {u"<span>1</span><span class='red'>2</span>", u"<span class=red>", 0,
       u"<span class='red'>2</span>"},
      {u"<p>one</p><p>two</p>", u"<p>", 1, u"<p>two</p>"},
      {u"<!DOCTYPE html><p>x</p>", u"", 0, u"<!DOCTYPE html>"},
      {u"</i><b>x</b>", u"", 0, u"<b>x</b>"},
      {u"<div>\r\n<div>中</div></DIV>", u"div", 0, u"<div>\r\n<div>中</div></DIV>"},
      // A ">" inside a quoted value does not end the tag; an unclosed quote
      // is no quote.
      {u"<a href=\"#\" title=\"a > b\">Link</a>x", u"a", 0,
       u"<a href=\"#\" title=\"a > b\">Link</a>"},
      {u"<p><a onclick='if (n>0) go()'>L</a></p>", u"a", 0, u"<a onclick='if (n>0) go()'>L</a>"},
      {u"<div data-x=\"a>b\"/>x</div>", u"div", 0, u"<div data-x=\"a>b\"/>"},
      {u"<a title=\"x>y</a>", u"a", 0, u"<a title=\"x>y</a>"},
      {u"no tags here", u"div", 0, u""},
      {u"", u"", 0, u""},
  };
  for (const auto& c : cases) {
    rg_CorvaneWangYeJieXiLei f;
    EXPECT_EQ(f.FindElement(c.page, c.selector, c.index), CWString(c.want))
        << CWString(c.page) << " / " << CWString(c.selector) << " / " << c.index;
    EXPECT_TRUE(f.LowerPageBytes.IsEmpty());
    // A failed find does not set LastElementText, so it is compared only for rows that find
    // something.
    if (c.want[0] != 0) {
      EXPECT_EQ(f.LastElementText, c.want);
    }
  }
}

// A quoted value reaches at most 4,096 units from the tag's "<": a quote that
// does not close within them opens no value, and the first ">" ends the tag.
TEST(HtmlElementFinderTest, HtmlTagEndBoundsTheQuotedValue) {
  // The text before the x's is 10 units long. The first ">" is therefore at 10 + 4000 = 4010, the
  // quote at 4012 and the real end at 4013. With 5000 x's the quote closes too late, and the ">"
  // at 5010 counts.
  const CWString near = u"<a title=\"" + CWString(4000, u'x') + u">y\">z";
  EXPECT_EQ(HtmlTagEnd(near.View(), 0), 4013);
  const CWString far = u"<a title=\"" + CWString(5000, u'x') + u">y\">z";
  EXPECT_EQ(HtmlTagEnd(far.View(), 0), 5010);
  EXPECT_EQ(HtmlTagEnd(far.View(), 0, 5010), 5010);
}

TEST(HtmlElementFinderTest, IndexedFindLeavesPageAndResultsAlone) {
  rg_CorvaneWangYeJieXiLei f;
  EXPECT_EQ(f.FindElement(u"<p>a</p><p>b</p>", u"p", -1), u"2");
  const CByteBuffer page = f.PageBytes;
  EXPECT_EQ(f.FindElement(u"<div>x</div>", u"div", 0), u"<div>x</div>");
  EXPECT_EQ(f.PageBytes, page);
  EXPECT_EQ(f.Results.GetCount(), 2);
  EXPECT_EQ(f.ElementText(1), u"<p>b</p>");
  EXPECT_EQ(f.FindElement(u"<div>x</div>", u"span", 0), u"");
  EXPECT_EQ(f.PageBytes, page);
  EXPECT_EQ(f.LastElementText, u"<div>x</div>");  // kept from the last success
  // The length follows the last page searched, 12 units or 24 bytes, while PageBytes still holds
  // the 32 bytes of the collected page. After an indexed find the two do not belong together.
  EXPECT_EQ(f.PageByteLength, 24);
}

TEST(HtmlElementFinderTest, CollectingFind) {
  rg_CorvaneWangYeJieXiLei f;
  const CWString page = u"<!DOCTYPE html><!-- c --><P>x<b>y</b></P>";
  EXPECT_EQ(f.FindElement(page, u"", -1), u"4");
  EXPECT_EQ(AllElements(f), (std::vector<CWString>{u"<!DOCTYPE html>", u"<!-- c -->",
                                                   u"<P>x<b>y</b></P>", u"<b>y</b>"}));
  // The doctype takes 15 units and the comment 10, so "<P>" starts at unit 25. EndOffset is one
  // past the element's last byte.
  EXPECT_EQ(f.Results[2].StartOffset, 25 * 2);
  EXPECT_EQ(f.Results[2].EndOffset, page.Length() * 2);
  EXPECT_EQ(f.FindElement(page, u"b", -1, true), u"5");  // appended
  EXPECT_EQ(f.FindElement(page, u"b", -1), u"1");        // cleared first
  EXPECT_EQ(f.FindElement(page, u"table", -1), u"0");
  EXPECT_EQ(f.ElementText(0), u"");
  EXPECT_EQ(f.ElementText(-1), u"");
}

TEST(HtmlElementFinderTest, CollectElementsOrdersByStartAndKeepsDuplicates) {
  rg_CorvaneWangYeJieXiLei f;
  const CWString page = u"<div class='a'><p>1</p></div><p>2</p>";
  // Blanks around a selector are dropped. The selectors find starts 15 and 29, then 0, then 0
  // again; sorting by start puts both copies of the div first.
  f.CollectElements(page, u" p | div,class=a | div ");
  EXPECT_EQ(AllElements(f),
            (std::vector<CWString>{u"<div class='a'><p>1</p></div>",
                                   u"<div class='a'><p>1</p></div>", u"<p>1</p>", u"<p>2</p>"}));
  f.CollectElements(u"<i>x</i>", u"||");  // no selector: any tag
  EXPECT_EQ(AllElements(f), (std::vector<CWString>{u"<i>x</i>"}));
}

// A keep word protects an element that has it in its own tag, whatever the case. It does not
// protect an element nested in one that goes: the div in the fourth row takes the kept paragraph
// with it. An empty selector list deletes nothing, unlike in CollectElements, where a list without
// selectors means any tag.
TEST(HtmlElementFinderTest, DeleteElementsCases) {
  const struct {
    const char16_t* page;
    const char16_t* selectors;
    const char16_t* keep;
    const char16_t* want;
  } cases[] = {
      {u"a<noscript>x</noscript>b<NOSCRIPT><noscript>y</noscript></NOSCRIPT>c", u"noscript", u"",
       u"abc"},
      {u"<div class='ads'>1</div><div id='main'>2</div>", u"div", u"ads",
       u"<div class='ads'>1</div>"},
      {u"<div class='ads'><div>in</div></div>", u"div", u"ADS|other", u"<div class='ads'></div>"},
      {u"<div><p class='ads'>in</p></div>", u"div|p", u"ads", u""},
      {u"<p>keep</p>", u"", u"", u"<p>keep</p>"},
      {u"<p>a</p>", u"b", u"", u"<p>a</p>"},
      // The elements found are cut where they were found: removing the <i>
      // element forms a text equal to the <b> element in front of the real one,
      // which must stay.
      {u"<<i>1</i>b>x</b> <b>x</b>", u"i|b", u"", u"<b>x</b> "},
      {u"<b>x</b><!-- <b>x</b> -->", u"b", u"", u"<!--  -->"},
      {u"<ul><li>a<li>b</li></ul><li>", u"li", u"", u"<ul>a</ul>"},
  };
  for (const auto& c : cases) {
    rg_CorvaneWangYeJieXiLei f;
    EXPECT_EQ(f.DeleteElements(c.page, c.selectors, c.keep), CWString(c.want))
        << CWString(c.page) << " / " << CWString(c.selectors);
  }
  rg_CorvaneWangYeJieXiLei f;
  f.DeleteElements(u"<b>x</b><i>1</i><i><i>2</i></i>", u"b|i", u"");
  // Results holds the last selector's elements, longest first, of equally
  // long ones the later first.
  EXPECT_EQ(AllElements(f), (std::vector<CWString>{u"<i><i>2</i></i>", u"<i>2</i>", u"<i>1</i>"}));
}

TEST(HtmlElementFinderTest, MatchesTheCountingSearch) {
  // The fixed seed makes a failing page come back on the next run with the same standard library.
  std::mt19937 rng(20240607);
  int checked = 0;
  for (int round = 0; round < 600; ++round) {
    const CWString page = RandomPage(rng);
    for (const char16_t* tag : {u"", u"div", u"a", u"p", u"p-x", u"b"}) {
      rg_CorvaneWangYeJieXiLei reference;
      const std::vector<Span> want = CountingSearch(page, tag, reference);
      rg_CorvaneWangYeJieXiLei f;
      f.FindElement(page, tag, -1);
      std::vector<Span> got;
      // Results holds byte offsets, while the reference spans are in code units.
      for (const auto& r : f.Results)
        got.push_back({r.StartOffset / 2, r.EndOffset / 2, 0, 0, false});
      ASSERT_EQ(got, want) << "page «" << page << "» tag «" << CWString(tag) << "»";
      // The state the search leaves behind.
      if (!want.empty()) {
        EXPECT_EQ(f.ClosePattern, reference.ClosePattern) << page;
        EXPECT_EQ(f.NestedOpenPattern, reference.NestedOpenPattern) << page;
        EXPECT_EQ(f.NestingCounts.opening, reference.NestingCounts.opening) << page;
        EXPECT_EQ(f.NestingCounts.closing, reference.NestingCounts.closing) << page;
      }
      // Indexed finds give the same elements and leave the same counts.
      for (size_t k = 0; k < want.size(); ++k) {
        rg_CorvaneWangYeJieXiLei g;
        ASSERT_EQ(g.FindElement(page, tag, static_cast<int32_t>(k)),
                  page.Mid(want[k].start, want[k].end - want[k].start))
            << "page «" << page << "» tag «" << CWString(tag) << "» index " << k;
        // A self-closed element runs no nesting count, so there is nothing of its own to compare.
        if (want[k].counted) {
          EXPECT_EQ(g.NestingCounts.opening, want[k].opening) << page << " " << k;
          EXPECT_EQ(g.NestingCounts.closing, want[k].closing) << page << " " << k;
        }
        ++checked;
      }
    }
  }
  // Guards against a run that passes because the random pages held hardly any elements.
  EXPECT_GT(checked, 1000);
}

TEST(HtmlElementFinderTest, SearchStepsOnTheirOwn) {
  rg_CorvaneWangYeJieXiLei f;
  f.LowerPageBytes = Bytes(u"<abbr><a1><a><a");
  const CByteBuffer a = Bytes(u"<a");
  int32_t position = -1;
  // "<abbr>" and "<a1>" take 6 + 4 units, so "<a>" starts at unit 10, byte 20, and the last "<a"
  // at unit 13, byte 26. The failed search sets position back to -1, which lets the next pattern
  // start from the front.
  ASSERT_TRUE(f.FindOpeningTag(a, 4, position));
  EXPECT_EQ(position, 20);  // «<a>», not «<abbr» or «<a1»
  ASSERT_TRUE(f.FindOpeningTag(a, 4, position));
  EXPECT_EQ(position, 26);  // at the end of the page
  EXPECT_FALSE(f.FindOpeningTag(a, 4, position));
  EXPECT_EQ(position, -1);
  const CByteBuffer lt = Bytes(u"<");
  ASSERT_TRUE(f.FindOpeningTag(lt, 2, position));
  EXPECT_EQ(position, 0);

  // «<div><div></div></div>»: the first «</div>» is not the outer closing tag.
  f.LowerPageBytes = Bytes(u"<div><div></div></div>");
  f.NestedOpenPattern = Bytes(u"<div");
  f.NestedOpenPatternLength = 8;
  f.ClosePattern = Bytes(u"</div>");
  int32_t countStart = 0;
  // The outer tag and the closing tag under test are left out of the counts. Up to byte 20 there
  // is one nested opening and no closing, so the answer is no; up to byte 32 there is one of each.
  // countStart has moved to the nested "<div" at byte 10, so the second call does not count it
  // again.
  EXPECT_FALSE(f.IsNestingBalanced(countStart, 20));
  EXPECT_EQ(f.NestingCounts.opening, 1);
  EXPECT_EQ(f.NestingCounts.closing, 0);
  EXPECT_EQ(countStart, 10);
  EXPECT_TRUE(f.IsNestingBalanced(countStart, 32));
  EXPECT_EQ(f.NestingCounts.closing, 1);
}

TEST(HtmlElementFinderTest, DrainsWindowMessagesWhileSearching) {
  int calls = 0;
  UiHooks hooks = GetUiHooks();
  // The hook refers to a local variable, so ResetUiHooks must run before this test returns. The
  // other hooks are kept by changing a copy of the current set.
  hooks.doEvents = [&calls] { ++calls; };
  SetUiHooks(hooks);
  rg_CorvaneWangYeJieXiLei f;
  f.CollectElements(u"<p>1</p><p>2</p><p>3</p>", u"p");
  ResetUiHooks();
  EXPECT_GE(calls, 6);  // each candidate tag and each record of the start sort
}

TEST(HtmlElementFinderTest, TagNameOfCases) {
  const struct {
    const char16_t* tag;
    const char16_t* want;
  } cases[] = {{u"</div>", u"div"},
               {u"<br/>", u"br"},
               {u"<a href='x'>", u"a"},
               {u"div class", u"div"},
               {u"<DIV\r\nid=x>", u"DIV"},
               {u"<abc", u"abc"},
               {u"< x>", u""},
               {u"", u""},
               {u"<", u""},
               {u"a b<c>", u""},
               {u"<!-- x -->", u"!--"},
               {u"<p>", u"p"}};
  // The name keeps the case of the tag, which is why CountingSearch lowers it before building
  // patterns.
  for (const auto& c : cases) EXPECT_EQ(TagNameOf(c.tag), CWString(c.want)) << CWString(c.tag);
}

TEST(HtmlElementFinderTest, TagAttributeGetAndSet) {
  // With two arguments the value is read, without its quotes and outer blanks; an absent attribute
  // reads as empty text. With three, the changed tag is returned: an existing attribute is
  // replaced where it stands, a new one goes right after the tag name, and text without a tag
  // comes back unchanged.
  EXPECT_EQ(TagAttribute(u"<a href = ' x ' >", u"HREF"), u"x");
  EXPECT_EQ(TagAttribute(u"<a href='x'>", u"title"), u"");
  EXPECT_EQ(TagAttribute(u"<script>location.href = '/a'</script>", u"location.href"), u"/a");
  const struct {
    const char16_t* tag;
    const char16_t* name;
    const char16_t* value;
    const char16_t* want;
  } cases[] = {
      {u"<img src='a'>", u"alt", u"pic", u"<img alt=\"pic\" src='a'>"},
      {u"<br a=b/>", u"a", u"c", u"<br a=\"c\"/>"},
      {u"<img src='a' alt='old'>", u"ALT", u"new", u"<img src='a' ALT=\"new\">"},
      {u"<input disabled value='x'>", u"value", u"y", u"<input disabled value=\"y\">"},
      {u"<p>", u"id", u"", u"<p id=\"\">"},
      {u"no tag", u"id", u"v", u"no tag"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TagAttribute(c.tag, c.name, CWString(c.value)), CWString(c.want)) << CWString(c.tag);
  }
}

TEST(HtmlElementFinderTest, SortPositionsByStartIsStable) {
  CObjectArray<rg_CorvaneWeiZhiLei> records;
  const int32_t starts[] = {8, 2, 8, 0, 2};
  for (int i = 0; i < 5; ++i) {
    rg_CorvaneWeiZhiLei r;
    r.StartOffset = starts[i];
    // EndOffset carries the record's original index, so the result shows how ties were ordered:
    // starts 0, 2, 2, 8, 8 come from records 3, 1, 4, 0, 2.
    r.EndOffset = i;
    records.Add(r);
  }
  const auto sorted = SortPositionsByStart(records);
  std::vector<int32_t> order;
  for (const auto& r : sorted) order.push_back(r.EndOffset);
  EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 4, 0, 2}));
  EXPECT_TRUE(SortPositionsByStart(CObjectArray<rg_CorvaneWeiZhiLei>()).IsEmpty());
}

TEST(HtmlElementFinderTest, StandardOperations) {
  rg_CorvaneWangYeJieXiLei f;
  f.FindElement(u"<p>a</p>", u"p", -1);
  // Clone hands over a new object, which the unique_ptr deletes; c is only a typed view of it.
  std::unique_ptr<CBaseObject> clone(f.Clone());
  auto* c = static_cast<rg_CorvaneWangYeJieXiLei*>(clone.get());
  EXPECT_EQ(c->Results.GetCount(), 1);
  EXPECT_EQ(c->ElementText(0), u"<p>a</p>");
  EXPECT_TRUE(f.IsEqual(f));
  EXPECT_FALSE(f.IsEqual(*c));  // Results must be the very same array

  CMemoryStreamDevice device;
  {
    // The block ends the writer's life before the bytes it wrote are taken from the device.
    CDataStream out(&device);
    f.WriteToStream(&out);
    out.Flush();
    EXPECT_EQ(out.Error(), 0);
  }
  CMemoryStreamDevice in(device.Bytes());
  CDataStream reader(&in);
  rg_CorvaneWangYeJieXiLei back;
  back.ReadFromStream(&reader);
  EXPECT_EQ(reader.Error(), 0);
  EXPECT_EQ(back.PageBytes, f.PageBytes);
  EXPECT_EQ(back.ElementText(0), u"<p>a</p>");
  EXPECT_EQ(back.ClosePattern, f.ClosePattern);
  c->Reset();
  EXPECT_TRUE(c->Results.IsEmpty());
  EXPECT_TRUE(c->PageBytes.IsEmpty());
}
