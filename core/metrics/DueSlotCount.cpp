#include "core/metrics/DueSlotCount.h"

#include <algorithm>

int LongestDelayDays(std::span<const TLiteUserFieldMetricTrigger> triggers) {
  int longest = -1;
  for (const auto& t : triggers) longest = std::max(longest, t.AllowedDelayDays);
  return longest;
}

int CountDueSlots(std::span<const TLiteUserFieldMetricTrigger> triggers, int userId, datetime::TDateTime today,
                  const TSlotValueSource& stored) {
  int count = 0;
  for (const auto& t : triggers)
    ForEachWindowSlot(t, userId, [today] { return today; }, [&](const TSlotKey& slot, int times) {
      if (!stored.ValueEntered(slot)) count += times;
    });
  return count;
}
