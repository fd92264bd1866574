#pragma once
// Conditions and orderings on public member names (matched without regard to letter case). Values are always
// bound as parameters; member names are checked against the entity's mapping before any SQL is made.
//
//   m.Find<TLiteMessages>()
//       .Where((Eq("FromUserId", me) && Eq("ToUserId", other)) || (Eq("FromUserId", other) && Eq("ToUserId", me)))
//       .OrderBy("Id")
//       .List();
//   Eq(&TLiteWorkerStaff::WorkerStatus, 0)      // the same by member pointer, checked by the compiler
//
// Date-time comparisons run in SQL on the database's own timestamps. On SQLite they compare the stored text,
// which is right for what this mapper writes; where rows may hold other forms (REAL day numbers, "T"), select
// by the other members and compare the date-times after reading.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/orm/Mapping.h"
#include "platform/orm/Value.h"

namespace orm {

// One value of a condition; converts from the member types.
struct Arg {
  Value V;
  Arg(int v) : V(v) {}
  Arg(long v) : V(static_cast<std::int64_t>(v)) {}
  Arg(long long v) : V(static_cast<std::int64_t>(v)) {}
  Arg(double v) : V(v) {}
  Arg(bool v) : V(v) {}
  Arg(const char* v) : V(std::string(v)) {}
  Arg(std::string v) : V(std::move(v)) {}
  Arg(std::string_view v) : V(std::string(v)) {}
  Arg(TBlob v) : V(std::move(v)) {}
  Arg(TDateTimeValue v) : V(v) {}
  Arg(Value v) : V(std::move(v)) {}
  template <class T>
  Arg(const std::optional<T>& v) : V(v ? Arg(*v).V : Value{}) {}
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Like, IsNull, IsNotNull, In };

class TCondition {
 public:
  enum class Node { Compare, And, Or, Not };

  static TCondition Compare(std::string member, CompareOp op, std::vector<Value> values);

  Node Kind() const { return node_; }
  const std::string& Member() const { return member_; }
  CompareOp Op() const { return op_; }
  const std::vector<Value>& Values() const { return values_; }
  const std::vector<TCondition>& Children() const { return children_; }

  friend TCondition operator&&(TCondition a, TCondition b) { return Join(Node::And, std::move(a), std::move(b)); }
  friend TCondition operator||(TCondition a, TCondition b) { return Join(Node::Or, std::move(a), std::move(b)); }
  friend TCondition operator!(TCondition a);

 private:
  static TCondition Join(Node node, TCondition a, TCondition b);
  Node node_ = Node::Compare;
  std::string member_;
  CompareOp op_ = CompareOp::Eq;
  std::vector<Value> values_;
  std::vector<TCondition> children_;
};

inline TCondition Eq(std::string member, Arg v) { return TCondition::Compare(std::move(member), CompareOp::Eq, {std::move(v.V)}); }
inline TCondition Ne(std::string member, Arg v) { return TCondition::Compare(std::move(member), CompareOp::Ne, {std::move(v.V)}); }
inline TCondition Lt(std::string member, Arg v) { return TCondition::Compare(std::move(member), CompareOp::Lt, {std::move(v.V)}); }
inline TCondition Le(std::string member, Arg v) { return TCondition::Compare(std::move(member), CompareOp::Le, {std::move(v.V)}); }
inline TCondition Gt(std::string member, Arg v) { return TCondition::Compare(std::move(member), CompareOp::Gt, {std::move(v.V)}); }
inline TCondition Ge(std::string member, Arg v) { return TCondition::Compare(std::move(member), CompareOp::Ge, {std::move(v.V)}); }
// SQL LIKE with the pattern as given ("%" and "_" are wildcards); letter case as the database compares it.
inline TCondition Like(std::string member, std::string pattern) {
  return TCondition::Compare(std::move(member), CompareOp::Like, {Value(std::move(pattern))});
}
inline TCondition IsNull(std::string member) { return TCondition::Compare(std::move(member), CompareOp::IsNull, {}); }
inline TCondition IsNotNull(std::string member) { return TCondition::Compare(std::move(member), CompareOp::IsNotNull, {}); }
// An empty list matches no row.
template <class T>
TCondition In(std::string member, const std::vector<T>& values) {
  std::vector<Value> vs;
  vs.reserve(values.size());
  for (const auto& v : values) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
      vs.emplace_back(v);
    } else {
      Arg a(v);
      vs.push_back(std::move(a.V));
    }
  }
  return TCondition::Compare(std::move(member), CompareOp::In, std::move(vs));
}

// The same by member pointer.
template <class E, class M>
std::string MemberName(M E::*member) {
  return MappingOf<E>().ColumnOf(member).PublicName;
}
template <class E, class M> TCondition Eq(M E::*m, Arg v) { return Eq(MemberName(m), std::move(v)); }
template <class E, class M> TCondition Ne(M E::*m, Arg v) { return Ne(MemberName(m), std::move(v)); }
template <class E, class M> TCondition Lt(M E::*m, Arg v) { return Lt(MemberName(m), std::move(v)); }
template <class E, class M> TCondition Le(M E::*m, Arg v) { return Le(MemberName(m), std::move(v)); }
template <class E, class M> TCondition Gt(M E::*m, Arg v) { return Gt(MemberName(m), std::move(v)); }
template <class E, class M> TCondition Ge(M E::*m, Arg v) { return Ge(MemberName(m), std::move(v)); }
template <class E, class M> TCondition IsNull(M E::*m) { return IsNull(MemberName(m)); }
template <class E, class M> TCondition IsNotNull(M E::*m) { return IsNotNull(MemberName(m)); }
template <class E, class M, class T>
TCondition In(M E::*m, const std::vector<T>& values) { return In(MemberName(m), values); }

struct TOrder {
  std::string Member;
  bool Ascending = true;
};

}  // namespace orm
