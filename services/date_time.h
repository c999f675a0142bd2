#pragma once

#include <cstdint>

#include "base/arrays.h"
#include "base/object.h"
#include "base/wstring.h"

// Which fields a comparison looks at.
enum DateTimePrecision : int32_t {
  kPrecisionAll = 0,   // year, month, day, hour, minute, second
  kPrecisionDate = 1,  // year, month, day
  kPrecisionTime = 2,  // hour, minute, second
  kPrecisionYear = 3,
  kPrecisionMonth = 4,
  kPrecisionDay = 5,
  kPrecisionHour = 6,
  kPrecisionMinute = 7,
  kPrecisionSecond = 8,
  // Any other value compares nothing: all values count the same.
};

// The date-time templates, read in this order; written by their index. Tags:
// "[年]" year, "[月]" month, "[日]" day, "[时]" hour, "[分]" minute, "[秒]" second.
// Index 0 is template 1 ("[年][月][日][时][分][秒]"), index 1 template 2
// ("[年]/[月]/[日] [时]:[分]:[秒]"), index 9 template 10 ("[时]:[分]:[秒]").
inline constexpr int kDateTimeTemplateCount = 12;
extern const CWString g_DateTimeTemplates[kDateTimeTemplateCount];

// The mini-pattern of a template: the year becomes four digits, every other
// field one digit and an optional second; template 1, whose fields touch,
// closes each capture with "\1".
CWString DateTemplateToPattern(const CWString& dateTemplate);

// A calendar date and a time of day as six numbers, -1 meaning unset. No range
// is enforced: a value read from a text holds whatever numbers it had.
class rg_CorvaneRiJiShiJianLei : public CObjectOf<rg_CorvaneRiJiShiJianLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneRiJiShiJianLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneRiJiShiJianLei;
    return std::make_tuple(fields::Deep(&T::year), fields::Deep(&T::month), fields::Deep(&T::day),
                           fields::Deep(&T::hour), fields::Deep(&T::minute),
                           fields::Deep(&T::second));
  }

  // From an OLE date (days since 1899-12-30, the fraction the time of day);
  // a date below 1 means the local date and time now.
  void Construct(double oleDate = 0);
  // The value a text holds in one of the templates (tried in order); all
  // fields -1 when none matches; an empty text gives now.
  static rg_CorvaneRiJiShiJianLei FromText(const CWString& text);
  // The template with each tag replaced by its field as TwoDigitText writes it
  // (an unset field as "x").
  CWString Format(const CWString& dateTemplate) const;
  // -1 when this value is earlier than `other`, 1 when later, 0 when the
  // fields the precision selects are equal; the fields are compared in order,
  // year first.
  int32_t Compare(const rg_CorvaneRiJiShiJianLei& other, int32_t precision) const;
  // The selected fields as seconds, with years of 365 days and months of 30:
  // an ordering key within one kind of value, not a time stamp.
  int64_t SecondsCount(int32_t precision) const;
  // Sets the fields from an OLE date (above 9999-12-31 counts as that day);
  // all -1 when the date cannot be converted.
  void SetFromOleDate(double oleDate);
  // Sets the fields from a template match's captures: mode 3 pads three unset
  // time fields after a date, -3 three unset date fields before a time, 0
  // takes six captures as they are. Any other count of captures sets nothing.
  void FillFromCaptures(rg_WenBenShuZuLei captures, int32_t mode);
  // The local date and time now, as the clock below gives it.
  void SetToNow();
  // The local date and time of a moment (seconds since 1970-01-01 UTC).
  void SetFromUnixTime(int64_t seconds);

  // The clock that "now" reads, in seconds since 1970-01-01 UTC; tests put
  // a fake one in. Every "now" of the class (SetToNow, Construct, FromText
  // of an empty text) goes through it.
  using Clock = int64_t (*)();
  static void SetClock(Clock clock);  // nullptr restores the system clock
  static int64_t NowSeconds();

  int32_t year = -1;
  int32_t month = -1;
  int32_t day = -1;
  int32_t hour = -1;
  int32_t minute = -1;
  int32_t second = -1;
};
