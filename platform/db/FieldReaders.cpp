/*
 * Converts a Field to int64, double or text, whatever kind it holds, for callers that read columns
 * of any type. Each function returns the matching kind directly and converts the others.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "platform/db/Connection.h"

namespace db {

std::int64_t AsInt64(const Field& f) {
  if (auto* i = std::get_if<std::int64_t>(&f)) return *i;
  // A double is truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (auto* d = std::get_if<double>(&f)) return static_cast<std::int64_t>(*d);
  if (auto* s = std::get_if<std::string>(&f)) {
    try {
      size_t used = 0;
      // Leading spaces are skipped and parsing stops at the first non-digit, so "42abc" gives 42;
      // text without a number gives 0.
      const long long v = std::stoll(*s, &used);
      return v;
    } catch (const std::exception&) {
      return 0;
    }
  }
  // Any other kind gives 0.
  return 0;
}

double AsDouble(const Field& f) {
  if (auto* d = std::get_if<double>(&f)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&f)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&f)) {
    try {
      return std::stod(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

std::string AsText(const Field& f) {
  if (auto* s = std::get_if<std::string>(&f)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&f)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&f)) {
    char buf[32];
    // %.17g prints enough digits to read the same double back: 0.1 prints as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  return {};
}

}  // namespace db
