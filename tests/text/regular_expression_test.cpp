/*
 * Drives the wrapper from pattern to replaced text: Create hands the pattern to an engine object
 * held in RegExp, and Replace and Test on the wrapper then run that engine with the switches it
 * has at the time of the call. The engine is shared state, since a clone refers to the same one
 * and sees a pattern set through the other. Before a successful Create, Replace returns its source
 * and Test is false.
 */
#include "text/regular_expression.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/data_stream.h"

TEST(RegularExpressionTest, CreateSetsTheThreeSwitches) {
  rg_CorvaneZhengZeBiaoDaShiLei re;
  EXPECT_FALSE(re.RegExp);
  ASSERT_TRUE(re.Create(u"^v.*$"));
  ASSERT_TRUE(re.RegExp);
  EXPECT_TRUE(re.RegExp->IgnoreCase());
  EXPECT_TRUE(re.RegExp->Multiline());
  EXPECT_TRUE(re.RegExp->Global());
  EXPECT_EQ(re.RegExp->Pattern(), u"^v.*$");
  EXPECT_EQ(re.GetClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneZhengZeBiaoDaShiLei");
}

TEST(RegularExpressionTest, ReplaceCases) {
  const struct {
    const char16_t* pattern;
    const char16_t* source;
    const char16_t* replacement;
    const char16_t* want;
  } cases[] = {
      // Whole lines from "^" to "$": every matching line of a CR LF text, case ignored.
      {u"^version .*$", u"Title\r\nVersion 1.0\r\nbody\r\nversion 2", u"Version 3",
       u"Title\r\nVersion 3\r\nbody\r\nVersion 3"},
      {u"^#.*$", u"a\n#b\nc\n#d", u"-", u"a\n-\nc\n-"},
      {u"a", u"cAt bat", u"[$&]", u"c[A]t b[a]t"},
      {u"(\\w+)@(\\w+)", u"me@host you@there", u"$2 at $1", u"host at me there at you"},
      {u"x", u"axb", u"$$", u"a$b"},
      {u"x", u"axb", u"[$`|$']", u"a[a|b]b"},
      {u"x", u"axb", u"$0$9$", u"a$0$9$b"},
      {u"(x)", u"axb", u"$10", u"ax0b"},
      {u"(x)(y)?", u"axb", u"<$1$2>", u"a<x>b"},
      {u"x*", u"abc", u"-", u"-a-b-c-"},
      {u"中", u"中文中", u"zh", u"zh文zh"},
      {u"nomatch", u"text", u"y", u"text"},
  };
  // Each row runs on the engine and on the wrapper, which must agree. With a single group, "$10"
  // is group 1 followed by a literal 0, so "axb" gives "ax0b". "x*" matches empty at positions 0
  // to 3 of "abc", hence four dashes.
  for (const auto& c : cases) {
    rg_CorvaneZhengZeBiaoDaShiLei re;
    ASSERT_TRUE(re.Create(c.pattern)) << CWString(c.pattern);
    EXPECT_EQ(re.RegExp->Replace(c.source, c.replacement), CWString(c.want)) << CWString(c.pattern);
    EXPECT_EQ(re.Replace(c.source, c.replacement), CWString(c.want));
  }
}

TEST(RegularExpressionTest, GlobalOffReplacesTheFirstMatchOnly) {
  rg_CorvaneZhengZeBiaoDaShiLei re;
  ASSERT_TRUE(re.Create(u"o"));
  // Switches changed on the engine apply to the next call without another Create.
  re.RegExp->SetGlobal(false);
  EXPECT_EQ(re.Replace(u"foo", u"0"), u"f0o");
  re.RegExp->SetIgnoreCase(false);
  EXPECT_EQ(re.Replace(u"FOo", u"0"), u"FO0");
  EXPECT_TRUE(re.Test(u"xo"));
  EXPECT_FALSE(re.Test(u"xO"));
}

TEST(RegularExpressionTest, InvalidPatternFailsAndLeavesTextsUnchanged) {
  rg_CorvaneZhengZeBiaoDaShiLei re;
  EXPECT_EQ(re.Replace(u"abc", u"x"), u"abc");  // nothing created yet
  EXPECT_FALSE(re.Test(u"abc"));
  for (const char16_t* bad : {u"(", u"[a-", u"a{2,1}", u"*"}) {
    EXPECT_FALSE(re.Create(bad)) << CWString(bad);
    // A failed Create still leaves an engine behind, so a non-null RegExp does not mean a usable
    // pattern; IsValid tells.
    ASSERT_TRUE(re.RegExp);
    EXPECT_FALSE(re.RegExp->IsValid());
    EXPECT_EQ(re.Replace(u"a(b", u"x"), u"a(b");
    EXPECT_FALSE(re.Test(u"a(b"));
  }
  EXPECT_TRUE(re.Create(u"b"));  // a later good pattern works again
  EXPECT_EQ(re.Replace(u"a(b", u"x"), u"a(x");
}

TEST(RegularExpressionTest, CopiesShareTheEngineAndEqualOnlyThemselves) {
  rg_CorvaneZhengZeBiaoDaShiLei a, b;
  ASSERT_TRUE(a.Create(u"x"));
  ASSERT_TRUE(b.Create(u"x"));
  EXPECT_TRUE(a.IsEqual(a));
  EXPECT_FALSE(a.IsEqual(b));
  std::unique_ptr<CBaseObject> clone(a.Clone());
  auto* c = static_cast<rg_CorvaneZhengZeBiaoDaShiLei*>(clone.get());
  EXPECT_FALSE(a.IsEqual(*c));
  EXPECT_TRUE(c->RegExp.SameBody(a.RegExp));
  a.RegExp->SetPattern(u"y");  // the clone works on the same engine
  EXPECT_EQ(c->Replace(u"xy", u"-"), u"x-");
  // The two holders are the original and its clone; b built an engine of its own from the same
  // pattern.
  EXPECT_EQ(a.RegExp.UseCount(), 2);
  c->Reset();
  EXPECT_FALSE(c->RegExp);
  EXPECT_EQ(a.RegExp.UseCount(), 1);

  CMemoryStreamDevice device;
  CDataStream out(&device);
  a.WriteToStream(&out);
  out.Flush();
  EXPECT_TRUE(device.Bytes().empty());  // streams as nothing
}
