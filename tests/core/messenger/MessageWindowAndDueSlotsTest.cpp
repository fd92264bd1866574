// The rules the main page's counter, the messenger and the reminder run share: the message window, where
// date-times are compared, and the due slots of a trigger's delay window, with the two ways of counting them.

#include <gtest/gtest.h>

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

}  // namespace
