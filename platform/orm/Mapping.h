#pragma once
// Mapping tables: which members of an entity struct are stored, in declared order, with their kinds.
//
// An entity is a plain struct. Its mapping is declared once, in the entity's own .cpp, as a specialisation
// of MappingOf, and announced in its header so every user sees the specialisation:
//
//   // TLiteWorkerContact.h
//   struct TLiteWorkerContact {
//     int Id = 0;
//     int WorkerId = 0;
//     int ContactType = 0;
//     std::optional<std::string> Contact;
//     std::optional<std::string> ContactInfo;
//   };
//   template <> const orm::Table<TLiteWorkerContact>& orm::MappingOf<TLiteWorkerContact>();
//
//   // TLiteWorkerContact.cpp
//   template <> const orm::Table<TLiteWorkerContact>& orm::MappingOf<TLiteWorkerContact>() {
//     static const auto table = orm::Table<TLiteWorkerContact>("TLiteWorkerContact")
//                                   .Column("FId", &TLiteWorkerContact::Id)
//                                   .Column("FWorkerId", &TLiteWorkerContact::WorkerId)
//                                   ...;
//     return table;
//   }
//
// Table and column names follow from the class name and the stored member names by the naming rule
// (NamingRule.h); the public name (used by criteria) is the stored name without its "F", unless
// PublicName() gives another. Member types give the column kinds:
//   int -> Integer, std::int64_t -> Int64, double -> Float, bool -> Boolean, std::string -> String(width),
//   TBlob -> Blob, std::optional<...> of these -> the same kind, nullable;
//   DateTime(...) for a double day number (datetime::TDateTime), Date(...) for a date without time.
// A string width of 0 means the mapper's DefaultStringColWidth at the time the width is asked for.
// The key is the member whose public name is "Id" (an int); the database supplies it on insert.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/orm/NamingRule.h"
#include "platform/orm/Value.h"

namespace orm {

// A mapping that cannot work: an unknown member name, a second key, a member type without a kind.
class EMappingError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The process-wide declared width of text columns ([Settings] DefaultStringColWidth; 255 until set).
// Safe to call from any thread.
int DefaultStringColWidth();
void SetDefaultStringColWidth(int width);  // a width below 1 is taken as 255

struct ColumnInfo {
  std::string StoredName;  // "FWorkerName"
  std::string PublicName;  // "WorkerName"
  std::string ColumnName;  // "WORKER_NAME"
  ColumnKind Kind = ColumnKind::Integer;
  bool Nullable = false;   // the member is optional (blobs are nullable in the schema anyway)
  int DeclaredWidth = 0;   // strings only; 0: DefaultStringColWidth
  std::size_t Offset = 0;  // of the member inside the entity; finds the column of a member pointer
  // Reads the member of an entity; NULL for an empty optional.
  std::function<Value(const void* entity)> Get;
  // Writes the member of an entity (taking texts and bytes over); NULL gives an optional no value and
  // anything else the type's empty value.
  std::function<void(void* entity, Value&& v)> Set;

  int Width() const { return DeclaredWidth > 0 ? DeclaredWidth : DefaultStringColWidth(); }
  bool IsKey() const;
};

class TableInfo {
 public:
  const std::string& ClassName() const { return className_; }
  const std::string& TableName() const { return tableName_; }
  std::string SequenceName() const { return SequenceNameOf(tableName_); }
  const std::vector<ColumnInfo>& Columns() const { return columns_; }
  // By public name, without regard to ASCII letter case; nullptr when there is none.
  const ColumnInfo* FindColumn(std::string_view publicName) const;
  // The same, throwing EMappingError that names the member and the class.
  const ColumnInfo& ColumnByName(std::string_view publicName) const;
  const ColumnInfo* FindColumnAt(std::size_t offset) const;
  // Throws EMappingError when the class has no key member.
  const ColumnInfo& Key() const;

 protected:
  explicit TableInfo(std::string className);
  void Add(ColumnInfo column);
  void RenameLast(std::string publicName);

 private:
  std::string className_;
  std::string tableName_;
  std::vector<ColumnInfo> columns_;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
constexpr std::optional<ColumnKind> KindOf() {
  if constexpr (std::is_same_v<T, int>) return ColumnKind::Integer;
  else if constexpr (std::is_same_v<T, std::int64_t>) return ColumnKind::Int64;
  else if constexpr (std::is_same_v<T, double>) return ColumnKind::Float;
  else if constexpr (std::is_same_v<T, bool>) return ColumnKind::Boolean;
  else if constexpr (std::is_same_v<T, std::string>) return ColumnKind::String;
  else if constexpr (std::is_same_v<T, TBlob>) return ColumnKind::Blob;
  else return std::nullopt;
}

// Converts a column value to the member type T (not optional); NULL and values of another shape give
// T's empty value, numbers convert between each other.
template <class T>
T FromValue(Value& v, ColumnKind kind);

template <class T>
Value ToValue(const T& m, ColumnKind kind);

}  // namespace detail

template <class E>
class Table : public TableInfo {
 public:
  explicit Table(std::string className) : TableInfo(std::move(className)) {}

  template <class M>
  Table& Column(std::string storedMember, M E::*member, int width = 0) {
    using Inner = typename std::conditional_t<detail::IsOptional<M>::value, M, std::optional<M>>::value_type;
    constexpr auto kind = detail::KindOf<Inner>();
    static_assert(kind.has_value(), "member type has no column kind (use DateTime() or Date() for day numbers)");
    AddMember(std::move(storedMember), member, *kind, width);
    return *this;
  }
  Table& DateTime(std::string storedMember, double E::*member) {
    AddMember(std::move(storedMember), member, ColumnKind::DateTime, 0);
    return *this;
  }
  Table& DateTime(std::string storedMember, std::optional<double> E::*member) {
    AddMember(std::move(storedMember), member, ColumnKind::DateTime, 0);
    return *this;
  }
  Table& Date(std::string storedMember, double E::*member) {
    AddMember(std::move(storedMember), member, ColumnKind::Date, 0);
    return *this;
  }
  Table& Date(std::string storedMember, std::optional<double> E::*member) {
    AddMember(std::move(storedMember), member, ColumnKind::Date, 0);
    return *this;
  }
  // Gives the column added last another public name: `WorkerInfoData`, stored as "FWorkerInfo".
  Table& PublicName(std::string publicName) {
    RenameLast(std::move(publicName));
    return *this;
  }

  template <class M>
  const ColumnInfo& ColumnOf(M E::*member) const {
    if (const ColumnInfo* c = FindColumnAt(OffsetOf(member))) return *c;
    throw EMappingError("a member of " + ClassName() + " that is not mapped");
  }

  template <class M>
  static std::size_t OffsetOf(M E::*member) {
    static_assert(std::is_default_constructible_v<E>, "entities are plain default-constructible structs");
    const E probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                    reinterpret_cast<const char*>(&probe));
  }

 private:
  template <class M>
  void AddMember(std::string storedMember, M E::*member, ColumnKind kind, int width) {
    ColumnInfo c;
    c.StoredName = storedMember;
    c.PublicName = (!storedMember.empty() && storedMember.front() == 'F') ? storedMember.substr(1) : storedMember;
    c.ColumnName = ColumnNameOf(storedMember);
    c.Kind = kind;
    c.Nullable = detail::IsOptional<M>::value;
    c.DeclaredWidth = kind == ColumnKind::String ? width : 0;
    c.Offset = OffsetOf(member);
    c.Get = [member, kind](const void* e) -> Value {
      const M& m = static_cast<const E*>(e)->*member;
      if constexpr (detail::IsOptional<M>::value) {
        if (!m) return std::monostate{};
        return detail::ToValue(*m, kind);
      } else {
        return detail::ToValue(m, kind);
      }
    };
    c.Set = [member, kind](void* e, Value&& v) {
      M& m = static_cast<E*>(e)->*member;
      if constexpr (detail::IsOptional<M>::value) {
        if (IsNullValue(v)) m.reset();
        else m = detail::FromValue<typename M::value_type>(v, kind);
      } else {
        m = detail::FromValue<M>(v, kind);
      }
    };
    Add(std::move(c));
  }
};

// The mapping table of an entity: specialised per entity (see the top of this file).
template <class E>
const Table<E>& MappingOf();

// ---- value conversions -------------------------------------------------------------------------------------

namespace detail {

template <class T>
T FromValue(Value& v, ColumnKind kind) {
  (void)kind;
  if constexpr (std::is_same_v<T, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
    if (auto* b = std::get_if<TBlob>(&v)) return std::move(b->Data);
    return {};
  } else if constexpr (std::is_same_v<T, TBlob>) {
    if (auto* b = std::get_if<TBlob>(&v)) return std::move(*b);
    if (auto* s = std::get_if<std::string>(&v)) return TBlob{std::move(*s)};
    return {};
  } else if constexpr (std::is_same_v<T, bool>) {
    return std::visit(
        [](const auto& x) -> bool {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, int> || std::is_same_v<X, std::int64_t> || std::is_same_v<X, double> ||
                        std::is_same_v<X, bool>)
            return x != 0;
          else
            return false;
        },
        v);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return std::visit(
        [](const auto& x) -> T {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, TDateTimeValue>)
            return static_cast<T>(x.Days);
          else if constexpr (std::is_arithmetic_v<X>)
            return static_cast<T>(x);
          else
            return T{};
        },
        v);
  } else {
    static_assert(sizeof(T) == 0, "no conversion for this member type");
  }
}

template <class T>
Value ToValue(const T& m, ColumnKind kind) {
  if constexpr (std::is_same_v<T, double>) {
    if (kind == ColumnKind::DateTime || kind == ColumnKind::Date) return TDateTimeValue{m};
    return m;
  } else {
    (void)kind;
    return m;
  }
}

}  // namespace detail

}  // namespace orm
