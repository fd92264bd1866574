/*
 * Runs the stored-value cases on SQLite, then checks three helpers the value texts rely on:
 * general number formatting, the decimal precision read from a display mask, and the matching of
 * date-times that other programs stored on SQLite in different forms.
 */
#include <limits>

#include "tests/core/metrics/MetricValueCases.h"

INSTANTIATE_TEST_SUITE_P(Db, ServicesMetricValues, ::testing::Values(db::Provider::SQLite), ProviderTestName);

// Values print with up to 15 significant digits in fixed notation; one that reaches 16 digits
// before the point after that rounding, or lies below 0.00001 in magnitude, switches to an
// exponent with an upper-case E and no plus sign, and negative zero prints as 0.
TEST(MetricValueText, GeneralNumberFormat) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12.5, "12.5"},
      {3, "3"},
      {0, "0"},
      {-0.0, "0"},
      {-0.5, "-0.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},   // 15 digits before the point: still fixed
      {999999999999999.9, "1E15"},            // rounds to 16 digits
      {1e15, "1E15"},
      {1e20, "1E20"},
      {-1.25e21, "-1.25E21"},
      {1.5e-7, "1.5E-7"},
      {1e-6, "1E-6"},
      {0.00001, "0.00001"},                    // the smallest magnitude written in fixed notation
      {0.000012345, "0.000012345"},
      {100, "100"},
      {1234.5678, "1234.5678"},
      {std::numeric_limits<double>::infinity(), "INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToGeneralText(c.value), c.text) << c.value;
}

// Precision is the count of characters after the last point: "1.2.345" gives 3, and "0.00 руб"
// gives 6 because the space and the three letters count too.
TEST(MetricValueText, DecimalPrecisionOfAMask) {
  const struct {
    const char* mask;
    int precision;
  } cases[] = {{"0.00", 2}, {"#,##0.000", 3}, {"0.", 0},   {"100", 0}, {"1.2.345", 3},
               {"", 0},     {".", 0},         {".0", 1},   {"0.0", 1}, {"0.00 руб", 6}};
  for (const auto& c : cases) EXPECT_EQ(GetDecimalPrecisionFromStr(c.mask), c.precision) << c.mask;
}

TEST(MetricValuesOnSQLite, StoredDateTimesInEveryFormAreComparedToTheMillisecond) {
  // Rows written by other programs: ISO text with "T", with a fraction, and REAL day numbers.
  db::Connection c = db::Connection::Open(tools::SqliteParams(services_test::TempFile("forms.sqlite"), true));
  orm::TObjectManager m(c, "SQLite");
  tools::CreateOrganisationSchema(m);
  const int field = services_test::Put(m, TLiteUserFields{0, "m", 3, 48, std::string("0.0"), 0});
  const char* insert =
      "INSERT INTO LITE_USER_FIELD_METRIC_DATA_REAL (DATE_DATA, USER_ID, VALUE_DATA, PLANNED_VALUE_DATA, "
      "UPPER_VALUE_DATA, LOWER_VALUE_DATA, USER_FIELD_ID, USER_FIELD_OBJECT, ELEMENT_ID) "
      "VALUES (:d, 5, :v, 0, 0, 0, :f, 3, 7)";
  // The second row's date goes in as a REAL day number, the others as ISO text with a T, with .000
  // and with .250.
  const double day = datetime::EncodeDate(2024, 4, 2);
  c.Execute(insert, {"2024-04-01T09:00:00", 1.0, field});
  c.Execute(insert, {day + datetime::EncodeTime(9, 0, 0), 2.0, field});
  c.Execute(insert, {"2024-04-03 09:00:00.000", 3.0, field});
  c.Execute(insert, {"2024-04-04 09:00:00.250", 4.0, field});
  const TMetricValues values(TSessionDatabase(c, "SQLite"));
  const std::vector<TLiteUserFieldMetricTrigger> triggers = {services_test::TriggerOf(5, field, 3, 7)};
  const TPeriodValues period(values, triggers, datetime::EncodeDate(2024, 4, 1), datetime::EncodeDate(2024, 4, 4));
  const struct {
    datetime::TDateTime slot;
    const char* text;
  } cases[] = {
      {datetime::EncodeDateTime(2024, 4, 1, 9, 0, 0), "1"},
      {datetime::EncodeDateTime(2024, 4, 2, 9, 0, 0), "2"},
      {datetime::EncodeDateTime(2024, 4, 3, 9, 0, 0), "3"},
      {datetime::EncodeDateTime(2024, 4, 4, 9, 0, 0), ""},  // stored a quarter of a second later
      {datetime::EncodeDateTime(2024, 4, 1, 9, 0, 1), ""},
  };
  // Both the direct query and the period reader must find the first three forms at 09:00 exactly
  // and nothing a second or a quarter second away.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.slot);
    EXPECT_EQ(values.TriggerValueToString(k.slot, 5, field, 3, 7), k.text);
    EXPECT_EQ(period.ValueToString({k.slot, 5, field, 3, 7}), k.text);
  }
}
