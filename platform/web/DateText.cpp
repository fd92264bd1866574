#include "platform/web/DateText.h"

#include <cmath>
#include <cstdio>

namespace web {
namespace {

// Days from 1970-01-01 for a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

constexpr long long kEpochShift = 25569;  // day number of 1970-01-01

}  // namespace

std::string FormatPickerText(double dayNumber, const std::string& format) {
  // Rounded to the second, as the picker shows no fractions.
  const long long totalSeconds = std::llround(dayNumber * 86400.0);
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
  int y = 1899, m = 12, d = 30, hh = 0, mi = 0, ss = 0;
  size_t t = 0;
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
