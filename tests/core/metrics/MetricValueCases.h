/*
 * Shared parameterised cases for stored metric values on the fixture organisation: each slot is
 * asked of TMetricValues directly and of a TPeriodValues read for a period, and the two must
 * agree. The cases vary a slot key's time, element, object kind, user and metric, and cover the
 * text of each value kind, the typed getters, the number of statements each path issues and a
 * closed connection. The provider comes from whichever file instantiates ServicesMetricValues.
 */
#pragma once
// Stored metric values of a slot on the fixture organisation; every answer also from TPeriodValues.
#include "core/metrics/MetricValues.h"
#include "tests/core/ServicesFixture.h"

using ServicesMetricValues = ServicesCase;

namespace services_test {

// Only the four key parts besides the time are set; the period reader takes the metrics it reads
// from triggers like these.
inline TLiteUserFieldMetricTrigger TriggerOf(int user, int field, int object, int element) {
  TLiteUserFieldMetricTrigger t;
  t.UserId = user;
  t.UserFieldId = field;
  t.UserFieldObject = object;
  t.ElementId = element;
  return t;
}

}  // namespace services_test

TEST_P(ServicesMetricValues, EachQueryOfASlot) {
  using datetime::IncDay;
  using datetime::IncSecond;
  const auto& o = Org();
  const TMetricValues values(Db().Session());
  const auto s = o.Slot;
  const int u = o.Ulla;
  const std::vector<TLiteUserFieldMetricTrigger> triggers = {
      services_test::TriggerOf(u, o.Real, 3, 7), services_test::TriggerOf(u, o.Text, 3, 7),
      services_test::TriggerOf(u, o.YesNo, 3, 7), services_test::TriggerOf(u, o.File, 3, 7),
      services_test::TriggerOf(u, o.Odd, 3, 7)};
  // The period runs from the fixture slot to two days after it; both paths must give the same
  // answer for every case, including the one thirty days before, which lies outside it.
  const TPeriodValues period(values, triggers, s, IncDay(s, 2));
  const struct {
    const char* what;
    TSlotKey slot;
    bool entered;
    std::string text;
  } cases[] = {
      {"real: the first of two rows", {s, u, o.Real, 3, 7}, true, "12.5"},
      {"real on the next day", {IncDay(s, 1), u, o.Real, 3, 7}, true, "3"},
      {"real stored half a second after the slot", {IncDay(s, 2), u, o.Real, 3, 7}, false, ""},
      {"30 seconds later is another slot", {IncSecond(s, 30), u, o.Real, 3, 7}, false, ""},
      {"another element", {s, u, o.Real, 3, 8}, true, "7"},
      {"another object kind", {s, u, o.Real, 4, 7}, false, ""},
      {"another user", {s, o.Ivan, o.Real, 3, 7}, false, ""},
      {"text stored as NULL", {s, u, o.Text, 3, 7}, true, ""},
      {"text", {IncDay(s, 1), u, o.Text, 3, 7}, true, "Привет"},
      {"yes/no stored as false", {s, u, o.YesNo, 3, 7}, true, "Нет"},
      {"yes/no stored as true", {IncDay(s, 1), u, o.YesNo, 3, 7}, true, "Да"},
      {"file", {s, u, o.File, 3, 7}, true, "report.txt"},
      {"file without a name", {IncDay(s, 1), u, o.File, 3, 7}, true, ""},
      {"a kind without a value table", {s, u, o.Odd, 3, 7}, false, ""},
      {"an unknown metric", {s, u, 424242, 3, 7}, false, ""},
      {"outside the period read at once", {IncDay(s, -30), u, o.Real, 3, 7}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& k = c.slot;
    // A slot matches a stored row only at exactly its time: the real value half a second after the
    // third day's slot, and the slot thirty seconds on, are not found.
    EXPECT_EQ(values.TriggerValueEntered(k.SlotTime, k.UserId, k.UserFieldId, k.UserFieldObject, k.ElementId), c.entered);
    EXPECT_EQ(values.TriggerValueToString(k.SlotTime, k.UserId, k.UserFieldId, k.UserFieldObject, k.ElementId), c.text);
    EXPECT_EQ(period.ValueEntered(k), c.entered);
    EXPECT_EQ(period.ValueToString(k), c.text);
  }

  // The typed getters read only a metric of their own kind.
  EXPECT_EQ(values.GetTriggerRealValueData(s, u, o.Real, 3, 7), 12.5);
  // A getter asked for a metric of another kind gives its empty value: 0 for real, "" for string,
  // false for boolean, -1 for file.
  EXPECT_EQ(values.GetTriggerRealValueData(IncDay(s, 1), u, o.Text, 3, 7), 0) << "a text metric";
  EXPECT_EQ(values.GetTriggerStringValueData(IncDay(s, 1), u, o.Text, 3, 7), "Привет");
  EXPECT_EQ(values.GetTriggerStringValueData(s, u, o.Text, 3, 7), "");
  EXPECT_EQ(values.GetTriggerStringValueData(s, u, o.File, 3, 7), "") << "a file metric";
  EXPECT_TRUE(values.GetTriggerBooleanValueData(IncDay(s, 1), u, o.YesNo, 3, 7));
  EXPECT_FALSE(values.GetTriggerBooleanValueData(s, u, o.YesNo, 3, 7));
  EXPECT_FALSE(values.GetTriggerBooleanValueData(IncDay(s, 1), u, o.Real, 3, 7));
  // A found file value is the positive Id of its row, the same row FindValue returns for that key.
  const int fileRow = values.GetTriggerFileValueData(s, u, o.File, 3, 7);
  EXPECT_GT(fileRow, 0);
  EXPECT_EQ(values.FindValue({s, u, o.File, 3, 7})->Id, fileRow);
  EXPECT_EQ(values.GetTriggerFileValueData(IncDay(s, 5), u, o.File, 3, 7), -1);
  EXPECT_EQ(values.GetTriggerFileValueData(s, u, o.Real, 3, 7), -1);
}

TEST_P(ServicesMetricValues, TwoQueriesPerSlotOrOnePerTableForAPeriod) {
  const auto& o = Org();
  const TMetricValues values(Db().Session());
  const std::vector<TLiteUserFieldMetricTrigger> triggers = {services_test::TriggerOf(o.Ulla, o.Real, 3, 7),
                                                             services_test::TriggerOf(o.Ulla, o.YesNo, 3, 7)};
  // Counts statements on the connection: one direct lookup costs two, while the period reader
  // costs three in all, the metrics' kinds and one per value table, however many slots are asked
  // after.
  QueryCounter q(Db().Connection);
  values.TriggerValueEntered(o.Slot, o.Ulla, o.Real, 3, 7);
  EXPECT_EQ(q.Count(), 2);
  const TPeriodValues period(values, triggers, o.Slot, datetime::IncDay(o.Slot, 30));
  for (int d = 0; d < 30; ++d) {
    period.ValueToString({datetime::IncDay(o.Slot, d), o.Ulla, o.Real, 3, 7});
    period.ValueToString({datetime::IncDay(o.Slot, d), o.Ulla, o.YesNo, 3, 7});
  }
  EXPECT_EQ(q.Count(), 2 + 3) << "the metrics' kinds, the real values, the yes/no values";
}

TEST_P(ServicesMetricValues, AClosedConnectionMeansNoValue) {
  const auto& o = Org();
  // A default-made connection is not open; each read then gives the empty answer of its kind
  // instead of a value.
  db::Connection closed;
  const TMetricValues values(TSessionDatabase(closed, Db().Dialect));
  EXPECT_FALSE(values.TriggerValueEntered(o.Slot, o.Ulla, o.Real, 3, 7));
  EXPECT_EQ(values.TriggerValueToString(o.Slot, o.Ulla, o.Real, 3, 7), "");
  EXPECT_EQ(values.GetTriggerRealValueData(o.Slot, o.Ulla, o.Real, 3, 7), 0);
  EXPECT_EQ(values.GetTriggerFileValueData(o.Slot, o.Ulla, o.File, 3, 7), -1);
  const std::vector<TLiteUserFieldMetricTrigger> triggers = {services_test::TriggerOf(o.Ulla, o.Real, 3, 7)};
  // A period of a single instant, read over the closed connection, also reports nothing.
  const TPeriodValues period(values, triggers, o.Slot, o.Slot);
  EXPECT_FALSE(period.ValueEntered({o.Slot, o.Ulla, o.Real, 3, 7}));
}
