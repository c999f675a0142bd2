#include "platform/ui/font_text.h"

#include <gtest/gtest.h>

#include <climits>

#include <QFont>

#include "platform/ui/host_widgets.h"

TEST(FontTextTest, ReadsTheSevenItemsByTheWindowLayersRules) {
  struct Case {
    const char16_t* text;
    FontSpec expected;
  };
  const Case cases[] = {
      {u", 11, 0, 0, 0, 0, 0", {u"", 15, 400, false, false, false, 0}},
      {u"Arial, 9, 1, 1, 1, 1, 0", {u"Arial", 12, 700, true, true, true, 0}},
      // Only "1" switches a style on here (the font description also takes
      // "true" and "真").
      {u"x, 12, true, 真, TRUE, yes, 0", {u"x", 16, 400, false, false, false, 0}},
      {u" 宋体 ,15", {u"宋体", 20, 400, false, false, false, 0}},
      // Angles are taken modulo 3600, a negative remainder made positive.
      {u", 0, 0, 0, 0, 0, -900", {u"", 0, 400, false, false, false, 2700}},
      {u", 0, 0, 0, 0, 0, 7300", {u"", 0, 400, false, false, false, 100}},
      // An eighth item and later ones are ignored.
      {u"a, 10, 1, 0, 0, 0, 0, 1, 1", {u"a", 13, 700, false, false, false, 0}},
      {u"", {u"", 0, 400, false, false, false, 0}},
  };
  for (const Case& c : cases) {
    FontSpec got = ParseFontText(c.text, 96);
    EXPECT_EQ(got, c.expected) << CWString(c.text);
  }
}

TEST(FontTextTest, FaceNamesKeepAtMostThirtyOneCharacters) {
  CWString face(40, u'F');
  FontSpec s = ParseFontText(face + u", 9", 96);
  EXPECT_EQ(s.face.Length(), 31);
}

TEST(FontTextTest, PixelHeightsRoundAndNeverOverflow) {
  struct Case {
    int64_t size;
    int32_t dpi;
    int32_t expected;
  };
  const Case cases[] = {
      {9, 96, 12},
      {11, 96, 15},
      {-11, 96, 15},
      {10, 96, 13},  // 13.33 rounds down
      {13, 96, 17},  // 17.33
      {1, 96, 1},
      {0, 96, 0},
      {15, 120, 25},
      // Sizes near the 32-bit limits: no overflow, the height is capped.
      {INT32_MAX, 96, kMaxFontPixelHeight},
      {INT32_MIN, 96, kMaxFontPixelHeight},
      {INT64_MIN + 1, 96, kMaxFontPixelHeight},
  };
  for (const Case& c : cases) EXPECT_EQ(FontPixelHeight(c.size, c.dpi), c.expected) << c.size;
  // A size item beyond the 32-bit range is clamped before it is scaled.
  EXPECT_EQ(ParseFontText(u", 99999999999999999999", 96).pixelHeight, kMaxFontPixelHeight);
  EXPECT_EQ(ParseFontText(u", -2147483648", 96).pixelHeight, kMaxFontPixelHeight);
}

TEST(FontTextTest, ToolkitFontFollowsTheText) {
  QFont f = FontFromText(u", 11, 1, 0, 1, 0, 0");
  EXPECT_EQ(f.pixelSize(), FontPixelHeight(11, ScreenDpi()));
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.underline());
  EXPECT_FALSE(f.italic());
  EXPECT_EQ(f.family(), DefaultFont().family());
  QFont d = FontFromText(u"");
  EXPECT_EQ(d.pointSize(), 9);  // the default 9-point font
}
