/*
 * Writes and reads date-times as text under a given FormatSettings. Formatting decodes the value
 * once into a CivilTime, walks the pattern run by run of one letter and appends the part each run
 * names; c, ddddd, dddddd and t expand to other formats of the settings by recursion, capped in
 * depth. Parsing trims the text, then moves a Cursor through date and time parts in the order
 * ShortDateFormat gives, returning nullopt instead of throwing on any mismatch. ToIsoText and
 * FromIsoText use one fixed layout that ignores the settings.
 */
#include "platform/datetime/Format.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace datetime {
namespace {

constexpr const char* kShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                         "Saturday"};
constexpr const char* kShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};

// %0*d pads to at least width digits and never cuts: width 1 with 45 gives "45", width 2 with 7
// gives "07".
void AppendNumber(std::string& out, int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  out += buf;
}

// Repeats count in either letter case, so "dD" is a run of 2.
size_t RunLength(std::string_view p, size_t i, char lower) {
  size_t n = 0;
  while (i + n < p.size() && std::tolower(static_cast<unsigned char>(p[i + n])) == lower) ++n;
  return n;
}

void FormatInto(std::string& out, std::string_view p, TDateTime t, const FormatSettings& fs, int depth);

void FormatInto(std::string& out, std::string_view p, const CivilTime& c, TDateTime t, const FormatSettings& fs,
                int depth) {
  if (depth > 3) return;  // a format that names itself
  bool afterHour = false;  // "m" right after an hour means minutes
  for (size_t i = 0; i < p.size();) {
    const char ch = p[i];
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Quoted text is copied without its quotes; a quote with no closing partner copies the rest of
    // the pattern.
    if (ch == '\'' || ch == '"') {
      const size_t end = p.find(ch, i + 1);
      const size_t stop = end == std::string_view::npos ? p.size() : end;
      out.append(p.substr(i + 1, stop - i - 1));
      i = end == std::string_view::npos ? p.size() : end + 1;
      continue;
    }
    // The run's full length picks the output, but each case consumes only as many letters as it
    // understands, so the rest of a longer run is read again as a new run.
    const size_t n = RunLength(p, i, lower);
    switch (lower) {
      // Consumes one letter, so "cc" writes the date and time twice; the time is added only when
      // hour, minute, second or millisecond is non-zero.
      case 'c':
        FormatInto(out, fs.ShortDateFormat, c, t, fs, depth + 1);
        if (c.Hour || c.Minute || c.Second || c.Millisecond) {
          out += ' ';
          FormatInto(out, fs.LongTimeFormat, c, t, fs, depth + 1);
        }
        i += 1;
        continue;
      // Runs of 1 or 2 give the number, 3 and 4 the day name taken from t, 5 the short date and 6
      // or more the long date; at most 6 letters are consumed.
      case 'd':
        if (n == 1 || n == 2) AppendNumber(out, c.Day, static_cast<int>(n));
        else if (n == 3) out += kShortDayNames[DayOfWeek(t) - 1];
        else if (n == 4) out += kLongDayNames[DayOfWeek(t) - 1];
        else if (n == 5) FormatInto(out, fs.ShortDateFormat, c, t, fs, depth + 1);
        else FormatInto(out, fs.LongDateFormat, c, t, fs, depth + 1);
        i += std::min<size_t>(n, 6);
        afterHour = false;
        continue;
      // A run of 1 or 2 after an hour gives minutes; since ':' and other literal characters leave
      // afterHour set, "hh:mm" reads as hours and minutes. Runs of 3 give the short month name, 4
      // or more the long one, and at most 4 are consumed.
      case 'm':
        if (afterHour && n <= 2) {
          AppendNumber(out, c.Minute, static_cast<int>(n));
        } else if (n <= 2) {
          AppendNumber(out, c.Month, static_cast<int>(n));
        } else {
          out += (n == 3 ? kShortMonthNames : kLongMonthNames)[c.Month - 1];
        }
        i += std::min<size_t>(n, 4);
        afterHour = false;
        continue;
      // The whole run is consumed: up to 2 letters give the year modulo 100 in two digits, 3 or
      // more the year in four.
      case 'y':
        if (n <= 2) AppendNumber(out, c.Year % 100, 2);
        else AppendNumber(out, c.Year, 4);
        i += n;
        afterHour = false;
        continue;
      case 'h':
        AppendNumber(out, c.Hour, n >= 2 ? 2 : 1);
        i += std::min<size_t>(n, 2);
        afterHour = true;
        continue;
      case 'n':
        AppendNumber(out, c.Minute, n >= 2 ? 2 : 1);
        i += std::min<size_t>(n, 2);
        afterHour = false;
        continue;
      case 's':
        AppendNumber(out, c.Second, n >= 2 ? 2 : 1);
        i += std::min<size_t>(n, 2);
        afterHour = false;
        continue;
      // Three or more letters pad to three digits; shorter runs print the milliseconds unpadded,
      // so 5 ms is "5" under z and "005" under zzz.
      case 'z':
        AppendNumber(out, c.Millisecond, n >= 3 ? 3 : 1);
        i += std::min<size_t>(n, 3);
        afterHour = false;
        continue;
      // One letter takes the short time format, two the long one.
      case 't':
        FormatInto(out, n >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, c, t, fs, depth + 1);
        i += std::min<size_t>(n, 2);
        afterHour = false;
        continue;
      case '/':
        out += fs.DateSeparator;
        i += 1;
        continue;
      case ':':
        out += fs.TimeSeparator;
        i += 1;
        continue;
      default:
        out += ch;
        i += 1;
        continue;
    }
  }
}

// Decoding once means every part, including those of nested formats, comes from the same rounded
// CivilTime.
void FormatInto(std::string& out, std::string_view p, TDateTime t, const FormatSettings& fs, int depth) {
  FormatInto(out, p, DecodeDateTime(t), t, fs, depth);
}

// A small cursor over the text being parsed.
struct Cursor {
  std::string_view s;
  size_t i = 0;
  bool AtEnd() const { return i >= s.size(); }
  void SkipBlanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool Take(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // Up to maxDigits decimal digits, at least one; the count read in `digits`.
  std::optional<int> Number(int maxDigits, int* digits = nullptr) {
    // Callers here ask for at most 4 digits, so value stays far below int's limit.
    int value = 0, count = 0;
    // Reading stops at maxDigits even when more digits follow: "12345" read with 4 gives 1234 and
    // leaves the cursor on the 5.
    while (i < s.size() && count < maxDigits && std::isdigit(static_cast<unsigned char>(s[i]))) {
      value = value * 10 + (s[i] - '0');
      ++i;
      ++count;
    }
    if (digits) *digits = count;
    if (count == 0) return std::nullopt;
    return value;
  }
};

// Strips any whitespace at both ends, line breaks included, while SkipBlanks between date and time
// accepts only spaces and tabs.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The order of day, month and year in a date format: "dmy", "mdy", "ymd", ...
std::string DateOrder(std::string_view format) {
  // The first occurrence of each letter sets the order: "dd.mm.yyyy" gives "dmy", "yyyy-mm-dd"
  // gives "ymd"; a format lacking one of the three falls back to "dmy".
  std::string order;
  for (char ch : format) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if ((lower == 'd' || lower == 'm' || lower == 'y') && order.find(lower) == std::string::npos) order += lower;
  }
  return order.size() == 3 ? order : "dmy";
}

// Reads three numbers in DateOrder joined by DateSeparator; the year takes up to 4 digits, day and
// month up to 2. Range checks are left to TryEncodeDateTime, so 31.02.2024 gives nullopt.
std::optional<TDateTime> ReadDate(Cursor& c, const FormatSettings& fs) {
  const std::string order = DateOrder(fs.ShortDateFormat);
  int day = 0, month = 0, year = 0;
  for (size_t part = 0; part < 3; ++part) {
    if (part > 0 && !c.Take(fs.DateSeparator)) return std::nullopt;
    int digits = 0;
    const auto v = c.Number(order[part] == 'y' ? 4 : 2, &digits);
    if (!v) return std::nullopt;
    // A year of one or two digits pivots at 50: "49" is 2049, "50" is 1950, "7" is 2007; three or
    // four digits are taken as written.
    if (order[part] == 'd') day = *v;
    else if (order[part] == 'm') month = *v;
    else year = digits <= 2 ? (*v < 50 ? 2000 + *v : 1900 + *v) : *v;
  }
  return TryEncodeDateTime(year, month, day);
}

// Hours and minutes are required, seconds optional, and a fraction is read only after seconds. It
// takes 1 to 3 digits scaled to milliseconds, ".5" as 500 and ".05" as 50; a fourth digit stays
// unread and makes the caller's end check fail.
std::optional<TDateTime> ReadTime(Cursor& c, const FormatSettings& fs) {
  const auto h = c.Number(2);
  if (!h || !c.Take(fs.TimeSeparator)) return std::nullopt;
  const auto n = c.Number(2);
  if (!n) return std::nullopt;
  int s = 0, ms = 0;
  if (c.Take(fs.TimeSeparator)) {
    const auto sec = c.Number(2);
    if (!sec) return std::nullopt;
    s = *sec;
    // '.' is always taken as the decimal mark, and DecimalSeparator as well when it differs.
    if (c.Take('.') || (fs.DecimalSeparator != '.' && c.Take(fs.DecimalSeparator))) {
      int digits = 0;
      const auto frac = c.Number(3, &digits);
      if (!frac) return std::nullopt;
      ms = *frac * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
    }
  }
  // Checked here so that EncodeTime, which throws, only sees valid parts and parsing keeps its
  // nullopt result.
  if (!IsValidDateTime(2000, 1, 1, *h, *n, s, ms)) return std::nullopt;
  return EncodeTime(*h, *n, s, ms);
}

}  // namespace

FormatSettings DefaultFormatSettings() { return FormatSettings{}; }

std::string FormatDateTime(std::string_view pattern, TDateTime t, const FormatSettings& fs) {
  std::string out;
  FormatInto(out, pattern, t, fs, 0);
  return out;
}

std::string FormatDateTime(TDateTime t, const FormatSettings& fs) { return FormatDateTime("c", t, fs); }
std::string DateTimeToStr(TDateTime t, const FormatSettings& fs) { return FormatDateTime("c", t, fs); }
std::string DateToStr(TDateTime t, const FormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, t, fs); }
std::string TimeToStr(TDateTime t, const FormatSettings& fs) { return FormatDateTime(fs.LongTimeFormat, t, fs); }

std::optional<TDateTime> ParseDate(std::string_view text, const FormatSettings& fs) {
  // Anything left after a valid date makes the whole parse fail.
  Cursor c{Trim(text)};
  auto d = ReadDate(c, fs);
  if (!d || !c.AtEnd()) return std::nullopt;
  return d;
}

std::optional<TDateTime> ParseTime(std::string_view text, const FormatSettings& fs) {
  Cursor c{Trim(text)};
  auto t = ReadTime(c, fs);
  if (!t || !c.AtEnd()) return std::nullopt;
  return t;
}

// A bare date is accepted and gives midnight. Otherwise at least one space or tab must separate
// date and time: "01.02.2024 10:00" parses, "01.02.202410:00" does not.
std::optional<TDateTime> ParseDateTime(std::string_view text, const FormatSettings& fs) {
  Cursor c{Trim(text)};
  const auto d = ReadDate(c, fs);
  if (!d) return std::nullopt;
  if (c.AtEnd()) return d;
  const size_t before = c.i;
  c.SkipBlanks();
  if (c.i == before) return std::nullopt;
  const auto t = ReadTime(c, fs);
  if (!t || !c.AtEnd()) return std::nullopt;
  return CombineDateTime(*d, *t);
}

std::string ToIsoText(TDateTime t) {
  const CivilTime c = DecodeDateTime(t);
  char buf[40];
  if (c.Millisecond)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                  c.Second, c.Millisecond);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                  c.Second);
  return buf;
}

// Each field needs its exact digit count, so "2024-1-05" fails at the month. A 'Z' straight after
// the date ends the text and leaves midnight.
std::optional<TDateTime> FromIsoText(std::string_view text) {
  Cursor c{Trim(text)};
  int digits = 0;
  const auto y = c.Number(4, &digits);
  if (!y || digits != 4 || !c.Take('-')) return std::nullopt;
  const auto m = c.Number(2, &digits);
  if (!m || digits != 2 || !c.Take('-')) return std::nullopt;
  const auto d = c.Number(2, &digits);
  if (!d || digits != 2) return std::nullopt;
  int h = 0, n = 0, s = 0;
  long long ms = 0;
  if (!c.AtEnd() && !c.Take('Z')) {
    if (!c.Take(' ') && !c.Take('T')) return std::nullopt;
    const auto hh = c.Number(2, &digits);
    if (!hh || digits != 2 || !c.Take(':')) return std::nullopt;
    const auto nn = c.Number(2, &digits);
    if (!nn || digits != 2) return std::nullopt;
    h = *hh;
    n = *nn;
    if (c.Take(':')) {
      const auto ss = c.Number(2, &digits);
      if (!ss || digits != 2) return std::nullopt;
      s = *ss;
      if (c.Take('.')) {
        // Any number of fraction digits, rounded to the millisecond.
        double frac = 0, scale = 0.1;
        size_t count = 0;
        // There is no limit on how many fraction digits are read; ".25" sums to 0.2 + 0.05 and
        // gives 250 ms.
        while (!c.AtEnd() && std::isdigit(static_cast<unsigned char>(c.s[c.i]))) {
          frac += (c.s[c.i] - '0') * scale;
          scale /= 10;
          ++c.i;
          ++count;
        }
        if (count == 0) return std::nullopt;
        ms = std::llround(frac * 1000);
      }
    }
    // A 'Z' after the time is only skipped; no offset is applied.
    c.Take('Z');
  }
  if (!c.AtEnd()) return std::nullopt;
  // Encoded without milliseconds so the date and time checks run on whole seconds before the
  // fraction is added.
  auto base = TryEncodeDateTime(*y, *m, *d, h, n, s);
  if (!base) return std::nullopt;
  return IncMilliSecond(*base, ms);  // a fraction that rounds up to 1000 ms carries into the next second
}

}  // namespace datetime
