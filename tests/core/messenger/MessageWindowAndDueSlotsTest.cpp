// The rules the main page's counter, the messenger and the reminder run share: the message window, where
// date-times are compared, and the due slots of a trigger's delay window, with the two ways of counting them.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "core/messenger/MessageWindow.h"
#include "core/metrics/DueSlotCount.h"
#include "core/settings/DatabaseKinds.h"

namespace {

using namespace datetime;

TDateTime D(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  return EncodeDateTime(y, m, d, h, n, s, ms);
}
constexpr TDateTime kMs = 1.0 / MSecsPerDay;
constexpr int kUser = 7;

TLiteUserFieldMetricTrigger Trigger(int type, int delay) {
  TLiteUserFieldMetricTrigger t;
  t.Id = 1;
  t.TriggerType = type;
  t.TriggerStartDate = D(2026, 1, 1, 9, 30);
  t.TriggerEndDate = D(2026, 12, 31);
  t.AllowedDelayDays = delay;
  t.UserId = kUser;
  t.UserFieldId = 100;
  t.UserFieldObject = 3;
  t.ElementId = 55;
  return t;
}

// Monthly on the 31st and on a month's last day: 31 March yields its slot twice.
TLiteUserFieldMetricTrigger TwiceOnThe31st(int delay) {
  TLiteUserFieldMetricTrigger t = Trigger(3, delay);
  t.n31 = true;
  t.LastDayOfMonth = true;
  return t;
}

class StoredSlots : public TSlotValueSource {
 public:
  std::set<TDateTime> Entered;
  bool ValueEntered(const TSlotKey& slot) const override { return Entered.contains(slot.SlotTime); }
  std::string ValueToString(const TSlotKey&) const override { return {}; }
};

TEST(MessageWindow, ThirtyDaysBackTwoAheadBothIncluded) {
  const TMessageWindow w = MessageWindowOf(D(2026, 3, 31, 23, 59, 59));
  EXPECT_EQ(w.From, D(2026, 3, 1));
  EXPECT_EQ(w.To, D(2026, 4, 2));
  const struct { TDateTime at; bool in; } cases[] = {
      {w.From - kMs, false}, {w.From, true}, {D(2026, 3, 15, 12), true}, {w.To, true}, {w.To + kMs, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DateTimeToStr(c.at, DefaultFormatSettings()));
    EXPECT_EQ(w.Contains(c.at), c.in);
  }
}

TEST(MessageWindow, DateTimesAreComparedInSqlExceptOnSQLite) {
  for (const char* dialect : {"DB2", "Interbase", "MySQL", "MSSQL", "Oracle12", "PostgreSQL"}) {
    SCOPED_TRACE(dialect);
    EXPECT_TRUE(ComparesDateTimesInSql(dialect));
  }
  EXPECT_FALSE(ComparesDateTimesInSql("SQLite"));
}

TEST(DueSlots, TheCounterCountsASlotADayYieldsTwiceAsTwoTheRunOnce) {
  const std::vector<TLiteUserFieldMetricTrigger> triggers{TwiceOnThe31st(1)};
  const TDateTime today = D(2026, 3, 31, 10);
  StoredSlots stored;
  EXPECT_EQ(CountDueSlots(triggers, kUser, today, stored), 2);

  std::set<TDateTime> runKeys;
  ForEachWindowSlot(triggers[0], kUser, [&] { return today; },
                    [&](const TSlotKey& slot, int times) {
                      EXPECT_EQ(times, 2);
                      runKeys.insert(slot.SlotTime);
                    });
  EXPECT_EQ(runKeys, std::set<TDateTime>{D(2026, 3, 31, 9, 30)});

  stored.Entered.insert(D(2026, 3, 31, 9, 30));
  EXPECT_EQ(CountDueSlots(triggers, kUser, today, stored), 0);
}

TEST(DueSlots, TheCounterReadsItsClockOnceTheRunOncePerDayOfTheWindow) {
  const TLiteUserFieldMetricTrigger daily = Trigger(0, 2);
  // The run's clock crosses midnight after the first day of the window: that day is seen twice, under one key.
  const TDateTime readings[] = {D(2026, 3, 31, 23, 59, 59), D(2026, 4, 1, 0, 0, 1), D(2026, 4, 1, 0, 0, 2)};
  int reads = 0;
  std::vector<TDateTime> runSlots;
  ForEachWindowSlot(daily, kUser, [&] { return readings[reads++]; },
                    [&](const TSlotKey& slot, int) { runSlots.push_back(slot.SlotTime); });
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(runSlots, (std::vector<TDateTime>{D(2026, 3, 31, 9, 30), D(2026, 3, 31, 9, 30), D(2026, 3, 30, 9, 30)}));
  EXPECT_EQ(std::set<TDateTime>(runSlots.begin(), runSlots.end()).size(), 2u);

  // The counter's one reading before midnight sees three days.
  const std::vector<TLiteUserFieldMetricTrigger> triggers{daily};
  EXPECT_EQ(CountDueSlots(triggers, kUser, readings[0], StoredSlots{}), 3);
}

TEST(DueSlots, LongestDelayLeavesOutNegativeDelays) {
  EXPECT_EQ(LongestDelayDays(std::vector<TLiteUserFieldMetricTrigger>{}), -1);
  EXPECT_EQ(LongestDelayDays(std::vector{Trigger(0, -1)}), -1);
  EXPECT_EQ(LongestDelayDays(std::vector{Trigger(0, -1), Trigger(0, 4), Trigger(0, 0)}), 4);
  EXPECT_EQ(CountDueSlots(std::vector{Trigger(0, -1)}, kUser, D(2026, 3, 31), StoredSlots{}), 0);
}

// The window walked day by day over every k, as the rule is written: the measure of the bounded walk.
template <class Today>
std::vector<std::pair<TDateTime, int>> EveryDayOfTheWindow(const TLiteUserFieldMetricTrigger& t, Today&& today) {
  std::vector<std::pair<TDateTime, int>> slots;
  for (int k = 0; k <= t.AllowedDelayDays; ++k) {
    const TDateTime day = IncDay(DateOf(today()), -k);
    if (const int times = TriggerSlotsOnDay(t, day)) slots.emplace_back(TriggerSlotTime(t, day), times);
  }
  return slots;
}

template <class Today>
std::vector<std::pair<TDateTime, int>> Walked(const TLiteUserFieldMetricTrigger& t, Today&& today) {
  std::vector<std::pair<TDateTime, int>> slots;
  ForEachWindowSlot(t, kUser, today, [&](const TSlotKey& slot, int times) { slots.emplace_back(slot.SlotTime, times); });
  return slots;
}

std::set<TDateTime> Keys(const std::vector<std::pair<TDateTime, int>>& slots) {
  std::set<TDateTime> keys;
  for (const auto& s : slots) keys.insert(s.first);
  return keys;
}

// Walking only the trigger's own days gives what the walk over every day of the window gives: the counter's
// slots and counts with one reading, the run's keys with a clock that crosses midnight during the walk.
TEST(DueSlots, TheWalkInsideTheTriggersBoundsYieldsWhatEveryDayYields) {
  TLiteUserFieldMetricTrigger everyThird = Trigger(1, 0);
  everyThird.TriggerFrequencyDays = 3;
  everyThird.TriggerIgnoreWeekends = true;
  TLiteUserFieldMetricTrigger everyZero = Trigger(1, 0);  // the start day, D + 6 times
  everyZero.TriggerFrequencyDays = 0;
  everyZero.TriggerEndDate = D(2026, 1, 20);
  TLiteUserFieldMetricTrigger weekly = Trigger(2, 0);
  weekly.Mon = weekly.Thu = true;
  TLiteUserFieldMetricTrigger backwards = Trigger(0, 0);  // an end before the start: no day at all
  backwards.TriggerEndDate = D(2025, 12, 1);
  const TLiteUserFieldMetricTrigger kinds[] = {Trigger(0, 0), everyThird, everyZero, weekly, TwiceOnThe31st(0),
                                               backwards, Trigger(7, 0)};
  const TDateTime todays[] = {D(2025, 12, 20, 8), D(2026, 1, 1, 23, 59, 59), D(2026, 1, 5), D(2026, 3, 31, 10),
                              D(2026, 12, 31, 12), D(2027, 1, 3), D(2029, 6, 1)};
  for (const auto& kind : kinds)
    for (const int delay : {-1, 0, 1, 3, 40, 400, 1500})
      for (const TDateTime today : todays) {
        TLiteUserFieldMetricTrigger t = kind;
        t.AllowedDelayDays = delay;
        SCOPED_TRACE("type " + std::to_string(t.TriggerType) + ", delay " + std::to_string(delay) + ", today " +
                     DateTimeToStr(today, DefaultFormatSettings()));
        const auto one = [today] { return today; };
        EXPECT_EQ(Walked(t, one), EveryDayOfTheWindow(t, one));
        EXPECT_EQ(CountDueSlots(std::vector{t}, kUser, today, StoredSlots{}),
                  [&] { int n = 0; for (const auto& s : EveryDayOfTheWindow(t, one)) n += s.second; return n; }());
        // The run, on a day of the trigger's: its clock reaches the next day after the first, second or fifth
        // reading. (Before or after the bounds the bounded walk reads the clock fewer times, so the two walks
        // would meet midnight on different days.)
        const TTriggerDays bounds = TriggerDays(t);
        if (DayNumberOf(today) < bounds.First || DayNumberOf(today) > bounds.Last) continue;
        for (const int crossAt : {1, 2, 5}) {
          int reads = 0;
          const auto run = [&] { return ++reads > crossAt ? IncDay(today, 1) : today; };
          const auto walked = Keys(Walked(t, run));
          reads = 0;
          EXPECT_EQ(walked, Keys(EveryDayOfTheWindow(t, run))) << "crossing after read " << crossAt;
        }
      }
}

// A delay of two billion days walks the trigger's year and no more: the count is that of its days, and the clock
// is read about once per day of the trigger.
TEST(DueSlots, ADelayOfBillionsOfDaysWalksOnlyTheTriggersDays) {
  for (const int delay : {100'000'000, INT_MAX}) {
    SCOPED_TRACE(delay);
    const TLiteUserFieldMetricTrigger daily = Trigger(0, delay);  // 2026, every day
    EXPECT_EQ(CountDueSlots(std::vector{daily}, kUser, D(2026, 3, 31, 10), StoredSlots{}), 31 + 28 + 31);
    int reads = 0;
    int days = 0;
    ForEachWindowSlot(daily, kUser, [&] { ++reads; return D(2030, 1, 1); }, [&](const TSlotKey&, int) { ++days; });
    EXPECT_EQ(days, 365);
    EXPECT_LE(reads, 365 + 2);
    EXPECT_EQ(WindowFirstDay(std::vector{daily}, D(2030, 1, 1, 10)), D(2026, 1, 1));
  }
}

}  // namespace
