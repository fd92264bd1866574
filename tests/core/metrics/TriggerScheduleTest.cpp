// Trigger schedules: the day rule of each schedule type over month ends, leap days and year ends,
// slot times and texts, the due list of a period, the delay window and the state of each row.

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

#include "core/metrics/DueSlotCount.h"
#include "core/metrics/TriggerSchedule.h"
#include "tests/support/WebLog.h"

namespace {

using namespace datetime;

// Encodes calendar parts into a TDateTime; the time parts left out are zero, so D(2024, 4, 1) is
// midnight of that day.
TDateTime D(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  return EncodeDateTime(y, m, d, h, n, s, ms);
}

// One set of format settings for every slot text here: the expected texts read DD.MM.YYYY with an
// optional HH:MM:SS.
const FormatSettings kFormats = DefaultFormatSettings();
constexpr int kUser = 7;

// A trigger of the given type for kUser with Id 1, field 100, object 3 and element 55; the
// schedule flags and frequency keep their defaults until the helpers below set them.
TLiteUserFieldMetricTrigger Trigger(int type, TDateTime start, TDateTime end) {
  TLiteUserFieldMetricTrigger t;
  t.Id = 1;
  t.TriggerType = type;
  t.TriggerStartDate = start;
  t.TriggerEndDate = end;
  t.UserId = kUser;
  t.UserFieldId = 100;
  t.UserFieldObject = 3;
  t.ElementId = 55;
  return t;
}

// Type 1. Going by the step loop below, a slot falls every n days counted from the start day, and
// with ignoreWeekends a step landing on Saturday or Sunday is dropped rather than moved to a
// weekday.
TLiteUserFieldMetricTrigger EveryNDays(int n, TDateTime start, TDateTime end, bool ignoreWeekends = false) {
  TLiteUserFieldMetricTrigger t = Trigger(1, start, end);
  t.TriggerFrequencyDays = n;
  t.TriggerIgnoreWeekends = ignoreWeekends;
  return t;
}

// Type 2. The ISO day numbers, 1 for Monday to 7 for Sunday, each set one of the seven weekday
// flags, in that order.
TLiteUserFieldMetricTrigger Weekly(std::initializer_list<int> isoDays, TDateTime start, TDateTime end) {
  TLiteUserFieldMetricTrigger t = Trigger(2, start, end);
  bool* flags[] = {&t.Mon, &t.Tue, &t.Wed, &t.Thu, &t.Fri, &t.Sat, &t.Sun};
  for (int d : isoDays) *flags[d - 1] = true;
  return t;
}

// Type 3. Each day number 1 to 31 sets its flag n1 to n31; lastDay adds a slot on every month's
// last day, which gives that day two slots when it is also flagged, as on 30 April with the 30th
// set.
TLiteUserFieldMetricTrigger Monthly(std::initializer_list<int> days, bool lastDay, TDateTime start, TDateTime end) {
  TLiteUserFieldMetricTrigger t = Trigger(3, start, end);
  bool* flags[] = {&t.n1,  &t.n2,  &t.n3,  &t.n4,  &t.n5,  &t.n6,  &t.n7,  &t.n8,  &t.n9,  &t.n10, &t.n11,
                   &t.n12, &t.n13, &t.n14, &t.n15, &t.n16, &t.n17, &t.n18, &t.n19, &t.n20, &t.n21, &t.n22,
                   &t.n23, &t.n24, &t.n25, &t.n26, &t.n27, &t.n28, &t.n29, &t.n30, &t.n31};
  for (int d : days) *flags[d - 1] = true;
  t.LastDayOfMonth = lastDay;
  return t;
}

// Each case asks every day from `from` to `to` and keeps only the days with slots, so a day
// missing from the map must answer 0; counts above 1 come from every-0-days triggers and from a
// flagged day that is also a month's last day.
TEST(TriggerSchedule, SlotsOnEachDay) {
  const struct {
    const char* name;
    TLiteUserFieldMetricTrigger trigger;
    TDateTime from, to;                  // every day in between is asked
    std::map<std::string, int> slots;    // the days with slots; every other day has none
  } cases[] = {
      {"daily: the end's time of day plays no part", Trigger(0, D(2024, 3, 10, 9, 30), D(2024, 3, 12, 8, 0)),
       D(2024, 3, 8), D(2024, 3, 14), {{"10.03.2024", 1}, {"11.03.2024", 1}, {"12.03.2024", 1}}},
      {"daily: a start late in its day counts that day", Trigger(0, D(2024, 3, 10, 23, 59, 59), D(2024, 3, 11)),
       D(2024, 3, 9), D(2024, 3, 12), {{"10.03.2024", 1}, {"11.03.2024", 1}}},
      {"daily over a year end", Trigger(0, D(2024, 12, 30, 9), D(2025, 1, 2)), D(2024, 12, 28), D(2025, 1, 4),
       {{"30.12.2024", 1}, {"31.12.2024", 1}, {"01.01.2025", 1}, {"02.01.2025", 1}}},
      {"daily over a leap day", Trigger(0, D(2024, 2, 28), D(2024, 3, 1)), D(2024, 2, 26), D(2024, 3, 3),
       {{"28.02.2024", 1}, {"29.02.2024", 1}, {"01.03.2024", 1}}},
      {"every 3 days from Monday 1 April", EveryNDays(3, D(2024, 4, 1, 9, 30), D(2024, 4, 30)), D(2024, 3, 25),
       D(2024, 5, 5),
       {{"01.04.2024", 1}, {"04.04.2024", 1}, {"07.04.2024", 1}, {"10.04.2024", 1}, {"13.04.2024", 1},
        {"16.04.2024", 1}, {"19.04.2024", 1}, {"22.04.2024", 1}, {"25.04.2024", 1}, {"28.04.2024", 1}}},
      {"every 2 days without weekends: dropped, not moved", EveryNDays(2, D(2024, 4, 5), D(2024, 4, 16), true),
       D(2024, 4, 1), D(2024, 4, 20), {{"05.04.2024", 1}, {"09.04.2024", 1}, {"11.04.2024", 1}, {"15.04.2024", 1}}},
      {"every 7 days over a leap day", EveryNDays(7, D(2024, 2, 22), D(2024, 3, 31)), D(2024, 2, 20), D(2024, 4, 5),
       {{"22.02.2024", 1}, {"29.02.2024", 1}, {"07.03.2024", 1}, {"14.03.2024", 1}, {"21.03.2024", 1},
        {"28.03.2024", 1}}},
      {"every 10 days over a year end", EveryNDays(10, D(2024, 12, 25), D(2025, 1, 31)), D(2024, 12, 20),
       D(2025, 2, 10), {{"25.12.2024", 1}, {"04.01.2025", 1}, {"14.01.2025", 1}, {"24.01.2025", 1}}},
      {"every 0 days: the start day D + 6 times", EveryNDays(0, D(2024, 4, 3, 8), D(2024, 4, 10)), D(2024, 4, 1),
       D(2024, 4, 12), {{"03.04.2024", 13}}},
      {"every 0 days, start and end on one day", EveryNDays(0, D(2024, 4, 3, 8), D(2024, 4, 3, 7)), D(2024, 4, 1),
       D(2024, 4, 5), {{"03.04.2024", 6}}},
      {"every 0 days, starting on a Saturday without weekends", EveryNDays(0, D(2024, 4, 6), D(2024, 4, 10), true),
       D(2024, 4, 1), D(2024, 4, 12), {}},
      {"every -2 days: the start day only", EveryNDays(-2, D(2024, 4, 3), D(2024, 4, 10)), D(2024, 3, 25),
       D(2024, 4, 12), {{"03.04.2024", 1}}},
      {"an end before the start: nothing", EveryNDays(0, D(2024, 4, 3), D(2024, 4, 1)), D(2024, 3, 25),
       D(2024, 4, 12), {}},
      {"weekly on Monday and Thursday over a year end", Weekly({1, 4}, D(2025, 12, 1), D(2026, 2, 1)),
       D(2025, 12, 27), D(2026, 1, 10), {{"29.12.2025", 1}, {"01.01.2026", 1}, {"05.01.2026", 1}, {"08.01.2026", 1}}},
      {"weekly on Sunday: ISO day 7", Weekly({7}, D(2024, 1, 1), D(2024, 12, 31)), D(2024, 4, 1), D(2024, 4, 15),
       {{"07.04.2024", 1}, {"14.04.2024", 1}}},
      {"monthly on the 31st: short months have none", Monthly({31}, false, D(2024, 1, 1), D(2024, 12, 31)),
       D(2024, 1, 1), D(2024, 12, 31),
       {{"31.01.2024", 1}, {"31.03.2024", 1}, {"31.05.2024", 1}, {"31.07.2024", 1}, {"31.08.2024", 1},
        {"31.10.2024", 1}, {"31.12.2024", 1}}},
      {"monthly on the 30th and last day: two on 30 April", Monthly({30}, true, D(2024, 1, 1), D(2024, 12, 31)),
       D(2024, 1, 1), D(2024, 5, 31),
       {{"30.01.2024", 1}, {"31.01.2024", 1}, {"29.02.2024", 1}, {"30.03.2024", 1}, {"31.03.2024", 1},
        {"30.04.2024", 2}, {"30.05.2024", 1}, {"31.05.2024", 1}}},
      {"monthly on the last day in a common February", Monthly({}, true, D(2023, 1, 1), D(2023, 12, 31)),
       D(2023, 2, 1), D(2023, 3, 1), {{"28.02.2023", 1}}},
      {"monthly on the 29th: not moved in a common year", Monthly({29}, false, D(2023, 1, 1), D(2023, 12, 31)),
       D(2023, 2, 1), D(2023, 3, 31), {{"29.03.2023", 1}}},
      {"monthly on the 29th and last day in a leap February", Monthly({29}, true, D(2024, 1, 1), D(2024, 12, 31)),
       D(2024, 2, 1), D(2024, 3, 1), {{"29.02.2024", 2}}},
      {"monthly on the 1st over a year end", Monthly({1}, false, D(2024, 1, 1), D(2025, 12, 31)), D(2024, 12, 15),
       D(2025, 1, 15), {{"01.01.2025", 1}}},
      {"type 4: none", Trigger(4, D(2024, 1, 1), D(2024, 12, 31)), D(2024, 4, 1), D(2024, 4, 10), {}},
      {"type -1: none", Trigger(-1, D(2024, 1, 1), D(2024, 12, 31)), D(2024, 4, 1), D(2024, 4, 10), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> got;
    for (TDateTime day = c.from; day <= c.to; day = IncDay(day, 1)) {
      // The time of day of the day asked plays no part.
      const int slots = TriggerSlotsOnDay(c.trigger, IncHour(day, 17));
      // Days are keyed by their text so a mismatch prints readable dates, and the maps compare
      // whole, catching extra days as well as missing ones.
      if (slots != 0) got[DateToStr(day, kFormats)] = slots;
    }
    EXPECT_EQ(got, c.slots);
  }
}

// The every-N-days rule exactly as it is written: D + 6 steps from the start day.
int LiteralEveryNDays(const TLiteUserFieldMetricTrigger& t, TDateTime day) {
  // Both bounds are cut to whole days first, so a start at 23:59:59 still counts its day and the
  // end's time of day never shortens the range.
  const TDateTime d = DateOf(day);
  if (DateOf(t.TriggerStartDate) > d || DateOf(t.TriggerEndDate) < d) return 0;
  const TDateTime s = DateOf(t.TriggerStartDate);
  // D is the whole days from start to end. With N = 0 the walk never leaves the start day and
  // meets it D + 6 times: 3 to 10 April gives 7 + 6 = 13. With a negative N every later step lies
  // before the start, so only the start day is met, once.
  const long long steps = DaysBetween(s, DateOf(t.TriggerEndDate)) + 6;
  int c = 0;
  TDateTime x = s;
  for (long long k = 0; k < steps; ++k) {
    if (x == d) {
      // With the weekend flag set a visit counts only on ISO days 1 to 5, Monday to Friday.
      if (!t.TriggerIgnoreWeekends) ++c;
      if (t.TriggerIgnoreWeekends && DayOfTheWeek(x) <= 5) ++c;
    }
    x = IncDay(x, t.TriggerFrequencyDays);
  }
  return c;
}

// A fixed seed makes every run draw the same 200,000 triggers, so a failure repeats with the same
// message.
TEST(TriggerSchedule, EveryNDaysAgreesWithTheStepLoop) {
  std::mt19937 rng(20240401);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int withSlots = 0;
  for (int i = 0; i < 200000; ++i) {
    // The start is a random millisecond within about ten years from 1 January 2020; the end lies
    // from 20 days before it to 400 after, give or take almost a day, so ends before the start are
    // drawn too.
    const TDateTime start = IncMilliSecond(D(2020, 1, 1), static_cast<long long>(uniform(0, 3650)) * 86400000 +
                                                               uniform(0, 86399999));
    const TDateTime end = IncMilliSecond(IncDay(start, uniform(-20, 400)), uniform(-86399999, 86399999));
    // One draw in ten takes N from -3 to 1 to reach the zero and negative rules; the rest take N
    // from 1 to 45.
    const int n = uniform(0, 9) == 0 ? uniform(-3, 1) : uniform(1, 45);
    const TLiteUserFieldMetricTrigger t = EveryNDays(n, start, end, uniform(0, 1) == 1);
    // The day asked lies from 10 days before the start day to 420 after, at a random hour, so days
    // before, inside and after the bounds are all met.
    const TDateTime day = IncHour(IncDay(DateOf(start), uniform(-10, 420)), uniform(0, 23));
    const int want = LiteralEveryNDays(t, day);
    // ASSERT stops at the first disagreement, so one broken rule reports once instead of thousands
    // of times.
    ASSERT_EQ(TriggerSlotsOnDay(t, day), want)
        << "N " << n << " from " << ToIsoText(start) << " to " << ToIsoText(end) << " on " << ToIsoText(day)
        << (t.TriggerIgnoreWeekends ? " without weekends" : "");
    withSlots += want > 0;
  }
  EXPECT_GT(withSlots, 5000);   // the sample reaches the slots, not only the empty days
}

// The slot time is the asked day's date with the start's time of day, taken to the nearest
// millisecond and then cut to whole seconds: 59.9996 s becomes 60.000 s and reads 09:31:00, while
// 23:59:59.999 keeps its 59 s. At midnight the text is the date alone.
TEST(TriggerSchedule, SlotTimeAndText) {
  const struct { TDateTime start, day, slotTime; const char* text; } cases[] = {
      {D(2024, 3, 1), D(2024, 4, 1), D(2024, 4, 1), "01.04.2024"},                               // midnight: date alone
      {D(2024, 3, 1, 9, 30), D(2024, 4, 1), D(2024, 4, 1, 9, 30), "01.04.2024 09:30:00"},
      {D(2024, 3, 1, 9, 30), D(2024, 4, 1, 18, 45), D(2024, 4, 1, 9, 30), "01.04.2024 09:30:00"},  // the day's own time goes
      {D(2024, 3, 1, 9, 30, 0, 400), D(2024, 4, 5), D(2024, 4, 5, 9, 30), "05.04.2024 09:30:00"},  // whole seconds
      {D(2024, 3, 1, 9, 30, 59, 999) + 0.6 / MSecsPerDay, D(2024, 4, 5), D(2024, 4, 5, 9, 31), "05.04.2024 09:31:00"},
      {D(2024, 3, 1, 23, 59, 59, 999), D(2024, 12, 31), D(2024, 12, 31, 23, 59, 59), "31.12.2024 23:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TLiteUserFieldMetricTrigger t = Trigger(0, c.start, D(2025, 1, 1));
    const TDateTime slot = TriggerSlotTime(t, c.day);
    EXPECT_EQ(ToIsoText(slot), ToIsoText(c.slotTime));
    EXPECT_EQ(TriggerSlotText(slot, kFormats), c.text);
    // A value is stored under the text parsed back: it must be the very slot time.
    EXPECT_EQ(ParseDateTime(c.text, kFormats), std::optional<TDateTime>(slot));
  }
}

// Stored values by slot; counts the questions asked.
class FakeValues : public TSlotValueSource {
 public:
  // Stores a value under kUser and the trigger's field, object and element at slotTime, whatever
  // the trigger's own UserId.
  void Store(const TLiteUserFieldMetricTrigger& t, TDateTime slotTime, std::string value) {
    values_.push_back({{slotTime, kUser, t.UserFieldId, t.UserFieldObject, t.ElementId}, std::move(value)});
  }
  bool ValueEntered(const TSlotKey& slot) const override { return Find(slot) != nullptr; }
  std::string ValueToString(const TSlotKey& slot) const override {
    const std::string* v = Find(slot);
    return v ? *v : "";
  }

 private:
  // Linear search for an equal key, so a slot time one millisecond off is a different slot and
  // finds nothing; with repeated keys the first stored value wins.
  const std::string* Find(const TSlotKey& slot) const {
    for (const auto& [key, value] : values_)
      if (key == slot) return &value;
    return nullptr;
  }
  std::vector<std::pair<TSlotKey, std::string>> values_;
};

// The parts of a due row the tests compare, with == and a printer so that a mismatch shows every
// field.
struct Row {
  bool filled;
  std::string text, value;
  int triggerId;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Row& r) {
  return o << "{" << r.filled << ", \"" << r.text << "\", \"" << r.value << "\", " << r.triggerId << "}";
}
// Besides copying, checks two rules of every freshly built row: it starts Locked, before any delay
// window is applied, and its text is TriggerSlotText of its own time.
std::vector<Row> Rows(const std::vector<TDueSlotRow>& rows) {
  std::vector<Row> out;
  for (const auto& r : rows) {
    EXPECT_EQ(r.EntryState, TSlotEntryState::Locked);
    EXPECT_EQ(r.SlotText, TriggerSlotText(r.SlotTime, kFormats));
    out.push_back({r.Filled, r.SlotText, r.ValueText, r.TriggerId});
  }
  return out;
}

// Rows come day by day and, within a day, in the order of the triggers vector: on 2 April the
// daily slot, then Tuesday's, then the seven copies of twice.
TEST(TriggerSchedule, DueListDayByDayInTriggerOrder) {
  TLiteUserFieldMetricTrigger daily = Trigger(0, D(2024, 4, 1, 9, 30), D(2024, 4, 30));
  daily.Id = 11;
  TLiteUserFieldMetricTrigger tuesdays = Weekly({2}, D(2024, 1, 1), D(2024, 12, 31));
  tuesdays.Id = 12, tuesdays.UserFieldId = 200;
  TLiteUserFieldMetricTrigger someoneElses = Trigger(0, D(2024, 1, 1), D(2024, 12, 31));
  someoneElses.Id = 13, someoneElses.UserId = kUser + 1;
  TLiteUserFieldMetricTrigger twice = EveryNDays(0, D(2024, 4, 2, 8), D(2024, 4, 3));  // D = 1: seven slots
  twice.Id = 14, twice.ElementId = 56;
  const std::vector triggers = {daily, tuesdays, someoneElses, twice};

  FakeValues values;
  values.Store(daily, D(2024, 4, 2, 9, 30), "5.5");
  values.Store(twice, D(2024, 4, 2, 8), "yes");
  values.Store(daily, D(2024, 4, 3, 9, 30, 0, 1), "off by a millisecond");  // not this slot's value

  const Row twiceRow{true, "02.04.2024 08:00:00", "yes", 14};
  const std::vector<Row> all = {
      {false, "01.04.2024 09:30:00", "", 11},
      {true, "02.04.2024 09:30:00", "5.5", 11}, {false, "02.04.2024", "", 12},
      twiceRow, twiceRow, twiceRow, twiceRow, twiceRow, twiceRow, twiceRow,
      {false, "03.04.2024 09:30:00", "", 11},
  };
  // The period begins at 15:00 on 1 April, yet the 09:30 slot of that day is listed: the period is
  // taken in whole days. Trigger 13 belongs to another user and gives no row.
  EXPECT_EQ(Rows(BuildDueSlotList(triggers, kUser, D(2024, 4, 1, 15), D(2024, 4, 3), false, values, kFormats)), all);

  // Hiding the filled slots drops every copy of a repeated slot.
  const std::vector<Row> unfilled = {all[0], all[2], all.back()};
  EXPECT_EQ(Rows(BuildDueSlotList(triggers, kUser, D(2024, 4, 1), D(2024, 4, 3), true, values, kFormats)), unfilled);

  // Nobody's triggers but the user's own count.
  EXPECT_TRUE(BuildDueSlotList(triggers, 99, D(2024, 4, 1), D(2024, 4, 3), false, values, kFormats).empty());
}

// Every 0 days from 10 April 2024 to the end of the year 9999 asks for over 2.9 million slots on its start day:
// the day has the first 1,000, in the due list and the counter alike, and the log names the trigger once.
TEST(TriggerSchedule, EveryZeroDaysToTheYear9999GivesItsStartDayAThousandSlots) {
  const WebLog log;
  TLiteUserFieldMetricTrigger flood = EveryNDays(0, D(2024, 4, 10, 7), D(9999, 12, 31));
  flood.Id = 4711;
  flood.AllowedDelayDays = 0;
  const FakeValues values;
  // The capped slots all sit on the start day: the next day has none, as with any every-0-days
  // trigger.
  EXPECT_EQ(TriggerSlotsOnDay(flood, D(2024, 4, 10)), 1000);
  EXPECT_EQ(TriggerSlotsOnDay(flood, D(2024, 4, 11)), 0);
  const std::vector triggers = {flood};
  // Over the whole of April the due list holds exactly the start day's 1,000 capped rows, the
  // first at the start's 07:00.
  const auto rows = BuildDueSlotList(triggers, kUser, D(2024, 4, 1), D(2024, 4, 30), false, values, kFormats);
  ASSERT_EQ(rows.size(), 1000u);
  EXPECT_EQ(rows.front().SlotText, "10.04.2024 07:00:00");
  EXPECT_EQ(CountDueSlots(triggers, kUser, D(2024, 4, 10, 12), values), 1000);
  // A span that asks for exactly the bound is not broken.
  const TLiteUserFieldMetricTrigger full = EveryNDays(0, D(2024, 1, 1), IncDay(D(2024, 1, 1), 1000 - 6));
  // From 1 January 2024 to 994 days later, D + 6 = 994 + 6 = 1000, exactly the cap, and all 1,000
  // slots stay.
  EXPECT_EQ(TriggerSlotsOnDay(full, D(2024, 1, 1)), 1000);

  // One line in all, naming 4711, though several calls above met the cap; the trigger at exactly
  // the bound writes none.
  int naming = 0;
  for (const std::string& line : log.Lines()) naming += line.find("4711") != std::string::npos;
  EXPECT_EQ(naming, 1);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// The daily trigger covers 2024 only, so the list is clipped to its days: a period from year 1 to
// 9999 yields the 366 days of leap 2024.
TEST(TriggerSchedule, DueListPeriod) {
  const TLiteUserFieldMetricTrigger daily = Trigger(0, D(2024, 1, 1), D(2024, 12, 31));
  const FakeValues none;
  auto days = [&](std::optional<TDateTime> start, std::optional<TDateTime> end) {
    std::vector<std::string> out;
    for (const auto& r : BuildDueSlotList(std::span(&daily, 1), kUser, start, end, false, none, kFormats))
      out.push_back(r.SlotText);
    return out;
  };
  using Days = std::vector<std::string>;
  EXPECT_EQ(days(D(2024, 4, 10), D(2024, 4, 12)), (Days{"10.04.2024", "11.04.2024", "12.04.2024"}));
  // An end before the start still counts forward from the start, over as many days.
  EXPECT_EQ(days(D(2024, 4, 10, 20), D(2024, 4, 8, 1)), (Days{"10.04.2024", "11.04.2024", "12.04.2024"}));
  EXPECT_EQ(days(D(2024, 4, 10, 20), D(2024, 4, 10, 1)), (Days{"10.04.2024"}));
  EXPECT_EQ(days(D(2024, 12, 30), D(2025, 1, 2)), (Days{"30.12.2024", "31.12.2024"}));  // the trigger ends
  EXPECT_EQ(days(D(2023, 12, 30), D(2024, 1, 2)), (Days{"01.01.2024", "02.01.2024"}));  // and starts
  EXPECT_EQ(days(D(1, 1, 1), D(9999, 12, 31)).size(), 366u);
  // No bound, and each of these three values given as either bound, yields an empty list.
  for (std::optional<TDateTime> empty : {std::optional<TDateTime>(), std::optional<TDateTime>(0.0),
                                         std::optional<TDateTime>(-700000.0), std::optional<TDateTime>(-693594.0)}) {
    EXPECT_TRUE(days(empty, D(2024, 4, 12)).empty());
    EXPECT_TRUE(days(D(2024, 4, 12), empty).empty());
  }
}

// A database clock that answers `first` once and `later` after that.
class SteppingClock : public Clock {
 public:
  // reads_ is mutable because Now is const: the first call answers first, every later one later.
  SteppingClock(TDateTime first, TDateTime later) : first_(first), later_(later) {}
  TDateTime Now() const override { return reads_++ == 0 ? first_ : later_; }

 private:
  TDateTime first_, later_;
  mutable int reads_ = 0;
};

// With now at noon on 10 April the window runs from today back AllowedDelayDays days, and only
// over the rows the list for 5 to 12 April holds.
TEST(TriggerSchedule, DelayWindowAndRowStates) {
  auto daily = [](int id, int hour, int delay) {
    TLiteUserFieldMetricTrigger t = Trigger(0, D(2024, 1, 1, hour), D(2024, 12, 31));
    t.Id = id, t.AllowedDelayDays = delay, t.ElementId = id;
    return t;
  };
  // D = 0 on a single day gives 0 + 6 = 6 copies of the 10:00 slot on 9 April, inside a delay of
  // 5.
  TLiteUserFieldMetricTrigger repeated = EveryNDays(0, D(2024, 4, 9, 10), D(2024, 4, 9));  // six slots on 9 April
  repeated.Id = 4, repeated.AllowedDelayDays = 5;
  // Trigger 2 has a negative delay and trigger 5 the largest int, whose window reaches back only
  // to the period's first day, 5 April.
  const std::vector triggers = {daily(1, 9, 2), daily(2, 0, -1), daily(3, 9, 0), repeated, daily(5, 9, INT_MAX)};
  FakeValues values;
  // Trigger 1's value on 6 April lies outside its window, so that row is filled but locked and
  // classifies as ViewOnly.
  values.Store(triggers[0], D(2024, 4, 6, 9), "3");

  const TDateTime now = D(2024, 4, 10, 12);
  std::vector<TDueSlotRow> rows = BuildDueSlotList(triggers, kUser, D(2024, 4, 5), D(2024, 4, 12), false, values, kFormats);
  ApplyDelayWindow(rows, triggers, kUser, FixedClock(now), kFormats);

  std::map<int, std::vector<std::string>> enterable;
  std::map<std::pair<int, std::string>, TSlotStatus> status;
  for (const auto& r : rows) {
    // Rows are keyed by trigger and DD.MM, the first five characters of the slot text; the six
    // copies on 9 April share one entry in the status map.
    if (r.EntryState == TSlotEntryState::Enterable) enterable[r.TriggerId].push_back(r.SlotText.substr(0, 5));
    status[{r.TriggerId, r.SlotText.substr(0, 5)}] = ClassifySlot(r, now);
  }
  using Days = std::vector<std::string>;
  const std::map<int, Days> wantEnterable = {
      {1, {"08.04", "09.04", "10.04"}},                                    // today and two days back
      {3, {"10.04"}},                                                      // a delay of 0: today only
      {4, Days(6, "09.04")},                                               // every copy of a repeated slot
      {5, {"05.04", "06.04", "07.04", "08.04", "09.04", "10.04"}},         // a delay of years: back to the period
  };
  EXPECT_EQ(enterable, wantEnterable);

  const struct { int trigger; const char* day; TSlotStatus want; } states[] = {
      {1, "10.04", TSlotStatus::Enterable},
      {1, "07.04", TSlotStatus::Expired},
      {1, "06.04", TSlotStatus::ViewOnly},   // filled and locked: view only
      {1, "11.04", TSlotStatus::NotYetDue},
      {3, "09.04", TSlotStatus::Expired},
      // A negative delay: never enterable. Today's midnight slot is neither expired nor due; today's
      // 09:00 slot lies after today's midnight and so reads as not yet due.
      {2, "10.04", TSlotStatus::Locked},
      {2, "09.04", TSlotStatus::Expired},
      {2, "11.04", TSlotStatus::NotYetDue},
      {5, "11.04", TSlotStatus::NotYetDue},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(std::to_string(s.trigger) + " on " + s.day);
    EXPECT_EQ(status.at({s.trigger, s.day}), s.want);
  }
  // Checked on a bare row so that no trigger's window plays a part: 09:00 on now's day, three
  // hours before now, classifies as NotYetDue.
  TDueSlotRow todayNine;
  todayNine.SlotTime = D(2024, 4, 10, 9);
  EXPECT_EQ(ClassifySlot(todayNine, now), TSlotStatus::NotYetDue);

  // The window looks back from today; a period that lies ahead has no enterable row.
  std::vector<TDueSlotRow> ahead = BuildDueSlotList(triggers, kUser, D(2024, 4, 11), D(2024, 4, 14), false, values, kFormats);
  ApplyDelayWindow(ahead, triggers, kUser, FixedClock(now), kFormats);
  for (const auto& r : ahead) EXPECT_EQ(r.EntryState, TSlotEntryState::Locked) << r.SlotText;
}

// The clock answers a millisecond before midnight on 10 April first and 11 April after; with delay
// 1 the enterable slots are 9 and 10 April, so today comes from one reading for the whole list and
// later readings past midnight do not shift the window to 10 and 11 April.
TEST(TriggerSchedule, DelayWindowSeesOneTodayAcrossMidnight) {
  TLiteUserFieldMetricTrigger t = Trigger(0, D(2024, 1, 1, 9), D(2024, 12, 31));
  t.AllowedDelayDays = 1;
  const FakeValues none;
  std::vector<TDueSlotRow> rows = BuildDueSlotList(std::span(&t, 1), kUser, D(2024, 4, 8), D(2024, 4, 12), false, none, kFormats);
  ApplyDelayWindow(rows, std::span(&t, 1), kUser, SteppingClock(D(2024, 4, 10, 23, 59, 59, 999), D(2024, 4, 11)),
                   kFormats);
  std::vector<std::string> enterable;
  for (const auto& r : rows)
    if (r.EntryState == TSlotEntryState::Enterable) enterable.push_back(r.SlotText);
  EXPECT_EQ(enterable, (std::vector<std::string>{"09.04.2024 09:00:00", "10.04.2024 09:00:00"}));
  EXPECT_EQ(EntryStateText(TSlotEntryState::Enterable), "-2");
  EXPECT_EQ(EntryStateText(TSlotEntryState::Locked), "-1");
}

}  // namespace
