#include "core/metrics/TriggerSchedule.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

using datetime::TDateTime;

bool IsWeekend(long long day) { return datetime::DayOfTheWeek(DayOfNumber(day)) >= 6; }

// Every N days. Stepping x = s, s + N, ... D + 6 times from the start day s reaches past the end
// whenever N >= 1, and a day before s never passes the bounds, so: for N >= 1 the days s + kN; for
// N = 0 the start day D + 6 times; for N < 0 the start day once. A weekend step is dropped.
// A row that asks for more slots on one day than anyone could fill is broken: the administrator reads its Id in the
// log once per process, not once per page, tick and run.
void ReportOverfullDay(const TLiteUserFieldMetricTrigger& t, long long asked) {
  static std::mutex lock;
  static std::set<int> reported;
  {
    const std::lock_guard held(lock);
    if (!reported.insert(t.Id).second) return;
  }
  Poco::Logger::get("web").warning("metric trigger " + std::to_string(t.Id) + " asks for " + std::to_string(asked) +
                                   " slots on one day; only the first " + std::to_string(kMaxTriggerSlotsOnDay) +
                                   " are used");
}

int EveryNDaysSlots(const TLiteUserFieldMetricTrigger& t, long long start, long long end, long long day) {
  if (t.TriggerIgnoreWeekends && IsWeekend(day)) return 0;
  const long long n = t.TriggerFrequencyDays;
  const long long offset = day - start;  // >= 0 inside the bounds
  if (n > 0) return offset % n == 0 ? 1 : 0;
  if (offset != 0) return 0;
  if (n == 0) {
    const long long steps = (end >= start ? end - start : start - end) + 6;
    if (steps <= kMaxTriggerSlotsOnDay) return static_cast<int>(steps);
    ReportOverfullDay(t, steps);
    return kMaxTriggerSlotsOnDay;
  }
  return 1;
}

int WeeklySlots(const TLiteUserFieldMetricTrigger& t, long long day) {
  const bool flags[] = {t.Mon, t.Tue, t.Wed, t.Thu, t.Fri, t.Sat, t.Sun};
  return flags[datetime::DayOfTheWeek(DayOfNumber(day)) - 1] ? 1 : 0;
}

int MonthlySlots(const TLiteUserFieldMetricTrigger& t, long long day) {
  const bool flags[] = {t.n1,  t.n2,  t.n3,  t.n4,  t.n5,  t.n6,  t.n7,  t.n8,  t.n9,  t.n10, t.n11,
                        t.n12, t.n13, t.n14, t.n15, t.n16, t.n17, t.n18, t.n19, t.n20, t.n21, t.n22,
                        t.n23, t.n24, t.n25, t.n26, t.n27, t.n28, t.n29, t.n30, t.n31};
  const datetime::CivilTime c = datetime::DecodeDateTime(DayOfNumber(day));
  int slots = flags[c.Day - 1] ? 1 : 0;
  // A separate test: a last day whose own flag is set has two slots.
  if (t.LastDayOfMonth && c.Day == datetime::DaysInAMonth(c.Year, c.Month)) ++slots;
  return slots;
}

// A trigger with its bounds as day numbers, worked out once per list.
struct TBoundedTrigger {
  const TLiteUserFieldMetricTrigger* Trigger;
  long long Start, End;
  explicit TBoundedTrigger(const TLiteUserFieldMetricTrigger& t) : TBoundedTrigger(t, TriggerDays(t)) {}
  TBoundedTrigger(const TLiteUserFieldMetricTrigger& t, const TTriggerDays& days)
      : Trigger(&t), Start(days.First), End(days.Last) {}
};

int SlotsOnDayNumber(const TBoundedTrigger& b, long long day) {
  const TLiteUserFieldMetricTrigger& t = *b.Trigger;
  if (day < b.Start || day > b.End) return 0;
  switch (t.TriggerType) {
    case 0: return 1;
    case 1: return EveryNDaysSlots(t, b.Start, b.End, day);
    case 2: return WeeklySlots(t, day);
    case 3: return MonthlySlots(t, day);
    default: return 0;
  }
}

bool IsUsersTrigger(const TLiteUserFieldMetricTrigger& t, int userId) { return t.UserId == userId; }

}  // namespace

// Whole days as integers, after the millisecond rounding that every stored date-time gets.
long long DayNumberOf(TDateTime t) { return static_cast<long long>(datetime::DateOf(t)); }
TDateTime DayOfNumber(long long day) { return static_cast<TDateTime>(day); }

TTriggerDays TriggerDays(const TLiteUserFieldMetricTrigger& trigger) {
  return {DayNumberOf(trigger.TriggerStartDate), DayNumberOf(trigger.TriggerEndDate)};
}

int TriggerSlotsOnDay(const TLiteUserFieldMetricTrigger& trigger, TDateTime day) {
  return SlotsOnDayNumber(TBoundedTrigger(trigger), DayNumberOf(day));
}

int TriggerSlotsOnDay(const TLiteUserFieldMetricTrigger& trigger, const TTriggerDays& days, long long day) {
  return SlotsOnDayNumber(TBoundedTrigger(trigger, days), day);
}

TDateTime TriggerSlotTime(const TLiteUserFieldMetricTrigger& trigger, TDateTime day) {
  return datetime::TruncToSecond(datetime::CombineDateTime(datetime::DateOf(day), trigger.TriggerStartDate));
}

std::string TriggerSlotText(TDateTime slotTime, const datetime::FormatSettings& formats) {
  return datetime::FormatDateTime(slotTime, formats);
}

std::string EntryStateText(TSlotEntryState state) { return std::to_string(static_cast<int>(state)); }

bool IsNoPickerDate(const std::optional<TDateTime>& picker) {
  return !picker || *picker == 0 || *picker == -700000 || *picker == -693594;
}

std::vector<TDueSlotRow> BuildDueSlotList(std::span<const TLiteUserFieldMetricTrigger> triggers, int userId,
                                          std::optional<TDateTime> dateStart, std::optional<TDateTime> dateEnd,
                                          bool hideFilled, const TSlotValueSource& values,
                                          const datetime::FormatSettings& formats) {
  std::vector<TDueSlotRow> rows;
  if (IsNoPickerDate(dateStart) || IsNoPickerDate(dateEnd)) return rows;
  const long long first = DayNumberOf(*dateStart), other = DayNumberOf(*dateEnd);
  const long long last = first + (other >= first ? other - first : first - other);
  std::vector<TBoundedTrigger> own;
  for (const TLiteUserFieldMetricTrigger& t : triggers)
    if (IsUsersTrigger(t, userId)) own.emplace_back(t);
  if (own.empty()) return rows;
  // Days outside every trigger's bounds have no slot: a period of centuries costs only the days
  // that the triggers cover.
  long long earliest = own.front().Start, latest = own.front().End;
  for (const TBoundedTrigger& b : own) earliest = std::min(earliest, b.Start), latest = std::max(latest, b.End);
  for (long long day = std::max(first, earliest); day <= std::min(last, latest); ++day) {
    for (const TBoundedTrigger& b : own) {
      const int slots = SlotsOnDayNumber(b, day);
      if (slots == 0) continue;
      const TLiteUserFieldMetricTrigger& t = *b.Trigger;
      const TSlotKey key{TriggerSlotTime(t, DayOfNumber(day)), userId, t.UserFieldId, t.UserFieldObject, t.ElementId};
      const std::string text = TriggerSlotText(key.SlotTime, formats);
      // The slots of one trigger on one day share their time, so they share the answers too.
      const bool filled = values.ValueEntered(key);
      if (hideFilled && filled) continue;
      const std::string value = values.ValueToString(key);
      for (int i = 0; i < slots; ++i)
        rows.push_back({filled, text, value, t.Id, key.SlotTime, TSlotEntryState::Locked});
    }
  }
  return rows;
}

void ApplyDelayWindow(std::vector<TDueSlotRow>& rows, std::span<const TLiteUserFieldMetricTrigger> triggers,
                      int userId, const datetime::Clock& databaseClock, const datetime::FormatSettings& formats) {
  if (rows.empty()) return;
  std::map<std::pair<int, std::string>, std::vector<std::size_t>> rowsOfSlot;
  long long earliest = DayNumberOf(rows.front().SlotTime);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rowsOfSlot[{rows[i].TriggerId, rows[i].SlotText}].push_back(i);
    earliest = std::min(earliest, DayNumberOf(rows[i].SlotTime));
  }
  const long long today = DayNumberOf(databaseClock.Now());
  for (const TLiteUserFieldMetricTrigger& t : triggers) {
    if (!IsUsersTrigger(t, userId) || t.AllowedDelayDays < 0) continue;
    const TBoundedTrigger b(t);
    // Days before the earliest row or before the trigger's start can mark nothing: a delay of
    // years ends there instead of stepping through every day.
    const long long stop = std::max({today - t.AllowedDelayDays, earliest, b.Start});
    for (long long day = today; day >= stop; --day) {
      if (SlotsOnDayNumber(b, day) == 0) continue;
      const auto found = rowsOfSlot.find({t.Id, TriggerSlotText(TriggerSlotTime(t, DayOfNumber(day)), formats)});
      if (found == rowsOfSlot.end()) continue;
      for (std::size_t i : found->second) rows[i].EntryState = TSlotEntryState::Enterable;
    }
  }
}

TSlotStatus ClassifySlot(const TDueSlotRow& row, TDateTime now) {
  if (row.EntryState == TSlotEntryState::Enterable) return TSlotStatus::Enterable;
  if (row.Filled) return TSlotStatus::ViewOnly;
  const int order = datetime::CompareDateTime(datetime::DateOf(now), row.SlotTime);
  return order > 0 ? TSlotStatus::Expired : order < 0 ? TSlotStatus::NotYetDue : TSlotStatus::Locked;
}
