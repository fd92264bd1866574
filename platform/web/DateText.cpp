/*
 * Converts between a date-time picker's text and a fractional day number. Day 25569 of that number
 * is 1970-01-01, and the fraction is the time of day. The format is built from the tokens yyyy,
 * MM, dd, HH, mm and ss, and any other character stands for itself. Both directions go through the
 * civil-date conversions, and parsing converts its date back to reject dates that do not exist.
 */
#include "platform/web/DateText.h"

#include <cmath>
#include <cstdio>

#include "platform/datetime/DateTime.h"

namespace web {
namespace {

using datetime::CivilFromDays;
using datetime::DaysFromCivil;

constexpr long long kEpochShift = 25569;  // day number of 1970-01-01

}  // namespace

std::string FormatPickerText(double dayNumber, const std::string& format) {
  // Rounded to the second, as the picker shows no fractions.
  const long long totalSeconds = std::llround(dayNumber * 86400.0);
  // Division truncates toward zero, so a negative remainder is moved into the previous day: -0.25
  // gives -21600 seconds, which becomes 64800 seconds on day -1 and is shown as 18:00.
  long long days = totalSeconds / 86400;
  long long secs = totalSeconds % 86400;
  if (secs < 0) { secs += 86400; --days; }
  int y, m, d;
  CivilFromDays(days - kEpochShift, y, m, d);
  const int hh = static_cast<int>(secs / 3600), mi = static_cast<int>(secs / 60 % 60), ss = static_cast<int>(secs % 60);
  std::string out;
  char buf[16];
  for (size_t i = 0; i < format.size();) {
    auto token = [&](const char* t) { return format.compare(i, std::char_traits<char>::length(t), t) == 0; };
    // Tokens are case-sensitive, so MM is the month and mm the minute: 25569.5 with "dd.MM.yyyy
    // HH:mm" gives "01.01.1970 12:00".
    if (token("yyyy")) { std::snprintf(buf, sizeof buf, "%04d", y); out += buf; i += 4; }
    else if (token("dd")) { std::snprintf(buf, sizeof buf, "%02d", d); out += buf; i += 2; }
    else if (token("MM")) { std::snprintf(buf, sizeof buf, "%02d", m); out += buf; i += 2; }
    else if (token("HH")) { std::snprintf(buf, sizeof buf, "%02d", hh); out += buf; i += 2; }
    else if (token("mm")) { std::snprintf(buf, sizeof buf, "%02d", mi); out += buf; i += 2; }
    else if (token("ss")) { std::snprintf(buf, sizeof buf, "%02d", ss); out += buf; i += 2; }
    else out += format[i++];
  }
  return out;
}

std::optional<double> ParsePickerText(const std::string& text, const std::string& format) {
  // The defaults are the date of day zero and midnight, so a format with only time tokens yields
  // just the fraction of a day.
  int y = 1899, m = 12, d = 30, hh = 0, mi = 0, ss = 0;
  size_t t = 0;
  // Each field takes exactly its token's digit count, so "5.1.2024" does not match "dd.MM.yyyy".
  auto number = [&](int digits, int& into) {
    if (t + static_cast<size_t>(digits) > text.size()) return false;
    int v = 0;
    for (int k = 0; k < digits; ++k) {
      const char c = text[t + static_cast<size_t>(k)];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    t += static_cast<size_t>(digits);
    into = v;
    return true;
  };
  for (size_t i = 0; i < format.size();) {
    auto token = [&](const char* tk) { return format.compare(i, std::char_traits<char>::length(tk), tk) == 0; };
    bool ok = true;
    if (token("yyyy")) { ok = number(4, y); i += 4; }
    else if (token("dd")) { ok = number(2, d); i += 2; }
    else if (token("MM")) { ok = number(2, m); i += 2; }
    else if (token("HH")) { ok = number(2, hh); i += 2; }
    else if (token("mm")) { ok = number(2, mi); i += 2; }
    else if (token("ss")) { ok = number(2, ss); i += 2; }
    else { ok = t < text.size() && text[t] == format[i]; ++t; ++i; }
    if (!ok) return std::nullopt;
  }
  // Text left over after the format ends is rejected.
  if (t != text.size()) return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
  // Reject 31 April and the like by converting back.
  int cy, cm, cd;
  const long long days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  CivilFromDays(days, cy, cm, cd);
  if (cy != y || cm != m || cd != d) return std::nullopt;
  return static_cast<double>(days + kEpochShift) + (hh * 3600 + mi * 60 + ss) / 86400.0;
}

}  // namespace web
