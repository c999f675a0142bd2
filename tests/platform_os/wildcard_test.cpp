/*
 * Runs a table of patterns and names through the wildcard matcher, which must match the whole name
 * and follow Windows habits rather than those of a Unix shell.
 */
#include "platform/os/wildcard.h"

#include <gtest/gtest.h>

#include "base/wstring.h"

namespace {

TEST(WildcardTest, Cases) {
  // "*.*" also takes names without a dot. A three-letter extension takes longer ones that begin
  // with it, so "*.htm" finds page.html, but "*.tx" does not find a.txt. Case is ignored for ASCII
  // letters and not for "Ä".
  struct Case {
    const char16_t* pattern;
    const char16_t* name;
    bool want;
  } cases[] = {
      {u"*", u"anything", true},
      {u"*", u"a.b.c", true},
      {u"*.*", u"noext", true},
      {u"*.*", u"a.b", true},
      {u"a.*", u"a", true},
      {u"a.*", u"ab", false},
      {u"*.htm", u"page.htm", true},
      {u"*.htm", u"PAGE.HTM", true},
      {u"*.htm", u"page.html", true},
      {u"*.htm", u"page.htmlx", true},
      {u"*.htm", u"page.ht", false},
      {u"*.htm", u"page.htm.bak", false},
      {u"*.htm", u"page.xhtml", false},
      {u"*.txt", u"a.TxT", true},
      {u"*.tx", u"a.txt", false},
      {u"*.html", u"a.htm", false},
      {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},
      {u"a?c", u"a\U0001F600c", true},  // "?" takes a whole character
      {u"*b*", u"abc", true},
      {u"*b*", u"ac", false},
      {u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaa", false},
      {u"文*.txt", u"文章.txt", true},
      {u"Ä*", u"ä1", false},
      {u"", u"x", false},
      {u"*", u"", false},
      {u"abc", u"ABC", true},
      {u"abc", u"abcd", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.want)
        << CWString(c.pattern) << " ~ " << CWString(c.name);
  }
}

}  // namespace
