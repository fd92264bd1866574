#pragma once
// The stored value of a metric slot. A slot is a slot time and four Ids (user, metric, object kind, element);
// the metric's kind picks the value table: 48 real, 49 text, 50 yes/no, 51 file. The value of a slot is the
// first row (by Id) whose four Ids are equal and whose DateData is the slot time to the millisecond; slot
// times are taken as whole seconds, the way every slot time is built. A closed connection or an unknown
// metric means no value; a database error propagates.
//
// TMetricValues reads two queries per question. TPeriodValues reads the values of a period for all the
// triggers of one load at once and answers the same questions from them.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "core/entities/MetricEntities.h"
#include "core/metrics/TriggerSchedule.h"
#include "core/session/SessionDatabase.h"
#include "platform/datetime/DateTime.h"

// Metric kinds (TLiteUserFields.UserFieldType).
inline constexpr int MetricKindReal = 48;
inline constexpr int MetricKindString = 49;
inline constexpr int MetricKindBoolean = 50;
inline constexpr int MetricKindFile = 51;

// A real value as the general number format writes it: up to 15 significant digits, "." as the decimal
// separator, no thousands separator; exponent notation ("1E20", "-1.5E-7") below 0.00001 in magnitude (zero
// excepted) or with more than 15 digits before the point.
std::string FloatToGeneralText(double value);

// The number of characters after the last "." of a number mask ("0.00" -> 2); 0 for a mask without "." or
// shorter than 2 characters.
int GetDecimalPrecisionFromStr(std::string_view FormatMask);

// How a yes/no value shows: the session's Lng_Yes and Lng_No, the built-in texts where no language is at hand.
struct TYesNoTexts {
  std::string Yes = "Да";
  std::string No = "Нет";
};

// One stored value row, with what the queries return of it.
struct TStoredMetricValue {
  int Kind = -1;
  int Id = -1;
  double Real = 0;
  std::optional<std::string> Text;  // StringData or FileName
  bool Boolean = false;
};

// The text TriggerValueToString shows for a stored value.
std::string MetricValueText(const TStoredMetricValue& value, const TYesNoTexts& yesNo = {});

class TMetricValues : public TSlotValueSource {
 public:
  explicit TMetricValues(TSessionDatabase database, TYesNoTexts yesNo = {})
      : db_(std::move(database)), yesNo_(std::move(yesNo)) {}

  bool TriggerValueEntered(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                           int TriggerUserFieldObject, int TriggerElementId) const;
  std::string TriggerValueToString(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                                   int TriggerUserFieldObject, int TriggerElementId) const;
  // ValueData of a real metric's value; 0 when none (or the metric is of another kind).
  double GetTriggerRealValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                                 int TriggerUserFieldObject, int TriggerElementId) const;
  // StringData of a text metric's value; empty when none or NULL.
  std::string GetTriggerStringValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId,
                                        int TriggerUserFieldId, int TriggerUserFieldObject,
                                        int TriggerElementId) const;
  bool GetTriggerBooleanValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                                  int TriggerUserFieldObject, int TriggerElementId) const;
  // The Id of a file metric's value row; -1 when none.
  int GetTriggerFileValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                              int TriggerUserFieldObject, int TriggerElementId) const;

  // The stored value of a slot; `onlyKind` restricts it to metrics of that kind.
  std::optional<TStoredMetricValue> FindValue(const TSlotKey& slot, std::optional<int> onlyKind = {}) const;

  // The due list's view of the same questions.
  bool ValueEntered(const TSlotKey& slot) const override { return FindValue(slot).has_value(); }
  std::string ValueToString(const TSlotKey& slot) const override;

  const TSessionDatabase& Database() const { return db_; }
  const TYesNoTexts& YesNo() const { return yesNo_; }

 private:
  TSessionDatabase db_;
  TYesNoTexts yesNo_;
};

// The values of the whole days firstDay..lastDay (inclusive) for a set of triggers, read once: one query for
// the metrics' kinds and one per value table in use. A slot outside what was read (another day, user or
// metric) is answered by the one-slot reads, so every answer is the one TMetricValues gives. Made for one
// load and dropped after it.
class TPeriodValues : public TSlotValueSource {
 public:
  TPeriodValues(const TMetricValues& single, std::span<const TLiteUserFieldMetricTrigger> triggers,
                datetime::TDateTime firstDay, datetime::TDateTime lastDay);

  std::optional<TStoredMetricValue> FindValue(const TSlotKey& slot) const;
  bool ValueEntered(const TSlotKey& slot) const override { return FindValue(slot).has_value(); }
  std::string ValueToString(const TSlotKey& slot) const override;

 private:
  // user, metric, object kind, element, slot time in milliseconds
  using Key = std::tuple<int, int, int, int, std::int64_t>;
  bool Covers(const TSlotKey& slot) const;

  const TMetricValues& single_;
  bool open_ = false;
  datetime::TDateTime from_ = 0, to_ = 0;  // [from_, to_) in whole days
  std::map<std::pair<int, int>, int> kinds_;  // (user, metric) read -> kind, -1 unknown metric
  std::map<Key, TStoredMetricValue> values_;  // first row by Id of each slot
};
