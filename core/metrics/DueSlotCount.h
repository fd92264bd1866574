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
// called once per day: the run reads the database clock anew for each day, the counter hands one reading.
template <class Today, class Each>
void ForEachWindowSlot(const TLiteUserFieldMetricTrigger& trigger, int userId, Today&& today, Each&& each) {
  for (int k = 0; k <= trigger.AllowedDelayDays; ++k) {
    const datetime::TDateTime day = datetime::IncDay(datetime::DateOf(today()), -k);
    const int times = TriggerSlotsOnDay(trigger, day);
    if (times == 0) continue;
    each(TSlotKey{TriggerSlotTime(trigger, day), userId, trigger.UserFieldId, trigger.UserFieldObject,
                  trigger.ElementId},
         times);
  }
}

// The counter's count: every window slot of `today` without a value in `stored`, counted as many times as its
// day yields it (two slots on one day count 2). The run counts a slot once, by its key.
int CountDueSlots(std::span<const TLiteUserFieldMetricTrigger> triggers, int userId, datetime::TDateTime today,
                  const TSlotValueSource& stored);
