#pragma once
// Text forms of date-times. The formats are passed in (one copy per session or per server), never read from a
// process-wide C locale.
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime/DateTime.h"

namespace datetime {

struct FormatSettings {
  char DateSeparator = '.';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  char ThousandSeparator = '\0';  // none
  std::string ShortDateFormat = "dd.mm.yyyy";
  std::string LongDateFormat = "dd.mm.yyyy";
  std::string ShortTimeFormat = "hh:nn:ss";
  std::string LongTimeFormat = "hh:nn:ss";
};

// The process-wide formats of the server: "dd.mm.yyyy", "hh:nn:ss", '.' for dates and decimals, no thousands
// separator.
FormatSettings DefaultFormatSettings();

// Pattern letters (case-insensitive): d dd (day), m mm (month; minutes right after h), yy yyyy, h hh, n nn, s ss,
// z zzz (milliseconds), "/" the date separator, ":" the time separator, c (date, then the time unless midnight),
// ddddd (short date), tt (long time), text in '...' or "..." as it stands. Other characters as they stand.
std::string FormatDateTime(std::string_view pattern, TDateTime t, const FormatSettings& fs);

// Date, one blank, time; the time is left out when it is exactly midnight.
std::string FormatDateTime(TDateTime t, const FormatSettings& fs);
std::string DateToStr(TDateTime t, const FormatSettings& fs);
std::string TimeToStr(TDateTime t, const FormatSettings& fs);
std::string DateTimeToStr(TDateTime t, const FormatSettings& fs);  // same as FormatDateTime(t, fs)

// Reads what the formats above write: the date in the order of ShortDateFormat (day, month, year by default)
// with the date separator, optionally followed by blanks and a time "h:n[:s[.zzz]]". Two-digit years are
// 2000-based below 50, else 1900-based. Surrounding blanks are allowed; anything else gives nullopt.
std::optional<TDateTime> ParseDateTime(std::string_view text, const FormatSettings& fs);
std::optional<TDateTime> ParseDate(std::string_view text, const FormatSettings& fs);
std::optional<TDateTime> ParseTime(std::string_view text, const FormatSettings& fs);  // the fraction alone

// "YYYY-MM-DD HH:MM:SS", with ".mmm" when the milliseconds are not zero.
std::string ToIsoText(TDateTime t);
// "YYYY-MM-DD", optionally followed by ' ' or 'T' and "HH:MM[:SS[.fraction]]"; a fraction of any length is
// rounded to the millisecond. A trailing "Z" is accepted and ignored. Anything else gives nullopt.
std::optional<TDateTime> FromIsoText(std::string_view text);

}  // namespace datetime
