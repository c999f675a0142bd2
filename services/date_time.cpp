/*
 * Converts a date and time held as six separate fields to and from other forms: OLE day numbers,
 * Unix seconds in local time, and text laid out by bracketed templates. Text is parsed by turning
 * each template into a pattern and trying them in turn, and formatted by replacing the same tags
 * with the fields. A field that is unknown or could not be converted holds -1. The current time
 * comes from a replaceable clock shared by the whole program.
 */
#include "services/date_time.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "text/mini_pattern.h"
#include "text/text_helpers.h"

// The order is part of the logic: FromText treats 0 to 5 as date and time, 6 to 8 as date only and
// 9 to 11 as time only, and DateTemplateToPattern singles out entry 0.
const CWString g_DateTimeTemplates[kDateTimeTemplateCount] = {
    u"[年][月][日][时][分][秒]",
    u"[年]/[月]/[日] [时]:[分]:[秒]",
    u"[年]-[月]-[日] [时]:[分]:[秒]",
    u"[年]年[月]月[日]日[时]时[分]分[秒]秒",
    u"[年]/[月]/[日]/[时]/[分]/[秒]",
    u"[年]-[月]-[日]-[时]-[分]-[秒]",
    u"[年]/[月]/[日]",
    u"[年]-[月]-[日]",
    u"[年]年[月]月[日]日",
    u"[时]:[分]:[秒]",
    u"[时]-[分]-[秒]",
    u"[时]时[分]分[秒]秒",
};

namespace {

// Same order as the fields in kFieldOrder and in Format's value list.
constexpr const char16_t* kTags[] = {u"[年]", u"[月]", u"[日]", u"[时]", u"[分]", u"[秒]"};

// The last OLE date that the calendar conversion accepts: 9999-12-31.
constexpr double kLastOleDay = 2958465.0;
// The first one: 0100-01-01.
constexpr double kFirstOleDay = -657434.0;
// Days from the OLE epoch (1899-12-30) to the Unix epoch.
constexpr int64_t kOleToUnixDays = 25569;

// Proleptic Gregorian date of a day count from 1970-01-01.
void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  // Moves the origin to 0000-03-01. With years starting in March the leap day comes last, so month
  // lengths follow one formula. Day 0 gives era 4, year 369 of the era, day 306 and month index
  // 10, which is 1970-01-01.
  z += 719468;
  // Rounds down for negative counts too, since integer division alone would round towards zero.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they get one added.
  y = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

using Field = int32_t rg_CorvaneRiJiShiJianLei::*;
using T = rg_CorvaneRiJiShiJianLei;
// Runs from coarse to fine. Compare depends on this, because the first field that differs decides.
constexpr Field kFieldOrder[] = {&T::year, &T::month, &T::day, &T::hour, &T::minute, &T::second};

// The fields that a precision selects, as a range of kFieldOrder; empty for
// an unknown precision.
void SelectedFields(int32_t precision, int& first, int& count) {
  first = 0;
  count = 0;
  if (precision == kPrecisionAll) {
    count = 6;
  } else if (precision == kPrecisionDate) {
    count = 3;
  } else if (precision == kPrecisionTime) {
    first = 3;
    count = 3;
  } else if (precision >= kPrecisionYear && precision <= kPrecisionSecond) {
    // Relies on the six single-field constants being consecutive in the order of kFieldOrder.
    first = precision - kPrecisionYear;
    count = 1;
  }
}

}  // namespace

CWString DateTemplateToPattern(const CWString& dateTemplate) {
  // The first template has nothing between its fields, so only there is \1 put after each field
  // but the last.
  const CWString sep = dateTemplate == g_DateTimeTemplates[0] ? CWString(u"\\1") : CWString();
  CWString pattern = ReplaceText(dateTemplate, kTags[0], u"\\d\\d\\d\\d" + sep);
  for (int i = 1; i <= 4; ++i) pattern = ReplaceText(pattern, kTags[i], u"\\d\\d\\*" + sep);
  return ReplaceText(pattern, kTags[5], u"\\d\\d\\*");
}

void rg_CorvaneRiJiShiJianLei::Construct(double oleDate) {
  // Values below 1, including 0, mean now, so earlier OLE dates can only be set through
  // SetFromOleDate. NaN fails this test and ends with all fields at -1.
  if (oleDate < 1) {
    SetToNow();
  } else {
    SetFromOleDate(oleDate);
  }
}

void rg_CorvaneRiJiShiJianLei::SetToNow() { SetFromUnixTime(NowSeconds()); }

void rg_CorvaneRiJiShiJianLei::SetFromUnixTime(int64_t seconds) {
  const std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&moment, &local)) {
    year = month = day = hour = minute = second = -1;
    return;
  }
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  hour = local.tm_hour;
  minute = local.tm_min;
  // A leap second reads as the last ordinary one.
  second = local.tm_sec > 59 ? 59 : local.tm_sec;
}

namespace {

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Atomic, so the clock can be replaced while other threads read the time.
std::atomic<rg_CorvaneRiJiShiJianLei::Clock> g_dateClock{&SystemSeconds};

}  // namespace

void rg_CorvaneRiJiShiJianLei::SetClock(Clock clock) {
  // Null brings back the system clock, so the stored pointer is never null.
  g_dateClock = clock ? clock : &SystemSeconds;
}

int64_t rg_CorvaneRiJiShiJianLei::NowSeconds() { return g_dateClock.load()(); }

// Empty text means now. Otherwise the first matching template wins, and without a match the
// default-constructed value is returned.
rg_CorvaneRiJiShiJianLei rg_CorvaneRiJiShiJianLei::FromText(const CWString& text) {
  rg_CorvaneRiJiShiJianLei value;
  if (text.IsEmpty()) {
    value.SetToNow();
    return value;
  }
  for (int i = 0; i < kDateTimeTemplateCount; ++i) {
    rg_WenBenShuZuLei captures;
    CWString unwanted = u"-1";
    if (MatchPattern(text, DateTemplateToPattern(g_DateTimeTemplates[i]), unwanted, captures)) {
      value.FillFromCaptures(captures, i < 6 ? 0 : (i < 9 ? 3 : -3));
      break;
    }
  }
  return value;
}

void rg_CorvaneRiJiShiJianLei::FillFromCaptures(rg_WenBenShuZuLei captures, int32_t mode) {
  // Date-only text gets three -1 entries at the end, time-only text three in front, so captures
  // 08, 05, 09 fill only the hour, minute and second. The list is a copy, so the caller's stays as
  // it was.
  if (mode == 3) {
    for (int i = 0; i < 3; ++i) captures.Add(u"-1");
  } else if (mode == -3) {
    for (int i = 0; i < 3; ++i) captures.Insert(0, u"-1");
  }
  // With any other number of captures the fields keep their values.
  if (captures.GetCount() != 6) return;
  int32_t* targets[] = {&year, &month, &day, &hour, &minute, &second};
  for (int i = 0; i < 6; ++i) *targets[i] = captures[i].ToInt();
}

CWString rg_CorvaneRiJiShiJianLei::Format(const CWString& dateTemplate) const {
  const int32_t values[] = {year, month, day, hour, minute, second};
  CWString out = dateTemplate;
  for (int i = 0; i < 6; ++i) out = ReplaceText(out, kTags[i], TwoDigitText(values[i]));
  return out;
}

// A weighted sum with 365-day years and 30-day months, not a real time span. An unknown precision
// gives 0. The 64-bit operands matter, since the year's share alone exceeds 32 bits.
int64_t rg_CorvaneRiJiShiJianLei::SecondsCount(int32_t precision) const {
  const bool all = precision == kPrecisionAll;
  const bool date = all || precision == kPrecisionDate;
  const bool time = all || precision == kPrecisionTime;
  int64_t sum = 0;
  if (date || precision == kPrecisionYear) sum += int64_t{year} * 365 * 86400;
  if (date || precision == kPrecisionMonth) sum += int64_t{month} * 30 * 86400;
  if (date || precision == kPrecisionDay) sum += int64_t{day} * 86400;
  if (time || precision == kPrecisionHour) sum += int64_t{hour} * 3600;
  if (time || precision == kPrecisionMinute) sum += int64_t{minute} * 60;
  if (time || precision == kPrecisionSecond) sum += int64_t{second};
  return sum;
}

int32_t rg_CorvaneRiJiShiJianLei::Compare(const rg_CorvaneRiJiShiJianLei& other,
                                          int32_t precision) const {
  // Field by field rather than by SecondsCount: with 30-day months the count
  // makes the 31st of a month equal to the 1st of the next.
  int first = 0, count = 0;
  // An unknown precision selects no fields, so the two values then compare as equal.
  SelectedFields(precision, first, count);
  for (int i = first; i < first + count; ++i) {
    const Field field = kFieldOrder[i];
    if (this->*field < other.*field) return -1;
    if (this->*field > other.*field) return 1;
  }
  return 0;
}

void rg_CorvaneRiJiShiJianLei::SetFromOleDate(double oleDate) {
  year = month = day = hour = minute = second = -1;
  // Later dates become midnight of the last day, losing their time of day.
  if (oleDate > kLastOleDay) oleDate = kLastOleDay;
  if (!(oleDate >= kFirstOleDay)) return;  // also NaN
  // The whole part counts days; the fraction is the time of day, also for
  // dates before the epoch (-1.25 is 1899-12-29 06:00).
  const double whole = std::trunc(oleDate);
  int64_t dayNumber = static_cast<int64_t>(whole);
  int64_t seconds = std::llround(std::fabs(oleDate - whole) * 86400.0);
  // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes 00:00:00 of day 2.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++dayNumber;
  }
  CivilFromDays(dayNumber - kOleToUnixDays, year, month, day);
  hour = static_cast<int32_t>(seconds / 3600);
  minute = static_cast<int32_t>(seconds / 60 % 60);
  second = static_cast<int32_t>(seconds % 60);
}
