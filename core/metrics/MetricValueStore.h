#pragma once
// Writes the value of one metric slot. Every write runs in one transaction that first takes the slot's lock
// (core/metrics/SlotSaveLock.h), so two saves of the same slot (two tabs, two sessions of one user) run one
// after the other: the second finds the row the first made and updates it, and a slot never gets a second row.
// TLiteUserFields is only read: an organisation may grant the portal no more than SELECT on it.
// The slot's rows are those of the metric's value table whose four Ids equal the slot's and whose DateData is
// the slot time to the millisecond (slot times are whole seconds). A database error propagates, with nothing
// written.
#include <optional>
#include <string>

#include "core/entities/MetricEntities.h"
#include "core/metrics/TriggerSchedule.h"
#include "core/session/SessionDatabase.h"

// The value a dialog hands back; the member of the metric's kind is used.
struct TMetricValueInput {
  double Real = 0;
  std::string Text;  // stored as a present value, also when empty
  bool Boolean = false;
};

enum class TMetricStoreResult {
  Updated,   // the slot's rows got the value
  Inserted,  // the slot had no row; one was made
  Refused,   // no metric of that Id, or one of another kind: nothing written
};

// Real (48), text (49) or yes/no (50) value of a slot. A new real row takes PlannedValueData, UpperValueData and
// LowerValueData from the last TLiteUserFieldMetric row (by Id) of the slot's metric and element, 0 each when
// there is none; an update changes only the value.
TMetricStoreResult StoreSlotValue(const TSessionDatabase& db, int kind, const TSlotKey& slot,
                                  const TMetricValueInput& value);

// The file of a new file value (51): the slot's row gets the name and bytes when it has one by now, otherwise one
// row is made with the metric's UserFieldObject (a missing metric, or one whose UserFieldObject is -1, is refused).
// The slot's UserFieldObject is not used: the metric's is the one stored.
TMetricStoreResult StoreNewFileValue(const TSessionDatabase& db, const TSlotKey& slot, const std::string& fileName,
                                     const std::string& bytes);

// A stored file value row changed in place: DateData, and the file when one is given. UserId, UserFieldId,
// UserFieldObject and ElementId keep their stored values. False when the row is gone (nothing written).
struct TFileContent {
  std::string FileName;
  std::string Bytes;
};
bool UpdateStoredFileValue(const TSessionDatabase& db, int rowId, datetime::TDateTime dateData,
                           const std::optional<TFileContent>& file);
