#pragma once
// The due-slot rule of the main page's counter and of the reminder run: a trigger's slots of a day and of the
// AllowedDelayDays days before it that have no stored value yet.
#include <span>

#include "core/entities/MetricEntities.h"
#include "core/metrics/TriggerSchedule.h"
#include "platform/datetime/DateTime.h"

// The longest AllowedDelayDays of the triggers, -1 when none has a delay of 0 or more (no window at all).
int LongestDelayDays(std::span<const TLiteUserFieldMetricTrigger> triggers);

// Calls each(slot, times) for the days today() - k, k = 0 .. AllowedDelayDays (none for a negative delay), with
// that day's slot and the number of times the day yields it; days without a slot are passed over. `today` is
// called once per day walked: the run reads the database clock anew for each day, the counter hands one reading.
// Only the days of the trigger's own bounds are walked (read once): the days after its end are stepped over and
// the walk stops before its start, so a delay of billions of days costs no more than the trigger's span.
template <class Today, class Each>
void ForEachWindowSlot(const TLiteUserFieldMetricTrigger& trigger, int userId, Today&& today, Each&& each) {
  const TTriggerDays bounds = TriggerDays(trigger);
  for (long long k = 0; k <= trigger.AllowedDelayDays; ++k) {
    const long long day = DayNumberOf(today()) - k;
    // The clock only moves forward, so no later k can reach back inside the bounds.
    if (day < bounds.First) break;
    if (day > bounds.Last) {
      k += day - bounds.Last - 1;  // on to the end day
      continue;
    }
    const int times = TriggerSlotsOnDay(trigger, bounds, day);
    if (times == 0) continue;
    const datetime::TDateTime date = DayOfNumber(day);
    each(TSlotKey{TriggerSlotTime(trigger, date), userId, trigger.UserFieldId, trigger.UserFieldObject,
                  trigger.ElementId},
         times);
  }
}

// The first day of the window that CountDueSlots and the run walk for `today`: the earliest of today and, for
// each trigger with a delay of 0 or more, the later of today - AllowedDelayDays and its start day. The stored
// values of that window are read once.
datetime::TDateTime WindowFirstDay(std::span<const TLiteUserFieldMetricTrigger> triggers, datetime::TDateTime today);

// The counter's count: every window slot of `today` without a value in `stored`, counted as many times as its
// day yields it (two slots on one day count 2). The run counts a slot once, by its key.
int CountDueSlots(std::span<const TLiteUserFieldMetricTrigger> triggers, int userId, datetime::TDateTime today,
                  const TSlotValueSource& stored);
