#include "text/mini_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
  const char16_t* text;
  const char16_t* pattern;
  int32_t result;
  std::vector<CWString> captures;
};

std::vector<CWString> Items(const rg_WenBenShuZuLei& a) { return a.Items(); }

TEST(MiniPatternTest, MatchesAndCaptures) {
  const std::vector<Case> cases = {
      // Month with one digit: its optional second digit is skipped, the
      // capture stays open until the plain "-" closes it.
      {u"2024-3-05", u"\\d\\d\\d\\d-\\d\\d\\*-\\d\\d\\*", 1, {u"2024", u"3", u"05"}},
      {u"20240305", u"\\d\\d\\d\\d\\1\\d\\d\\*\\1\\d\\d\\*\\1", 1, {u"2024", u"03", u"05"}},
      // Greedy: the month takes two digits, the day is left with one.
      {u"2024035", u"\\d\\d\\d\\d\\1\\d\\d\\*\\1\\d\\d\\*\\1", 1, {u"2024", u"03", u"5"}},
      {u"2024-3", u"\\d\\d\\d\\d-\\d\\d", 0, {}},
      {u"ab", u"ab\\?\\*", 1, {}},
      {u"ab", u"ab\\?", 0, {}},
      {u"", u"", 0, {}},
      {u"abc", u"", 0, {}},
      {u"", u"\\d\\*", 1, {}},
      {u"", u"\\1", 1, {u""}},
      {u"a", u"a\\1", 1, {u""}},
      {u"-x", u"\\-x", 1, {u"-"}},
      {u"abcd", u"abc", 0, {}},
      {u"abc", u"abcd", 0, {}},
      {u"Abc", u"\\A\\a\\a", 1, {u"Abc"}},
      {u"ABC", u"\\A\\a\\a", 0, {}},
      {u"a", u"a\\", 0, {}},
      {u"", u"\\", 0, {}},
      {u"a\\", u"a\\\\", 1, {u"\\"}},
      // An optional plain character that is absent leaves the capture open.
      {u"12", u"\\d:\\*\\d", 1, {u"12"}},
      {u"1:2", u"\\d:\\*\\d", 1, {u"1", u"2"}},
      // A skipped escape item opens no capture.
      {u"x", u"\\d\\*x", 1, {}},
      // "\*" at the start of a pattern, or after a matched item, is nothing.
      {u"a", u"\\*a", 1, {}},
      {u"5", u"\\d\\*\\*", 1, {u"5"}},
      // "\?" takes any character, a CR and non-ASCII included.
      {u"年\r", u"\\?\\?", 1, {u"年\r"}},
      // Escaped letters other than the class letters are literal.
      {u"b", u"\\b", 1, {u"b"}},
      {u"d", u"\\b", 0, {}},
      // "\1" closes at the current position and may record several captures.
      {u"ab", u"\\a\\1\\a\\1", 1, {u"a", u"b"}},
      // Template 1 of the date-time values: 13 or 14 digits only.
      {u"2021090508053",
       u"\\d\\d\\d\\d\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*",
       1,
       {u"2021", u"09", u"05", u"08", u"05", u"3"}},
      {u"202109050805",
       u"\\d\\d\\d\\d\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*",
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CWString(c.text).ToUtf8() + " ~ " + CWString(c.pattern).ToUtf8());
    rg_WenBenShuZuLei captures{u"stale"};
    CWString whole = u"before";
    EXPECT_EQ(MatchPattern(c.text, c.pattern, whole, captures), c.result);
    EXPECT_EQ(Items(captures), c.captures);
    // The whole match is the text itself; a failure leaves the output alone.
    EXPECT_EQ(whole, c.result ? CWString(c.text) : CWString(u"before"));

    // A null capture array records nothing and gives the same result.
    rg_WenBenShuZuLei none = NullObject<rg_WenBenShuZuLei>();
    none.Add(u"kept");
    CWString unwanted = u"-1";
    EXPECT_EQ(MatchPattern(c.text, c.pattern, unwanted, none), c.result);
    EXPECT_EQ(unwanted, CWString(u"-1"));
    EXPECT_EQ(Items(none), std::vector<CWString>{u"kept"});
  }
}

}  // namespace
