/*
 * Tests the datetime library's day numbers, which count days from 30 December 1899 and hold the
 * time of day as the fraction. It also covers calendar arithmetic, formatting and parsing with
 * FormatSettings, ISO text, and the clocks. Negative values keep a forward time fraction: -1.25 is
 * 29 December 1899 at 06:00. So the date is the integer part toward zero and the time is the
 * absolute fraction. Table-driven tests loop under SCOPED_TRACE so a failure names its case.
 */
#include <gtest/gtest.h>

#include "platform/datetime/Clock.h"
#include "platform/datetime/DateTime.h"
#include "platform/datetime/Format.h"

using namespace datetime;

namespace {
// One millisecond as a fraction of a day (86,400,000 ms per day), used to place values just off a
// millisecond boundary.
constexpr double kMs = 1.0 / 86400000.0;
}

TEST(DateTime, EncodeAndDecodeDayNumbers) {
  // Below day zero the magnitude is days plus the time fraction: 28 December 1899 at 18:00 is day
  // -2 with fraction 0.75, so -2.75.
  const struct {
    CivilTime civil;
    double day;
    const char* what;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0, "day zero"},
      {{1899, 12, 31, 0, 0, 0, 0}, 1.0, "day one"},
      {{1900, 1, 1, 18, 0, 0, 0}, 2.75, "1900 is no leap year"},
      {{2000, 1, 1, 0, 0, 0, 0}, 36526.0, "2000"},
      {{2024, 1, 1, 0, 0, 0, 0}, 45292.0, "2024"},
      {{2024, 2, 29, 12, 0, 0, 0}, 45351.5, "leap day"},
      {{2000, 2, 29, 0, 0, 0, 0}, 36585.0, "2000 is a leap year"},
      {{1899, 12, 29, 0, 0, 0, 0}, -1.0, "the day before day zero"},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25, "negative days keep a forward time fraction"},
      {{1899, 12, 28, 18, 0, 0, 0}, -2.75, "evening before day zero"},
      {{1800, 1, 1, 0, 0, 0, 0}, -36522.0, "1800"},
      {{1, 1, 1, 0, 0, 0, 0}, -693593.0, "first day"},
      {{9999, 12, 31, 0, 0, 0, 0}, 2958465.0, "last day"},
  };
  // Each case is checked both ways: encoding the parts gives the day number, and decoding the
  // number gives the same parts back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(EncodeCivil(c.civil), c.day);
    EXPECT_EQ(DecodeDateTime(c.day), c.civil);
  }
}

TEST(DateTime, DecodeRoundsToTheMillisecond) {
  const double day = 45351;  // 2024-02-29
  // The negative case is -2 + 0.2 ms: day -1 with a fraction a fifth of a millisecond short of a
  // whole day. Rounding that fraction carries forward, into day zero.
  const struct {
    double t;
    CivilTime civil;
    const char* what;
  } cases[] = {
      {day + 0.4 * kMs, {2024, 2, 29, 0, 0, 0, 0}, "0.4 ms rounds down"},
      {day + 0.6 * kMs, {2024, 2, 29, 0, 0, 0, 1}, "0.6 ms rounds up"},
      {day + 1 - 0.3 * kMs, {2024, 3, 1, 0, 0, 0, 0}, "just before midnight carries into the next day"},
      {day + 1 - 1.0 * kMs, {2024, 2, 29, 23, 59, 59, 999}, "last millisecond"},
      {-1.0 - (1 - 0.2 * kMs), {1899, 12, 30, 0, 0, 0, 0}, "carry from a negative day goes forward to day zero"},
      {EncodeDateTime(2023, 5, 6, 7, 8, 9, 10), {2023, 5, 6, 7, 8, 9, 10}, "all parts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeDateTime(c.t), c.civil);
  }
  // TruncToSecond drops the 999 ms rather than rounding them up. SameDateTime takes values 0.2 ms
  // apart as equal but not values 1 ms apart.
  EXPECT_DOUBLE_EQ(TruncToSecond(EncodeDateTime(2023, 5, 6, 7, 8, 9, 999)), EncodeDateTime(2023, 5, 6, 7, 8, 9));
  EXPECT_TRUE(SameDateTime(day + 0.2 * kMs, day));
  EXPECT_FALSE(SameDateTime(day + 1 * kMs, day));
}

TEST(DateTime, RefusesInvalidParts) {
  EXPECT_THROW(EncodeDateTime(2023, 2, 29), DateTimeError);
  EXPECT_THROW(EncodeDateTime(2024, 13, 1), DateTimeError);
  EXPECT_THROW(EncodeDateTime(2024, 1, 1, 24), DateTimeError);
  EXPECT_THROW(EncodeDateTime(0, 1, 1), DateTimeError);
  // TryEncodeDateTime reports failure instead of throwing. 2100 is a century year not divisible by
  // 400, so it has no 29 February, while 2400 does.
  EXPECT_FALSE(TryEncodeDateTime(2100, 2, 29));
  EXPECT_TRUE(TryEncodeDateTime(2400, 2, 29));
}

TEST(DateTime, ArithmeticAcrossDayZero) {
  const double before = EncodeDateTime(1899, 12, 29, 6);
  // Arithmetic moves along the calendar, not the raw double. 06:00 on day -1 is -1.25, and one day
  // later is 0.25, not -0.25.
  EXPECT_DOUBLE_EQ(IncDay(before, 1), 0.25);
  EXPECT_DOUBLE_EQ(IncDay(0.25, -1), -1.25);
  // Twelve hours back from 06:00 on day zero is 18:00 on day -1, which is -1.75.
  EXPECT_DOUBLE_EQ(IncHour(0.25, -12), -1.75);
  EXPECT_DOUBLE_EQ(DateOf(-1.25), -1.0);
  EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
  // The date comes from the first value and the time from the second: date -3 with time 0.5 gives
  // -3.5.
  EXPECT_DOUBLE_EQ(CombineDateTime(-3.0, 45000.5), -3.5);
  EXPECT_EQ(SecondsBetween(-1.25, 0.25), 86400);
  EXPECT_EQ(CompareDateTime(-1.25, -1.5), -1);  // 06:00 comes before 12:00 of the same day
  // A month or year step lands on the last valid day and keeps the time. 31 January becomes 29
  // February, and 29 February 2024 becomes 28 February 2025.
  EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(2024, 1, 31, 10)), EncodeDateTime(2024, 2, 29, 10));
  EXPECT_DOUBLE_EQ(IncYear(EncodeDate(2024, 2, 29)), EncodeDate(2025, 2, 28));
  EXPECT_DOUBLE_EQ(IncSecond(EncodeDateTime(2023, 12, 31, 23, 59, 59)), EncodeDate(2024, 1, 1));
}

// DayOfWeek counts Sunday as 1 through Saturday as 7. DayOfTheWeek counts Monday as 1 through
// Sunday as 7.
TEST(DateTime, DaysOfTheWeek) {
  EXPECT_EQ(DayOfWeek(0), 7);  // 30 December 1899 was a Saturday
  EXPECT_EQ(DayOfTheWeek(0), 6);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 29)), 5);  // Thursday
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 2, 29)), 4);
  EXPECT_EQ(DayOfWeek(EncodeDateTime(1899, 12, 24, 23)), 1);  // Sunday, before day zero
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 3, 3)), 7);
}

TEST(DateTime, UnixSeconds) {
  // The Unix epoch, 1 January 1970, is day 25569. Milliseconds come back as a fraction of a
  // second, so 1 s 500 ms gives 86401.5.
  EXPECT_DOUBLE_EQ(UnixToDateTime(0), 25569.0);
  EXPECT_DOUBLE_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 2, 0, 0, 1, 500)), 86401.5);
}

TEST(DateTimeFormat, FormatsWithTheServerFormats) {
  const FormatSettings fs = DefaultFormatSettings();
  const struct {
    double t;
    const char* text;
  } cases[] = {
      {EncodeDate(2024, 2, 1), "01.02.2024"},
      {EncodeDateTime(2024, 2, 1, 13, 5, 9), "01.02.2024 13:05:09"},
      {EncodeDateTime(2024, 2, 1, 0, 0, 0, 500), "01.02.2024 00:00:00"},  // not midnight
      {EncodeDateTime(1899, 12, 29, 6), "29.12.1899 06:00:00"},
      {EncodeDate(5, 6, 7), "07.06.0005"},
  };
  // The default form appends the time only when the value is not exactly midnight, and without
  // milliseconds. So 500 ms past midnight prints 00:00:00.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDateTime(c.t, fs), c.text);
    EXPECT_EQ(DateTimeToStr(c.t, fs), c.text);
  }
  const double t = EncodeDateTime(2024, 2, 1, 9, 7, 3, 45);
  EXPECT_EQ(DateToStr(t, fs), "01.02.2024");
  EXPECT_EQ(TimeToStr(t, fs), "09:07:03");
  EXPECT_EQ(FormatDateTime("yyyymmdd_hhnnss", t, fs), "20240201_090703");
  // 'm' is the month, and 'mm' after an hour is minutes. '/' prints the settings' date separator,
  // 'zzz' is milliseconds, and single letters are unpadded.
  EXPECT_EQ(FormatDateTime("d/m/yy h:mm:ss.zzz", t, fs), "1.2.24 9:07:03.045");
  EXPECT_EQ(FormatDateTime("'day' dd \"at\" hh", t, fs), "day 01 at 09");
  // Separator characters in the formats print as TimeSeparator and DateSeparator.
  FormatSettings other = fs;
  other.TimeSeparator = '-';
  other.DateSeparator = '/';
  other.ShortDateFormat = "yyyy/mm/dd";
  EXPECT_EQ(FormatDateTime(t, other), "2024/02/01 09-07-03");
  other.ShortDateFormat = "c";  // a format that names itself stops
  EXPECT_NO_THROW(FormatDateTime(t, other));
}

TEST(DateTimeFormat, ParsesWhatItFormats) {
  const FormatSettings fs = DefaultFormatSettings();
  const struct {
    const char* text;
    std::optional<double> t;
  } cases[] = {
      {"01.02.2024", EncodeDate(2024, 2, 1)},
      {" 1.2.2024 ", EncodeDate(2024, 2, 1)},
      {"01.02.2024 13:05:09", EncodeDateTime(2024, 2, 1, 13, 5, 9)},
      {"01.02.2024 13:05", EncodeDateTime(2024, 2, 1, 13, 5)},
      {"01.02.2024 13:05:09.250", EncodeDateTime(2024, 2, 1, 13, 5, 9, 250)},
      {"29.02.2024", EncodeDate(2024, 2, 29)},
      {"29.12.1899 06:00:00", -1.25},
      {"01.02.24", EncodeDate(2024, 2, 1)},
      {"01.02.75", EncodeDate(1975, 2, 1)},
      {"29.02.2023", std::nullopt},
      {"01.02.2024 24:00", std::nullopt},
      {"01.02.2024 12", std::nullopt},
      {"01.02.202412:00", std::nullopt},
      {"01/02/2024", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
  };
  // Parsing accepts surrounding blanks, unpadded fields and optional seconds and milliseconds.
  // Two-digit years 24 and 75 read as 2024 and 1975. An impossible date, hour 24, an hour alone, a
  // missing blank or the wrong separator yields nullopt.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = ParseDateTime(c.text, fs);
    ASSERT_EQ(got.has_value(), c.t.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.t);
    }
  }
  EXPECT_DOUBLE_EQ(*ParseTime("06:00", fs), 0.25);
  // ParseDate refuses text that carries a time part.
  EXPECT_FALSE(ParseDate("01.02.2024 06:00", fs));
  FormatSettings us = fs;
  us.ShortDateFormat = "mm/dd/yyyy";
  us.DateSeparator = '/';
  // With a month-first short format, 02/01/2024 reads as 1 February.
  EXPECT_DOUBLE_EQ(*ParseDateTime("02/01/2024", us), EncodeDate(2024, 2, 1));
}

TEST(DateTimeFormat, IsoTextRoundTrip) {
  const struct {
    double t;
    const char* text;
  } cases[] = {
      {EncodeDate(2024, 2, 29), "2024-02-29 00:00:00"},
      {EncodeDateTime(2024, 2, 29, 23, 59, 59, 7), "2024-02-29 23:59:59.007"},
      {EncodeDateTime(1899, 12, 29, 6), "1899-12-29 06:00:00"},
      {EncodeDateTime(1, 1, 1, 0, 0, 1), "0001-01-01 00:00:01"},
  };
  // The cases write seconds even at midnight and add three-digit milliseconds only when there are
  // some. Years are padded to four digits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToIsoText(c.t), c.text);
    EXPECT_DOUBLE_EQ(*FromIsoText(c.text), c.t);
  }
}

TEST(DateTimeFormat, ReadsIsoTextForms) {
  const struct {
    const char* text;
    std::optional<double> t;
  } cases[] = {
      {"2024-02-29", EncodeDate(2024, 2, 29)},
      {"2024-02-29T12:30", EncodeDateTime(2024, 2, 29, 12, 30)},
      {"2024-02-29T12:30:15Z", EncodeDateTime(2024, 2, 29, 12, 30, 15)},
      {"2024-02-29 12:30:15.5", EncodeDateTime(2024, 2, 29, 12, 30, 15, 500)},
      {"2024-02-29 12:30:15.123456", EncodeDateTime(2024, 2, 29, 12, 30, 15, 123)},
      {"2024-02-29 23:59:59.9996", EncodeDate(2024, 3, 1)},
      {"2024-2-29", std::nullopt},
      {"2024-02-30", std::nullopt},
      {"2024-02-29 12", std::nullopt},
      {"2024-02-29 12:30:15.", std::nullopt},
      {"2024-02-29 12:30:15 junk", std::nullopt},
      {"", std::nullopt},
  };
  // 'T' or a blank splits date from time, and a trailing Z is accepted. Longer fractions round to
  // the millisecond, so .9996 after 23:59:59 carries into the next day. A one-digit month, a dot
  // without digits, or trailing text yields nullopt.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = FromIsoText(c.text);
    ASSERT_EQ(got.has_value(), c.t.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.t);
    }
  }
}

TEST(DateTimeClock, FixedAndSystemClocks) {
  FixedClock fixed(EncodeDate(2024, 1, 1));
  // Advance adds days, so half a day moves midnight to noon.
  fixed.Advance(0.5);
  EXPECT_DOUBLE_EQ(fixed.Now(), EncodeDateTime(2024, 1, 1, 12));
  const Clock& clock = fixed;
  fixed.Set(3);
  // A read through the base Clock reference returns the value given to the later Set.
  EXPECT_DOUBLE_EQ(clock.Now(), 3);
  const double now = SystemClock().Now();
  // The system clock is only checked to lie in a broad range.
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
  EXPECT_LT(now, EncodeDate(2200, 1, 1));
}
