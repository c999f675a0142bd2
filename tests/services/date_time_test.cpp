/*
 * Tests a date-time value made of six integer fields, where -1 means unset. Numbered templates
 * serve both directions: they format a value and, turned into patterns, recognise a text whose
 * captures fill the fields. Values also come from OLE day numbers, from a byte stream and from the
 * clock, which is used for an empty text or a small day number. The clock is shared by all values
 * and can be replaced, so a test that does so has to restore it. Comparison and counting in
 * seconds take a precision that selects the fields.
 */
#include "services/date_time.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "base/data_stream.h"

namespace {

using DateTime = rg_CorvaneRiJiShiJianLei;
using Fields = std::array<int32_t, 6>;

// Puts the fields in a fixed order, year to second, so that one comparison covers all six.
Fields Of(const DateTime& v) { return {v.year, v.month, v.day, v.hour, v.minute, v.second}; }

DateTime Make(Fields f) {
  DateTime v;
  v.year = f[0];
  v.month = f[1];
  v.day = f[2];
  v.hour = f[3];
  v.minute = f[4];
  v.second = f[5];
  return v;
}

constexpr Fields kUnset = {-1, -1, -1, -1, -1, -1};

TEST(DateTimeTest, TemplatePatterns) {
  // A digit followed by \* may be missing, which is how "2021-9-5" fits the same pattern as
  // "2021-09-05". The list must stay in step with the template table, since entries are matched by
  // index.
  const char16_t* expected[kDateTimeTemplateCount] = {
      u"\\d\\d\\d\\d\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*\\1\\d\\d\\*",
      u"\\d\\d\\d\\d/\\d\\d\\*/\\d\\d\\* \\d\\d\\*:\\d\\d\\*:\\d\\d\\*",
      u"\\d\\d\\d\\d-\\d\\d\\*-\\d\\d\\* \\d\\d\\*:\\d\\d\\*:\\d\\d\\*",
      u"\\d\\d\\d\\d年\\d\\d\\*月\\d\\d\\*日\\d\\d\\*时\\d\\d\\*分\\d\\d\\*秒",
      u"\\d\\d\\d\\d/\\d\\d\\*/\\d\\d\\*/\\d\\d\\*/\\d\\d\\*/\\d\\d\\*",
      u"\\d\\d\\d\\d-\\d\\d\\*-\\d\\d\\*-\\d\\d\\*-\\d\\d\\*-\\d\\d\\*",
      u"\\d\\d\\d\\d/\\d\\d\\*/\\d\\d\\*",
      u"\\d\\d\\d\\d-\\d\\d\\*-\\d\\d\\*",
      u"\\d\\d\\d\\d年\\d\\d\\*月\\d\\d\\*日",
      u"\\d\\d\\*:\\d\\d\\*:\\d\\d\\*",
      u"\\d\\d\\*-\\d\\d\\*-\\d\\d\\*",
      u"\\d\\d\\*时\\d\\d\\*分\\d\\d\\*秒",
  };
  for (int i = 0; i < kDateTimeTemplateCount; ++i) {
    EXPECT_EQ(DateTemplateToPattern(g_DateTimeTemplates[i]), CWString(expected[i])) << i + 1;
  }
  EXPECT_EQ(DateTemplateToPattern(u"no tags"), CWString(u"no tags"));
}

// Every template written and read back, with the fields it carries.
TEST(DateTimeTest, EveryTemplateBothWays) {
  struct Case {
    int number;  // 1-based template number
    const char16_t* text;
    Fields fields;
  };
  // Month, day, hour, minute and second have one digit, so the expected texts also show the
  // padding to two.
  const DateTime value = Make({2021, 9, 5, 8, 5, 3});
  const std::vector<Case> cases = {
      {1, u"20210905080503", {2021, 9, 5, 8, 5, 3}},
      {2, u"2021/09/05 08:05:03", {2021, 9, 5, 8, 5, 3}},
      {3, u"2021-09-05 08:05:03", {2021, 9, 5, 8, 5, 3}},
      {4, u"2021年09月05日08时05分03秒", {2021, 9, 5, 8, 5, 3}},
      {5, u"2021/09/05/08/05/03", {2021, 9, 5, 8, 5, 3}},
      {6, u"2021-09-05-08-05-03", {2021, 9, 5, 8, 5, 3}},
      {7, u"2021/09/05", {2021, 9, 5, -1, -1, -1}},
      {8, u"2021-09-05", {2021, 9, 5, -1, -1, -1}},
      {9, u"2021年09月05日", {2021, 9, 5, -1, -1, -1}},
      {10, u"08:05:03", {-1, -1, -1, 8, 5, 3}},
      {11, u"08-05-03", {-1, -1, -1, 8, 5, 3}},
      {12, u"08时05分03秒", {-1, -1, -1, 8, 5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const CWString& tpl = g_DateTimeTemplates[c.number - 1];
    EXPECT_EQ(value.Format(tpl), CWString(c.text));
    // FromText is not told the template and has to find it from the text alone: "2021/09/05" and
    // "2021/09/05/08/05/03" begin alike but belong to templates 7 and 5.
    EXPECT_EQ(Of(DateTime::FromText(c.text)), c.fields);
    // A value carrying only the template's fields writes the same text.
    EXPECT_EQ(Make(c.fields).Format(tpl), CWString(c.text));
  }
}

TEST(DateTimeTest, ReadsLooseTexts) {
  struct Case {
    const char16_t* text;
    Fields fields;
  };
  // The whole text has to fit, so a space at either end rejects it. Digits are taken greedily and
  // not given back: 12 digits could be split with a one-digit minute, but the minute takes two and
  // nothing is left for the second.
  const std::vector<Case> cases = {
      {u"2021/9/5 8:05:03", {2021, 9, 5, 8, 5, 3}},
      {u"2021-9-5 8:5:3", {2021, 9, 5, 8, 5, 3}},
      {u"2021年9月5日8时5分3秒", {2021, 9, 5, 8, 5, 3}},
      {u"2021090508053", {2021, 9, 5, 8, 5, 3}},  // 13 digits: a one-digit second
      {u"8:5:3", {-1, -1, -1, 8, 5, 3}},
      {u"2021/13/45 25:61:61", {2021, 13, 45, 25, 61, 61}},  // no range check
      // Nothing matches: all fields unset.
      {u"202109050805", kUnset},  // 12 digits
      {u"2021/09/05 08:05", kUnset},
      {u" 2021-09-05", kUnset},
      {u"2021-09-05 ", kUnset},
      {u"21/09/05 08:05:03", kUnset},
      {u"2021-009-05", kUnset},
      {u"   ", kUnset},
      {u"2021-09-05T08:05:03", kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CWString(c.text).ToUtf8());
    EXPECT_EQ(Of(DateTime::FromText(c.text)), c.fields);
  }
}

TEST(DateTimeTest, FormatsUnsetFieldsAsX) {
  EXPECT_EQ(DateTime().Format(g_DateTimeTemplates[1]), CWString(u"x/x/x x:x:x"));
  EXPECT_EQ(Make({2021, 12, 31, 0, 0, 0}).Format(g_DateTimeTemplates[1]),
            CWString(u"2021/12/31 00:00:00"));
  // Padding is to two digits for the year as well, so year 7 gives "07" and not "0007". A tag may
  // occur more than once, and text around the tags is copied.
  EXPECT_EQ(Make({7, 1, 1, 10, 0, 0}).Format(u"[年]|[时]|[年]"), CWString(u"07|10|07"));
  EXPECT_EQ(Make({2021, 9, 5, 8, 5, 3}).Format(u"plain"), CWString(u"plain"));
}

TEST(DateTimeTest, FillFromCaptures) {
  DateTime v;
  // Three captures could be a date or a time, and the sign of the second argument decides: 3 fills
  // the date, -3 the time. The other half is set to -1, so old values do not linger.
  v.FillFromCaptures(rg_WenBenShuZuLei{u"2021", u"09", u"5"}, 3);
  EXPECT_EQ(Of(v), (Fields{2021, 9, 5, -1, -1, -1}));
  v.FillFromCaptures(rg_WenBenShuZuLei{u"8", u"05", u"03"}, -3);
  EXPECT_EQ(Of(v), (Fields{-1, -1, -1, 8, 5, 3}));
  // Six captures fill all the fields and need no hint. "x6" does not start with a digit and reads
  // as 0.
  v.FillFromCaptures(rg_WenBenShuZuLei{u"1", u"2", u"3", u"4", u"5", u"x6"}, 0);
  EXPECT_EQ(Of(v), (Fields{1, 2, 3, 4, 5, 0}));
  // Any other count sets nothing.
  v.FillFromCaptures(rg_WenBenShuZuLei{u"9", u"9"}, 0);
  v.FillFromCaptures(rg_WenBenShuZuLei{u"9", u"9", u"9"}, 0);
  EXPECT_EQ(Of(v), (Fields{1, 2, 3, 4, 5, 0}));
}

TEST(DateTimeTest, OleDates) {
  struct Case {
    double ole;
    Fields fields;
  };
  // Day 0 is 1899-12-30, so 2.5 is noon on 1900-01-01. For negative values the whole part selects
  // the day and the fraction still counts forward: -1.25 is one day back, 1899-12-29, at 06:00.
  // Seconds are rounded and may carry into the next day. Values past the last day of 9999 are
  // capped at its midnight, while those before the year 100 and NaN leave the fields unset.
  const std::vector<Case> cases = {
      {1.0, {1899, 12, 31, 0, 0, 0}},
      {2.5, {1900, 1, 1, 12, 0, 0}},
      {60.0, {1900, 2, 28, 0, 0, 0}},
      {61.0, {1900, 3, 1, 0, 0, 0}},
      {44444.0, {2021, 9, 5, 0, 0, 0}},
      {44444.0 + (8 * 3600 + 5 * 60 + 3) / 86400.0, {2021, 9, 5, 8, 5, 3}},
      {44255.0, {2021, 2, 28, 0, 0, 0}},
      {43890.0, {2020, 2, 29, 0, 0, 0}},
      {44444.0 + 86399.6 / 86400.0, {2021, 9, 6, 0, 0, 0}},  // rounds to the second
      {2958465.0, {9999, 12, 31, 0, 0, 0}},
      {2958465.75, {9999, 12, 31, 0, 0, 0}},
      {1e12, {9999, 12, 31, 0, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0}},
      {-657434.0, {100, 1, 1, 0, 0, 0}},
      {-657435.0, kUnset},
      {std::nan(""), kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ole);
    // Starts with all fields at 1, so an unset result proves that the call wrote -1 and did not
    // just leave the fields alone.
    DateTime v = Make({1, 1, 1, 1, 1, 1});
    v.SetFromOleDate(c.ole);
    EXPECT_EQ(Of(v), c.fields);
  }
  DateTime far;
  far.Construct(5e6);
  EXPECT_EQ(Of(far), (Fields{9999, 12, 31, 0, 0, 0}));
}

// The local time now, bracketed by the clock before and after.
void ExpectNow(const DateTime& v) {
  auto local = [](std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // A tm counts years from 1900 and months from 0.
    return Make({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
  };
  // Called right after the value was made: now is not before it.
  DateTime after = local(std::time(nullptr));
  // Five seconds of slack cover the time between making the value and this check.
  DateTime before = local(std::time(nullptr) - 5);
  EXPECT_GE(v.Compare(before, kPrecisionAll), 0);
  EXPECT_LE(v.Compare(after, kPrecisionAll), 0);
}

TEST(DateTimeTest, NowFromEmptyTextAndSmallDates) {
  ExpectNow(DateTime::FromText(u""));
  // Construct takes a day number below 1 as "now", negative ones included, whereas SetFromOleDate
  // reads -1.25 as a real date.
  for (double ole : {0.0, 0.999, -5.0}) {
    DateTime v;
    v.Construct(ole);
    ExpectNow(v);
  }
}

// The clock is a plain function pointer that cannot carry state, so the fake time lives in a
// global.
int64_t g_fakeSeconds = 0;
int64_t FakeSeconds() { return g_fakeSeconds; }

TEST(DateTimeTest, NowComesFromTheReplaceableClock) {
  std::tm wanted{};
  wanted.tm_year = 2022 - 1900;
  wanted.tm_mon = 2;
  wanted.tm_mday = 15;
  wanted.tm_hour = 8;
  wanted.tm_min = 5;
  wanted.tm_sec = 3;
  // -1 lets mktime work out whether daylight saving applies.
  wanted.tm_isdst = -1;
  // The seconds are made from local time, so the expected fields do not depend on the time zone of
  // the machine.
  g_fakeSeconds = static_cast<int64_t>(std::mktime(&wanted));
  DateTime::SetClock(&FakeSeconds);
  EXPECT_EQ(DateTime::NowSeconds(), g_fakeSeconds);
  EXPECT_EQ(Of(DateTime::FromText(u"")), (Fields{2022, 3, 15, 8, 5, 3}));
  DateTime v;
  v.Construct(0);
  EXPECT_EQ(Of(v), (Fields{2022, 3, 15, 8, 5, 3}));
  // One day less three seconds turns 08:05:03 on the 15th into 08:05:00 on the 16th.
  g_fakeSeconds += 86400 - 3;
  v.SetToNow();
  EXPECT_EQ(Of(v), (Fields{2022, 3, 16, 8, 5, 0}));
  // Null brings the system clock back; otherwise later tests would go on reading the fake time.
  DateTime::SetClock(nullptr);
  ExpectNow(DateTime::FromText(u""));
}

TEST(DateTimeTest, CompareSelectsFields) {
  // a has the later year but the earlier month, day and second. Precisions that start with the
  // year therefore give 1, while month, day or second taken alone give -1.
  const DateTime a = Make({2021, 9, 5, 8, 5, 3});
  const DateTime b = Make({2020, 12, 6, 8, 5, 4});
  EXPECT_EQ(a.Compare(b, kPrecisionTime), -1);  // whatever the dates
  EXPECT_EQ(b.Compare(a, kPrecisionTime), 1);
  EXPECT_EQ(a.Compare(b, kPrecisionAll), 1);
  EXPECT_EQ(a.Compare(b, kPrecisionDate), 1);
  EXPECT_EQ(a.Compare(b, kPrecisionYear), 1);
  EXPECT_EQ(a.Compare(b, kPrecisionMonth), -1);
  EXPECT_EQ(a.Compare(b, kPrecisionDay), -1);
  EXPECT_EQ(a.Compare(b, kPrecisionHour), 0);
  EXPECT_EQ(a.Compare(b, kPrecisionMinute), 0);
  EXPECT_EQ(a.Compare(b, kPrecisionSecond), -1);
  EXPECT_EQ(a.Compare(a, kPrecisionAll), 0);
  const DateTime sameDay = Make({2021, 9, 5, 23, 0, 0});
  EXPECT_EQ(a.Compare(sameDay, kPrecisionDate), 0);
  // An unknown precision selects no field, so the values count as equal.
  for (int32_t odd : {-1, 9, 100}) EXPECT_EQ(a.Compare(b, odd), 0) << odd;
  // A time-of-day value (date unset) is earlier than any dated one.
  EXPECT_EQ(DateTime::FromText(u"08:05:03").Compare(a, kPrecisionAll), -1);
}

// The 31st of a month is earlier than the 1st of the next, for every pair of
// days of a leap year and the first day of the next, at precision 0 and 1.
TEST(DateTimeTest, CompareOrdersEveryPairOfDays) {
  std::vector<DateTime> days;
  // 2020 has 366 days, and one more reaches 2021-01-01.
  for (double ole = 43831; ole < 43831 + 367; ++ole) {  // 2020-01-01 .. 2021-01-01
    DateTime d;
    d.SetFromOleDate(ole);
    days.push_back(d);
  }
  ASSERT_EQ(Of(days.front()), (Fields{2020, 1, 1, 0, 0, 0}));
  ASSERT_EQ(Of(days.back()), (Fields{2021, 1, 1, 0, 0, 0}));
  for (size_t i = 0; i < days.size(); ++i) {
    for (size_t j = 0; j < days.size(); ++j) {
      // The days were added in calendar order, so comparing the indexes gives the right answer
      // without date arithmetic.
      const int32_t expected = i < j ? -1 : (i > j ? 1 : 0);
      ASSERT_EQ(days[i].Compare(days[j], kPrecisionAll), expected) << i << " " << j;
      ASSERT_EQ(days[i].Compare(days[j], kPrecisionDate), expected) << i << " " << j;
    }
  }
  // Comparing by SecondsCount would fail here, since it takes a month as 30 days: January 31 gives
  // 30 + 31 = 61 days and February 1 gives 60 + 1 = 61, a tie. With day 0 of February the order
  // would even be reversed. The fields have to be compared one after another.
  EXPECT_EQ(Make({2021, 1, 31, 0, 0, 0}).Compare(Make({2021, 2, 1, 0, 0, 0}), kPrecisionAll), -1);
  EXPECT_EQ(Make({2021, 1, 31, 0, 0, 0}).Compare(Make({2021, 2, 0, 0, 0, 0}), kPrecisionAll), -1);
}

TEST(DateTimeTest, SecondsCount) {
  const DateTime v = Make({2021, 1, 31, 2, 3, 4});
  // The count multiplies the raw fields, with 365 days to a year and 30 to a month, and January
  // already counts as one full month. It is no calendar distance. The year part alone is
  // 63734256000, so 64 bits are needed.
  const int64_t y = 2021LL * 365 * 86400, m = 30LL * 86400, d = 31LL * 86400;
  const int64_t t = 2 * 3600 + 3 * 60 + 4;
  EXPECT_EQ(v.SecondsCount(kPrecisionAll), y + m + d + t);
  EXPECT_EQ(v.SecondsCount(kPrecisionDate), y + m + d);
  EXPECT_EQ(v.SecondsCount(kPrecisionTime), t);
  EXPECT_EQ(v.SecondsCount(kPrecisionYear), y);
  EXPECT_EQ(v.SecondsCount(kPrecisionMonth), m);
  EXPECT_EQ(v.SecondsCount(kPrecisionDay), d);
  EXPECT_EQ(v.SecondsCount(kPrecisionHour), 7200);
  EXPECT_EQ(v.SecondsCount(kPrecisionMinute), 180);
  EXPECT_EQ(v.SecondsCount(kPrecisionSecond), 4);
  EXPECT_EQ(v.SecondsCount(42), 0);
  // Unset fields count as -1.
  EXPECT_EQ(DateTime().SecondsCount(kPrecisionTime), -3600 - 60 - 1);
}

TEST(DateTimeTest, StandardOperations) {
  const DateTime v = Make({2021, 9, 5, 8, 5, 3});
  CMemoryStreamDevice dev;
  {
    CDataStream out(&dev);
    v.WriteToStream(&out);
  }
  ASSERT_EQ(dev.Bytes().size(), 24u);  // six 4-byte fields
  // The low byte comes first: 2021 is 0x7E5, so the stream starts with 0xE5.
  EXPECT_EQ(dev.Bytes()[0], 2021 & 0xFF);
  DateTime back;
  CMemoryStreamDevice inDev(dev.Bytes());
  CDataStream in(&inDev);
  back.ReadFromStream(&in);
  EXPECT_TRUE(back.IsEqual(v));
  EXPECT_FALSE(DateTime().IsEqual(v));
  // Clone hands over a new object that the caller must delete, hence the unique_ptr.
  std::unique_ptr<CBaseObject> copy(v.Clone());
  EXPECT_TRUE(copy->IsEqual(v));
  back.Reset();
  EXPECT_EQ(Of(back), kUnset);
  EXPECT_EQ(v.GetClassInfo().Name(), "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneRiJiShiJianLei");
}

}  // namespace
