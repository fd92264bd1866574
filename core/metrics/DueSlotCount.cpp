/*
 * Computes the due-slot window and count over a user's triggers; CountDueSlots walks each
 * trigger's days through ForEachWindowSlot with one clock reading and asks the value source about
 * each slot.
 */
#include "core/metrics/DueSlotCount.h"

#include <algorithm>

int LongestDelayDays(std::span<const TLiteUserFieldMetricTrigger> triggers) {
  int longest = -1;
  // Starting at -1 means an empty span, or one whose delays are all negative, returns -1.
  for (const auto& t : triggers) longest = std::max(longest, t.AllowedDelayDays);
  return longest;
}

datetime::TDateTime WindowFirstDay(std::span<const TLiteUserFieldMetricTrigger> triggers, datetime::TDateTime today) {
  const long long day = DayNumberOf(today);
  long long first = day;
  // first starts at today, so the result is never after it, and the max with the start day stops a
  // long delay from reaching before the trigger: today 100, delay 5, start 97 gives day 97.
  for (const auto& t : triggers)
    if (t.AllowedDelayDays >= 0) first = std::min(first, std::max(day - t.AllowedDelayDays, TriggerDays(t).First));
  return DayOfNumber(first);
}

int CountDueSlots(std::span<const TLiteUserFieldMetricTrigger> triggers, int userId, datetime::TDateTime today,
                  const TSlotValueSource& stored) {
  int count = 0;
  // A slot with no stored value adds the number of times its day yields it.
  for (const auto& t : triggers)
    ForEachWindowSlot(t, userId, [today] { return today; }, [&](const TSlotKey& slot, int times) {
      if (!stored.ValueEntered(slot)) count += times;
    });
  return count;
}
