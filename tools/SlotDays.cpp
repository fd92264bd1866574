/*
 * Counts a metric trigger's slots on one calendar day: none outside its start and end days
 * inclusive, otherwise by TriggerType, 0 one a day, 1 every N days, 2 on flagged weekdays, 3 on
 * flagged month days plus one on the month's last day, any other type none.
 */
#include "tools/SlotDays.h"

#include <cmath>

namespace tools {

int SlotsOnDay(const TLiteUserFieldMetricTrigger& t, datetime::TDateTime day) {
  // Whole day numbers ignore the time of day, so a trigger starting mid-morning still counts its
  // start day.
  const auto d = static_cast<long long>(std::floor(datetime::DateOf(day)));
  const auto start = static_cast<long long>(std::floor(datetime::DateOf(t.TriggerStartDate)));
  const auto end = static_cast<long long>(std::floor(datetime::DateOf(t.TriggerEndDate)));
  if (d < start || d > end) return 0;
  int c = 0;
  switch (t.TriggerType) {
    case 0:
      c = 1;
      break;
    case 1: {
      // The stepping runs D + 6 times from the start day; N = 0 stays on the start day all along.
      const long long span = end - start + 6;
      const long long n = t.TriggerFrequencyDays;
      const int weekday = datetime::DayOfTheWeek(day);
      const bool counted = !t.TriggerIgnoreWeekends || weekday <= 5;
      if (n == 0) c = d == start && counted ? static_cast<int>(span) : 0;
      else if (n < 0) c = d == start && counted ? 1 : 0;
      else c = (d - start) % n == 0 && (d - start) / n < span && counted ? 1 : 0;
      break;
    }
    case 2: {
      const bool week[] = {t.Mon, t.Tue, t.Wed, t.Thu, t.Fri, t.Sat, t.Sun};
      c = week[datetime::DayOfTheWeek(day) - 1] ? 1 : 0;
      break;
    }
    case 3: {
      const bool month[] = {t.n1,  t.n2,  t.n3,  t.n4,  t.n5,  t.n6,  t.n7,  t.n8,  t.n9,  t.n10, t.n11,
                            t.n12, t.n13, t.n14, t.n15, t.n16, t.n17, t.n18, t.n19, t.n20, t.n21, t.n22,
                            t.n23, t.n24, t.n25, t.n26, t.n27, t.n28, t.n29, t.n30, t.n31};
      const datetime::CivilTime ct = datetime::DecodeDateTime(day);
      c = month[ct.Day - 1] ? 1 : 0;
      if (t.LastDayOfMonth && ct.Day == datetime::DaysInAMonth(ct.Year, ct.Month)) ++c;
      break;
    }
    default:
      break;
  }
  return c;
}

}  // namespace tools
