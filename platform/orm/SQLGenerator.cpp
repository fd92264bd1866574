/*
 * Implements the ANSI rules that every dialect inherits: how a mapped value becomes a bound
 * parameter, how a fetched field becomes a mapped value, which field type is fetched per column
 * kind, and the DDL text for types, sequences and constraint names. ToParam and FromField meet in
 * text forms: date-times go out as DateTimeText and come back through ISO parsing or a day number,
 * booleans go out as 0/1 and come back through ParseBoolText.
 */
#include "platform/orm/SQLGenerator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/datetime/DateTime.h"
#include "platform/datetime/Format.h"

namespace orm {

namespace {

// Only the first character decides for letters, so "true", "Yes" and "T" are true and "false" and
// "no" false. Other text is true when strtod reads a non-zero number from its start: "1" and
// "2abc" give true, "0.0" and "abc" false, and empty text is false.
bool ParseBoolText(const std::string& s) {
  if (s.empty()) return false;
  const char c = s[0];
  if (c == 't' || c == 'T' || c == 'y' || c == 'Y') return true;
  if (c == 'f' || c == 'F' || c == 'n' || c == 'N') return false;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  return end != s.c_str() && d != 0;
}

// Unlike ParseBoolText, the whole text must be a number: "45000.25" gives 45000.25, while "12x"
// and empty text give nullopt, so FromField falls through to its error.
std::optional<double> ParseNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0') return std::nullopt;
  return d;
}

}  // namespace

std::string TAnsiSQLGenerator::NextSequenceValueSql(const std::string& sequence) const {
  return "SELECT NEXT VALUE FOR " + sequence;
}

std::string TAnsiSQLGenerator::ParamExpression(const ColumnInfo&, const std::string& placeholder) const {
  return placeholder;
}

db::FieldType TAnsiSQLGenerator::FetchType(ColumnKind kind) const {
  switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Int64: return db::FieldType::Int64;
    case ColumnKind::Float: return db::FieldType::Double;
    case ColumnKind::Blob: return db::FieldType::Binary;
    // Booleans come as 1/0, t/f or true/false depending on the server: read as text, judged below.
    default: return db::FieldType::Text;
  }
}

// With dateOnly the time of day is dropped, so a Date column never receives a time part.
std::string TAnsiSQLGenerator::DateTimeText(double days, bool dateOnly) const {
  const auto c = datetime::DecodeDateTime(days);
  char buf[64];
  if (dateOnly)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.Year, c.Month, c.Day);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                  c.Second, c.Millisecond);
  return buf;
}

db::Param TAnsiSQLGenerator::ToParam(ColumnKind kind, const Value& v) const {
  if (IsNullValue(v)) return {};
  // Collapses any value to a double: arithmetic values as they are, a date-time as its day count,
  // text through strtod (0 when no number leads it), anything else 0.
  auto number = [&v]() -> double {
    return std::visit(
        [](const auto& x) -> double {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_arithmetic_v<X>) return static_cast<double>(x);
          else if constexpr (std::is_same_v<X, TDateTimeValue>) return x.Days;
          else if constexpr (std::is_same_v<X, std::string>) return std::strtod(x.c_str(), nullptr);
          else return 0.0;
        },
        v);
  };
  switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Int64:
      // int and int64 values pass exactly; others are rounded, so 2.5 binds 3 and the text "41.6"
      // binds 42.
      if (auto* i = std::get_if<int>(&v)) return db::Param(*i);
      if (auto* l = std::get_if<std::int64_t>(&v)) return db::Param(static_cast<long long>(*l));
      return db::Param(static_cast<long long>(std::llround(number())));
    case ColumnKind::Float: return db::Param(number());
    case ColumnKind::Boolean:
      // Text is judged by ParseBoolText, so "yes" binds 1; any other value binds 1 when number()
      // is non-zero.
      if (auto* s = std::get_if<std::string>(&v)) return db::Param(ParseBoolText(*s) ? 1 : 0);
      return db::Param(number() != 0 ? 1 : 0);
    case ColumnKind::String:
      if (auto* s = std::get_if<std::string>(&v)) return db::Param(*s);
      if (auto* b = std::get_if<TBlob>(&v)) return db::Param(b->Data);
      if (auto* i = std::get_if<int>(&v)) return db::Param(std::to_string(*i));
      if (auto* l = std::get_if<std::int64_t>(&v)) return db::Param(std::to_string(*l));
      // The remaining values go through std::to_string of a double, which writes six decimals: 1.5
      // binds "1.500000".
      return db::Param(std::to_string(number()));
    case ColumnKind::DateTime:
    case ColumnKind::Date:
      return db::Param(DateTimeText(number(), kind == ColumnKind::Date));
    case ColumnKind::Blob: {
      std::string bytes;
      if (auto* b = std::get_if<TBlob>(&v)) bytes = b->Data;
      else if (auto* s = std::get_if<std::string>(&v)) bytes = *s;
      // An empty blob is stored as an absent one: every backend reads both back as empty.
      if (bytes.empty()) return {};
      return db::Param(db::Binary{std::move(bytes)});
    }
  }
  // Reached only for a kind outside the enumerators.
  return {};
}

Value TAnsiSQLGenerator::FromField(ColumnKind kind, const db::Field& f) const {
  // NULL comes back as monostate for every kind, before any conversion is tried.
  if (db::IsNull(f)) return std::monostate{};
  switch (kind) {
    // Integer narrows the 64-bit read to int; Int64 keeps all of it.
    case ColumnKind::Integer: return static_cast<int>(db::AsInt64(f));
    case ColumnKind::Int64: return static_cast<std::int64_t>(db::AsInt64(f));
    case ColumnKind::Float: return db::AsDouble(f);
    case ColumnKind::Boolean:
      if (auto* s = std::get_if<std::string>(&f)) return ParseBoolText(*s);
      return db::AsDouble(f) != 0;
    case ColumnKind::String: return db::AsText(f);
    case ColumnKind::Blob: return TBlob{db::AsText(f)};
    case ColumnKind::DateTime:
    case ColumnKind::Date: {
      // A non-text field is taken as a day number. Text is tried as ISO first, then as a whole
      // number such as "45000.5"; empty text reads as NULL.
      if (!std::holds_alternative<std::string>(f)) return TDateTimeValue{db::AsDouble(f)};
      const std::string& s = std::get<std::string>(f);
      if (s.empty()) return std::monostate{};
      if (auto t = datetime::FromIsoText(s)) return TDateTimeValue{*t};
      // SQLite may hold a REAL day number.
      if (auto d = ParseNumber(s)) return TDateTimeValue{*d};
      throw db::DbError("\"" + s + "\" is not a date-time");
    }
  }
  return std::monostate{};
}

std::string TAnsiSQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    case ColumnKind::Integer: return "INTEGER";
    case ColumnKind::Int64: return "BIGINT";
    case ColumnKind::Float: return "DOUBLE PRECISION";
    case ColumnKind::Boolean: return "BOOLEAN";
    case ColumnKind::String: return "VARCHAR(" + std::to_string(width) + ")";
    case ColumnKind::DateTime: return "TIMESTAMP";
    case ColumnKind::Date: return "DATE";
    case ColumnKind::Blob: return "BLOB";
  }
  return "";
}

std::string TAnsiSQLGenerator::CreateSequenceSql(const std::string& sequence) const {
  return "CREATE SEQUENCE " + sequence + " START WITH 1 INCREMENT BY 1";
}

// With the default limit of 50, a name of up to 50 characters is returned whole; a longer one
// keeps its first 41 characters and gets "_" plus eight hex digits of the whole name's hash,
// exactly 50.
std::string TAnsiSQLGenerator::ConstraintName(const std::string& prefix, const std::string& table) const {
  std::string name = prefix + "_" + table;
  const size_t max = static_cast<size_t>(MaxConstraintNameLength());
  if (name.size() <= max) return name;
  // FNV-1a keeps the cut names stable from one build to the next.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  char tail[16];
  std::snprintf(tail, sizeof tail, "_%08X", h);
  return name.substr(0, max - 9) + tail;
}

}  // namespace orm
