#pragma once
// What one mapped column holds, independent of the entity: the unit that moves between entities, criteria
// and the database.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace orm {

// Bytes of a binary large object (any byte, NUL and 0xFF included).
struct TBlob {
  std::string Data;
  bool operator==(const TBlob&) const = default;
};

template <class T>
using TNullable = std::optional<T>;

enum class ColumnKind { Integer, Int64, Float, Boolean, String, DateTime, Date, Blob };

const char* ColumnKindName(ColumnKind kind);

// A date-time (or date) as a day number, kept apart from Float so that it is bound as a timestamp.
struct TDateTimeValue {
  double Days = 0;
  bool operator==(const TDateTimeValue&) const = default;
};

// std::monostate is NULL.
using Value = std::variant<std::monostate, int, std::int64_t, double, bool, std::string, TDateTimeValue, TBlob>;

inline bool IsNullValue(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace orm
