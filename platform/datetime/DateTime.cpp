/*
 * Converts between day-number date-times and civil dates, and does arithmetic on day numbers.
 * Nearly every operation first splits a value with SplitOf into a truncated day and a rounded
 * millisecond of that day, then rebuilds one with Compose, which keeps the fraction counting
 * forward from midnight on negative days. Shifts and differences go through LinearMs and
 * FromLinearMs, one signed millisecond count, so they cross midnight and day 0 without special
 * cases. Calendar dates map to day numbers through DaysFromCivil and CivilFromDays plus
 * kUnixDelta.
 */
#include "platform/datetime/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace datetime {
namespace {

constexpr long long kMsPerDay = 86400000;
// Days from 1 January 1970 back to day 0 (30 December 1899).
constexpr long long kUnixDelta = 25569;

// A day number and the milliseconds since its midnight, rounded.
struct Split {
  long long Day;
  long long Ms;
};

// The fraction's magnitude is used, so negative days read forward from midnight: -1.25 gives day
// -1 and 21600000 ms. A fraction within half a millisecond of the next midnight rounds to 86400000
// and moves the day up by one with 0 ms.
Split SplitOf(TDateTime t) {
  const double whole = std::trunc(t);
  long long day = static_cast<long long>(whole);
  long long ms = std::llround(std::fabs(t - whole) * MSecsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++day;
  }
  return {day, ms};
}

// The inverse of SplitOf: on a negative day the fraction is subtracted, so Compose(-1, 21600000)
// is -1.25 again.
TDateTime Compose(long long day, long long ms) {
  const double frac = static_cast<double>(ms) / MSecsPerDay;
  return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

// One linear count of milliseconds, for arithmetic across days and across day 0.
long long LinearMs(TDateTime t) {
  // Day -1 at 06:00 gives -86400000 + 21600000 = -64800000, below day 0 at midnight, so the counts
  // stay in time order across day 0.
  const Split s = SplitOf(t);
  return s.Day * kMsPerDay + s.Ms;
}

// Division truncates toward zero, so a negative remainder is moved into the day before: -64800000
// gives day 0 with -64800000, corrected to day -1 with 21600000 ms.
TDateTime FromLinearMs(long long total) {
  long long day = total / kMsPerDay;
  long long ms = total % kMsPerDay;
  if (ms < 0) {
    ms += kMsPerDay;
    --day;
  }
  return Compose(day, ms);
}

}  // namespace

// H. Hinnant's algorithms.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March so the leap day ends the year, and the 400-year era of 146097
  // days is floored for negative years. For 2000-03-01: era 5, yoe 0, doy 0, so 5 * 146097 -
  // 719468 = 11017.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Adding 719468 moves the count to start at 0000-03-01; era, year of era, day of year and a
// March-based month follow, and January and February then belong to the next civil year.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The day's upper bound depends on month and year, so 2023-02-29 fails while 2024-02-29 passes.
bool IsValidDateTime(int y, int m, int d, int h, int n, int s, int ms) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInAMonth(y, m) && h >= 0 && h < 24 &&
         n >= 0 && n < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

// The day number is the Unix day count plus 25569: 1970-01-01 06:00 gives 25569 + 21600000 /
// 86400000 = 25569.25.
std::optional<TDateTime> TryEncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
  if (!IsValidDateTime(y, m, d, h, n, s, ms)) return std::nullopt;
  const long long day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kUnixDelta;
  return Compose(day, ((h * 60LL + n) * 60 + s) * 1000 + ms);
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
  if (auto t = TryEncodeDateTime(y, m, d, h, n, s, ms)) return *t;
  throw DateTimeError("invalid date or time: " + std::to_string(y) + "-" + std::to_string(m) + "-" +
                      std::to_string(d) + " " + std::to_string(h) + ":" + std::to_string(n) + ":" +
                      std::to_string(s) + "." + std::to_string(ms));
}

TDateTime EncodeDate(int y, int m, int d) { return EncodeDateTime(y, m, d); }

TDateTime EncodeTime(int h, int n, int s, int ms) {
  // A fixed valid date lets the date rules pass, so only the time parts are checked.
  if (!IsValidDateTime(2000, 1, 1, h, n, s, ms))
    throw DateTimeError("invalid time: " + std::to_string(h) + ":" + std::to_string(n) + ":" + std::to_string(s) +
                        "." + std::to_string(ms));
  return static_cast<double>(((h * 60LL + n) * 60 + s) * 1000 + ms) / MSecsPerDay;
}

TDateTime EncodeCivil(const CivilTime& c) {
  return EncodeDateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Millisecond);
}

// The rounded milliseconds are peeled into parts: 45296789 gives 789 ms, 56 s, 34 min and 12 h.
CivilTime DecodeDateTime(TDateTime t) {
  const Split s = SplitOf(t);
  CivilTime c;
  CivilFromDays(s.Day - kUnixDelta, c.Year, c.Month, c.Day);
  long long ms = s.Ms;
  c.Millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  c.Second = static_cast<int>(ms % 60);
  ms /= 60;
  c.Minute = static_cast<int>(ms % 60);
  c.Hour = static_cast<int>(ms / 60);
  return c;
}

TDateTime RoundToMillisecond(TDateTime t) {
  const Split s = SplitOf(t);
  return Compose(s.Day, s.Ms);
}

TDateTime TruncToSecond(TDateTime t) {
  const Split s = SplitOf(t);
  return Compose(s.Day, s.Ms - s.Ms % 1000);
}

TDateTime DateOf(TDateTime t) { return Compose(SplitOf(t).Day, 0); }

TDateTime TimeOf(TDateTime t) { return static_cast<double>(SplitOf(t).Ms) / MSecsPerDay; }

TDateTime CombineDateTime(TDateTime date, TDateTime time) { return Compose(SplitOf(date).Day, SplitOf(time).Ms); }

// The product with kMsPerDay is computed in long long, so a large day count does not overflow int.
TDateTime IncDay(TDateTime t, int days) { return FromLinearMs(LinearMs(t) + days * kMsPerDay); }
TDateTime IncHour(TDateTime t, long long hours) { return FromLinearMs(LinearMs(t) + hours * 3600000); }
TDateTime IncMinute(TDateTime t, long long minutes) { return FromLinearMs(LinearMs(t) + minutes * 60000); }
TDateTime IncSecond(TDateTime t, long long seconds) { return FromLinearMs(LinearMs(t) + seconds * 1000); }
TDateTime IncMilliSecond(TDateTime t, long long ms) { return FromLinearMs(LinearMs(t) + ms); }

// Months are counted on one scale, year * 12 + (month - 1): 2024-01-31 plus one month gives
// 2024-02 with the day clamped from 31 to 29. The time of day is carried over unchanged, and a
// result outside years 1..9999 throws.
TDateTime IncMonth(TDateTime t, int months) {
  const Split s = SplitOf(t);
  CivilTime c = DecodeDateTime(t);
  long long index = static_cast<long long>(c.Year) * 12 + (c.Month - 1) + months;
  const int year = static_cast<int>(index / 12);
  const int month = static_cast<int>(index % 12) + 1;
  const int day = std::min(c.Day, DaysInAMonth(year, month));
  if (!IsValidDateTime(year, month, day)) throw DateTimeError("date out of range after adding months");
  return Compose(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kUnixDelta, s.Ms);
}

TDateTime IncYear(TDateTime t, int years) { return IncMonth(t, years * 12); }

// Day 0, 30 December 1899, was a Saturday: (0 + 6) % 7 + 1 = 7. The added 7 keeps the remainder of
// negative days from going below 0.
int DayOfWeek(TDateTime t) {
  const long long day = SplitOf(t).Day;
  return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

// One place behind DayOfWeek: day 0 gives (0 + 5) % 7 + 1 = 6, Saturday in a week that starts on
// Monday.
int DayOfTheWeek(TDateTime t) {
  const long long day = SplitOf(t).Day;
  return static_cast<int>(((day + 5) % 7 + 7) % 7) + 1;
}

int YearOf(TDateTime t) { return DecodeDateTime(t).Year; }
int MonthOf(TDateTime t) { return DecodeDateTime(t).Month; }
int DayOf(TDateTime t) { return DecodeDateTime(t).Day; }

long long MilliSecondsBetween(TDateTime a, TDateTime b) { return std::llabs(LinearMs(a) - LinearMs(b)); }
long long SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }
// Whole days are truncated: moments 36 hours apart give 1.
long long DaysBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / kMsPerDay; }

// Both sides go through LinearMs, so values that round to the same millisecond compare equal.
int CompareDateTime(TDateTime a, TDateTime b) {
  const long long x = LinearMs(a), y = LinearMs(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool SameDateTime(TDateTime a, TDateTime b) { return CompareDateTime(a, b) == 0; }

// Seconds are rounded to milliseconds before the 25569-day shift, so 0 gives 25569.0 and 1.5 gives
// 25569 days plus 1500 ms.
TDateTime UnixToDateTime(double unixSeconds) {
  return FromLinearMs(std::llround(unixSeconds * 1000.0) + kUnixDelta * kMsPerDay);
}

double DateTimeToUnix(TDateTime t) { return static_cast<double>(LinearMs(t) - kUnixDelta * kMsPerDay) / 1000.0; }

}  // namespace datetime
