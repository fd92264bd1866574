/*
 * Answers which value a slot holds and how it shows. TMetricValues::FindValue reads the metric's
 * kind, then queries that kind's value table and keeps the first row by Id whose DateData matches
 * to the millisecond; the Trigger* accessors wrap it. TPeriodValues loads every row of a day range
 * for a set of triggers into a map up front. For slots outside that range, user or metric it falls
 * back to the TMetricValues it holds by reference, so it must not outlive it. The remaining
 * functions turn numbers, masks and stored values into text.
 */
#include "core/metrics/MetricValues.h"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Date-times are compared to the millisecond.
std::int64_t MillisecondKey(datetime::TDateTime t) { return std::llround(t * datetime::MSecsPerDay); }

// Slot times are whole seconds wherever they are built; a caller's time is taken the same way.
datetime::TDateTime NormalisedSlotTime(datetime::TDateTime t) { return datetime::TruncToSecond(t); }

// What each value table gives of its row.
TStoredMetricValue StoredOf(const TLiteUserFieldMetricDataReal& r) {
  // Members that do not apply to the kind keep 0, nullopt or false.
  return {MetricKindReal, r.Id, r.ValueData, std::nullopt, false};
}
TStoredMetricValue StoredOf(const TLiteUserFieldMetricDataString& r) {
  return {MetricKindString, r.Id, 0, r.StringData, false};
}
TStoredMetricValue StoredOf(const TLiteUserFieldMetricDataBoolean& r) {
  return {MetricKindBoolean, r.Id, 0, std::nullopt, r.BooleanData};
}
TStoredMetricValue StoredOf(const TLiteUserFieldMetricDataFile& r) {
  // A file row's Text is its FileName, so MetricValueText shows the file name.
  return {MetricKindFile, r.Id, 0, r.FileName, false};
}

// The columns a query needs (never the file's content).
std::vector<std::string> ValueColumns(int kind) {
  // The default case covers the file kind; an unknown kind never gets this far, because
  // WithValueTable refuses it first.
  switch (kind) {
    case MetricKindReal: return {"DateData", "UserId", "UserFieldId", "UserFieldObject", "ElementId", "ValueData"};
    case MetricKindString: return {"DateData", "UserId", "UserFieldId", "UserFieldObject", "ElementId", "StringData"};
    case MetricKindBoolean:
      return {"DateData", "UserId", "UserFieldId", "UserFieldObject", "ElementId", "BooleanData"};
    default: return {"DateData", "UserId", "UserFieldId", "UserFieldObject", "ElementId", "FileName"};
  }
}

// Calls f with a value of the row type of a metric kind; false for a kind without a table.
template <class F>
bool WithValueTable(int kind, F&& f) {
  // The default-constructed row only carries the type E into the generic lambda; its contents are
  // never used.
  switch (kind) {
    case MetricKindReal: f(TLiteUserFieldMetricDataReal{}); return true;
    case MetricKindString: f(TLiteUserFieldMetricDataString{}); return true;
    case MetricKindBoolean: f(TLiteUserFieldMetricDataBoolean{}); return true;
    case MetricKindFile: f(TLiteUserFieldMetricDataFile{}); return true;
    default: return false;
  }
}

int MetricKindOf(orm::TObjectManager& m, int userFieldId) {
  const auto rows = m.Find<TLiteUserFields>().Where(orm::Eq("Id", userFieldId)).Select({"UserFieldType"}).List();
  // A missing metric gives -1, which WithValueTable refuses, so the slot has no value.
  return rows.empty() ? -1 : rows.front().UserFieldType;
}

}  // namespace

// ---- texts ----

std::string FloatToGeneralText(double value) {
  // NaN and the infinities are handled before formatting, and zero is returned early as "0".
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // 15 significant digits, rounded once; the layout is chosen from the rounded number.
  char buf[64];
  // Scientific format with 14 decimals gives 15 significant digits: 123.456 becomes
  // "1.23456000000000e+02".
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string sci(buf, res.ptr);
  const bool negative = sci.front() == '-';
  const std::size_t e = sci.find('e');
  std::string digits;
  // The sign and the point are dropped, leaving the digit string "123456000000000".
  for (std::size_t i = negative ? 1 : 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  int exponent = 0;
  // from_chars does not accept a leading '+', so it is skipped; the trailing zeros are then
  // trimmed, leaving "123456" with exponent 2.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // Exponent notation keeps one digit before the point: 2.5e-6 gives digits "25" and exponent -6,
  // so "2.5E-6".
  if (exponent < -5 || exponent >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    // For exponents -1 to -5, -exponent-1 zeros follow "0.": 0.00123 has digits "123" and exponent
    // -3, giving "0.00123".
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    return out;
  }
  // whole is the number of digits before the point. Digits "123456" with whole 3 give "123.456".
  // Digits "15" with exponent 3 (whole 4) are padded to "1500".
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits + std::string(whole - digits.size(), '0');
  } else {
    out += digits.substr(0, whole) + "." + digits.substr(whole);
  }
  return out;
}

int GetDecimalPrecisionFromStr(std::string_view FormatMask) {
  // Characters, not bytes: a mask may carry a unit ("0.00 руб").
  auto characters = [](std::string_view s) {
    int n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the other bytes counts
    // characters.
    for (unsigned char c : s)
      if ((c & 0xC0) != 0x80) ++n;
    return n;
  };
  if (characters(FormatMask) < 2) return 0;
  const std::size_t dot = FormatMask.rfind('.');
  if (dot == std::string_view::npos) return 0;
  // Everything after the last '.' is counted, a unit included: "0.00 руб" gives 6.
  return characters(FormatMask.substr(dot + 1));
}

std::string MetricValueText(const TStoredMetricValue& v, const TYesNoTexts& yesNo) {
  switch (v.Kind) {
    case MetricKindReal: return FloatToGeneralText(v.Real);
    case MetricKindBoolean: return v.Boolean ? yesNo.Yes : yesNo.No;
    // The text and file kinds land here, and a NULL text shows as "".
    default: return v.Text.value_or(std::string());
  }
}

// ---- one slot ----

std::optional<TStoredMetricValue> TMetricValues::FindValue(const TSlotKey& slot, std::optional<int> onlyKind) const {
  // A closed connection returns before any query.
  if (!db_.IsOpen()) return std::nullopt;
  auto m = db_.Manager();
  const int kind = MetricKindOf(m, slot.UserFieldId);
  // With a kind given, a metric of another kind has no value: GetTriggerRealValueData on a text
  // metric returns 0.
  if (onlyKind && kind != *onlyKind) return std::nullopt;
  const datetime::TDateTime at = NormalisedSlotTime(slot.SlotTime);
  std::optional<TStoredMetricValue> found;
  // For an unknown kind the lambda never runs, and found stays empty.
  WithValueTable(kind, [&]<class E>(const E&) {
    auto criteria = m.Find<E>();
    criteria.Where(orm::Eq("UserId", slot.UserId) && orm::Eq("UserFieldId", slot.UserFieldId) &&
                   orm::Eq("UserFieldObject", slot.UserFieldObject) && orm::Eq("ElementId", slot.ElementId));
    if (db_.ComparesDateTimesInSql()) criteria.Where(orm::Eq("DateData", orm::TDateTimeValue{at}));
    const std::int64_t key = MillisecondKey(at);
    // The loop stops at the first match, so the lowest Id wins when a slot has several rows.
    for (const E& row : criteria.Select(ValueColumns(kind)).OrderBy("Id").List())
      if (MillisecondKey(row.DateData) == key) {
        found = StoredOf(row);
        break;
      }
  });
  return found;
}

std::string TMetricValues::ValueToString(const TSlotKey& slot) const {
  const auto v = FindValue(slot);
  // No value shows as "".
  return v ? MetricValueText(*v, yesNo_) : std::string();
}

bool TMetricValues::TriggerValueEntered(datetime::TDateTime t, int user, int field, int object, int element) const {
  // Each of these questions costs the kind query plus one value query.
  return FindValue({t, user, field, object, element}).has_value();
}

std::string TMetricValues::TriggerValueToString(datetime::TDateTime t, int user, int field, int object,
                                                int element) const {
  return ValueToString({t, user, field, object, element});
}

double TMetricValues::GetTriggerRealValueData(datetime::TDateTime t, int user, int field, int object,
                                              int element) const {
  const auto v = FindValue({t, user, field, object, element}, MetricKindReal);
  return v ? v->Real : 0;
}

std::string TMetricValues::GetTriggerStringValueData(datetime::TDateTime t, int user, int field, int object,
                                                     int element) const {
  const auto v = FindValue({t, user, field, object, element}, MetricKindString);
  return v ? v->Text.value_or(std::string()) : std::string();
}

bool TMetricValues::GetTriggerBooleanValueData(datetime::TDateTime t, int user, int field, int object,
                                               int element) const {
  const auto v = FindValue({t, user, field, object, element}, MetricKindBoolean);
  return v && v->Boolean;
}

int TMetricValues::GetTriggerFileValueData(datetime::TDateTime t, int user, int field, int object,
                                           int element) const {
  const auto v = FindValue({t, user, field, object, element}, MetricKindFile);
  // A file value is reported by its row Id, so the bytes are never read here.
  return v ? v->Id : -1;
}

// ---- one load ----

TPeriodValues::TPeriodValues(const TMetricValues& single, std::span<const TLiteUserFieldMetricTrigger> triggers,
                             datetime::TDateTime firstDay, datetime::TDateTime lastDay)
    : single_(single) {
  // The period is read from the same session database that the one-slot reads use.
  const TSessionDatabase& db = single.Database();
  open_ = db.IsOpen();
  // With no triggers, kinds_ stays empty, so every slot falls through to the one-slot reads; with
  // a closed connection FindValue answers no value.
  if (!open_ || triggers.empty()) return;
  // The two days may come in either order, and the range is half-open at the day after the later
  // date: 10 Mar 14:00 and 12 Mar give [10 Mar 00:00, 13 Mar 00:00).
  from_ = datetime::DateOf(std::min(firstDay, lastDay));
  to_ = datetime::IncDay(datetime::DateOf(std::max(firstDay, lastDay)), 1);

  auto m = db.Manager();
  std::set<int> fieldIds, userIds;
  for (const auto& t : triggers) {
    fieldIds.insert(t.UserFieldId);
    userIds.insert(t.UserId);
  }
  std::map<int, int> kindOfField;
  // Preset to -1 so a metric with no row keeps -1 and is queried in no table.
  for (int id : fieldIds) kindOfField[id] = -1;
  for (const auto& f : m.Find<TLiteUserFields>()
                           .Where(orm::In("Id", std::vector<int>(fieldIds.begin(), fieldIds.end())))
                           .Select({"UserFieldType"})
                           .List())
    kindOfField[f.Id] = f.UserFieldType;
  // kinds_ holds only the (user, metric) pairs that some trigger has.
  for (const auto& t : triggers) kinds_[{t.UserId, t.UserFieldId}] = kindOfField[t.UserFieldId];

  const std::vector<int> users(userIds.begin(), userIds.end());
  const std::int64_t fromKey = MillisecondKey(from_), toKey = MillisecondKey(to_);
  // One query per kind that has at least one field; kind -1 is never in this list.
  for (int kind : {MetricKindReal, MetricKindString, MetricKindBoolean, MetricKindFile}) {
    std::vector<int> fields;
    for (const auto& [id, k] : kindOfField)
      if (k == kind) fields.push_back(id);
    if (fields.empty()) continue;
    WithValueTable(kind, [&]<class E>(const E&) {
      auto criteria = m.Find<E>();
      // The In filters match every user crossed with every field, so rows of pairs that no trigger
      // has can come back.
      criteria.Where(orm::In("UserId", users) && orm::In("UserFieldId", fields));
      if (db.ComparesDateTimesInSql())
        criteria.Where(orm::Ge("DateData", orm::TDateTimeValue{from_}) &&
                       orm::Lt("DateData", orm::TDateTimeValue{to_}));
      for (const E& row : criteria.Select(ValueColumns(kind)).OrderBy("Id").List()) {
        // The range is checked again in C++ for databases that do not filter dates in SQL, and the
        // kinds_ check drops the pairs that no trigger has.
        const std::int64_t at = MillisecondKey(row.DateData);
        if (at < fromKey || at >= toKey || !kinds_.contains({row.UserId, row.UserFieldId})) continue;
        // The first row by Id is the slot's value.
        values_.emplace(Key{row.UserId, row.UserFieldId, row.UserFieldObject, row.ElementId, at}, StoredOf(row));
      }
    });
  }
}

bool TPeriodValues::Covers(const TSlotKey& slot) const {
  // A slot is covered when its (user, metric) pair was read and its truncated time falls in
  // [from_, to_).
  const datetime::TDateTime at = NormalisedSlotTime(slot.SlotTime);
  return kinds_.contains({slot.UserId, slot.UserFieldId}) && MillisecondKey(at) >= MillisecondKey(from_) &&
         MillisecondKey(at) < MillisecondKey(to_);
}

std::optional<TStoredMetricValue> TPeriodValues::FindValue(const TSlotKey& slot) const {
  if (!open_) return std::nullopt;
  // A slot outside what was read costs the same queries as TMetricValues.
  if (!Covers(slot)) return single_.FindValue(slot);
  const auto it = values_.find(Key{slot.UserId, slot.UserFieldId, slot.UserFieldObject, slot.ElementId,
                                   MillisecondKey(NormalisedSlotTime(slot.SlotTime))});
  // A covered slot with no row in the map has no value, and no query is made.
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string TPeriodValues::ValueToString(const TSlotKey& slot) const {
  const auto v = FindValue(slot);
  // Yes/no values use the texts of the TMetricValues the period was built from.
  return v ? MetricValueText(*v, single_.YesNo()) : std::string();
}
