#pragma once
// Date-times as day numbers: the whole part counts days from 30 December 1899, the fraction is the time of day.
// Before that day the number is negative and its fraction still counts forward from midnight
// (-1.25 is 29 December 1899 06:00), so the day is the number truncated toward zero.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace datetime {

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

struct CivilTime {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
  bool operator==(const CivilTime&) const = default;
};

// A date or time part out of its range ("2023-02-29", "24:00").
class DateTimeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Days since 1 January 1970 of a proleptic Gregorian date, and back; any year, no range check.
long long DaysFromCivil(long long y, unsigned m, unsigned d);
void CivilFromDays(long long days, int& y, int& m, int& d);

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);  // 0 for a month outside 1..12
bool IsValidDateTime(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0);

// Years 1..9999, hours 0..23 and so on; throws DateTimeError otherwise.
TDateTime EncodeDate(int y, int m, int d);
TDateTime EncodeTime(int h, int n, int s = 0, int ms = 0);  // the fraction alone
TDateTime EncodeDateTime(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0);
std::optional<TDateTime> TryEncodeDateTime(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0);
TDateTime EncodeCivil(const CivilTime& c);

// Rounded to the millisecond; 23:59:59.9996 becomes midnight of the next day.
CivilTime DecodeDateTime(TDateTime t);

// The civil time rounded to the millisecond, and with its milliseconds dropped.
TDateTime RoundToMillisecond(TDateTime t);
TDateTime TruncToSecond(TDateTime t);

TDateTime DateOf(TDateTime t);  // midnight of the same day
TDateTime TimeOf(TDateTime t);  // the time of day as a fraction 0 <= f < 1
// The same day at the time of day of `time` (its date part is ignored).
TDateTime CombineDateTime(TDateTime date, TDateTime time);

TDateTime IncDay(TDateTime t, int days = 1);
TDateTime IncHour(TDateTime t, long long hours = 1);
TDateTime IncMinute(TDateTime t, long long minutes = 1);
TDateTime IncSecond(TDateTime t, long long seconds = 1);
TDateTime IncMilliSecond(TDateTime t, long long ms = 1);
TDateTime IncMonth(TDateTime t, int months = 1);  // the day is clamped to the month's length
TDateTime IncYear(TDateTime t, int years = 1);

int DayOfWeek(TDateTime t);     // 1 = Sunday .. 7 = Saturday
int DayOfTheWeek(TDateTime t);  // 1 = Monday .. 7 = Sunday
int YearOf(TDateTime t);
int MonthOf(TDateTime t);
int DayOf(TDateTime t);

// Whole days, seconds, milliseconds between two moments (never negative), on millisecond-rounded civil times.
long long MilliSecondsBetween(TDateTime a, TDateTime b);
long long SecondsBetween(TDateTime a, TDateTime b);
long long DaysBetween(TDateTime a, TDateTime b);
// -1, 0 or 1, comparing to the millisecond.
int CompareDateTime(TDateTime a, TDateTime b);
bool SameDateTime(TDateTime a, TDateTime b);

// Day numbers and the Unix epoch, seconds as a double (milliseconds kept).
TDateTime UnixToDateTime(double unixSeconds);
double DateTimeToUnix(TDateTime t);

}  // namespace datetime
