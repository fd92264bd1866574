/*
 * Writes one slot's value inside a database transaction. StoreSlotValue and StoreNewFileValue take
 * the slot's lock for the value table first, then read the metric. They look up the slot's
 * existing rows through SlotRows, then either update every row found or insert one row built by
 * NewRow, and commit last. UpdateStoredFileValue edits a single file row found by Id. An early
 * return skips Commit, so a refused call writes nothing.
 */
#include "core/metrics/MetricValueStore.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/metrics/MetricValues.h"
#include "core/metrics/SlotSaveLock.h"

namespace {

// TDateTime counts days, so scaling by milliseconds per day and rounding gives an integer to
// compare: half a day gives 43200000.
std::int64_t MillisecondKey(datetime::TDateTime t) { return std::llround(t * datetime::MSecsPerDay); }

template <class E>
TSlotSaveLock LockSlot(const TSessionDatabase& db, const TSlotKey& slot) {
  // The lock is built from E's mapped table name and key column together with the slot.
  const auto& t = orm::MappingOf<E>();
  return TSlotSaveLock(db, slot, t.TableName(), t.Key().ColumnName);
}

std::optional<TLiteUserFields> ReadMetric(orm::TObjectManager& m, int userFieldId) {
  // The whole row is read because callers need both UserFieldType and UserFieldObject.
  auto rows = m.Find<TLiteUserFields>().Where(orm::Eq("Id", userFieldId)).List();
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// The slot's rows of value table E, in Id order.
template <class E>
std::vector<E> SlotRows(const TSessionDatabase& db, orm::TObjectManager& m, const TSlotKey& slot,
                        std::vector<std::string> members) {
  // Truncating to the second makes a slot time carrying milliseconds match rows stored at the
  // whole second.
  const datetime::TDateTime at = datetime::TruncToSecond(slot.SlotTime);
  auto criteria = m.Find<E>();
  criteria.Where(orm::Eq("UserId", slot.UserId) && orm::Eq("UserFieldId", slot.UserFieldId) &&
                 orm::Eq("UserFieldObject", slot.UserFieldObject) && orm::Eq("ElementId", slot.ElementId));
  // Where the database compares date-times, the date is narrowed in SQL; otherwise every row of
  // the four Ids is fetched.
  if (db.ComparesDateTimesInSql()) criteria.Where(orm::Eq("DateData", orm::TDateTimeValue{at}));
  std::vector<E> out;
  // The millisecond check runs on both paths, so both return the same rows, in Id order.
  for (E& row : criteria.Select(std::move(members)).OrderBy("Id").List())
    if (MillisecondKey(row.DateData) == MillisecondKey(at)) out.push_back(std::move(row));
  return out;
}

template <class E>
E NewRow(const TSlotKey& slot) {
  // Value-initialised, so members not set here or by the caller keep their defaults.
  E row{};
  row.DateData = datetime::TruncToSecond(slot.SlotTime);
  row.UserId = slot.UserId;
  row.UserFieldId = slot.UserFieldId;
  row.UserFieldObject = slot.UserFieldObject;
  row.ElementId = slot.ElementId;
  return row;
}

// The key columns of a slot row; the value columns are not read, since updates overwrite only the
// value.
const std::vector<std::string> kSlotMembers = {"DateData", "UserId", "UserFieldId", "UserFieldObject", "ElementId"};

// Updates the slot's rows with `set` applied, or inserts `fresh` when there are none.
template <class E, class Set, class Fresh>
TMetricStoreResult Upsert(const TSessionDatabase& db, orm::TObjectManager& m, const TSlotKey& slot,
                          const std::string& valueMember, Set&& set, Fresh&& fresh) {
  // fresh is called only when the slot has no row, so its extra reads happen only on insert.
  auto rows = SlotRows<E>(db, m, slot, kSlotMembers);
  if (rows.empty()) {
    E row = fresh();
    m.Save(row);
    return TMetricStoreResult::Inserted;
  }
  // Every matching row gets the value, and only valueMember's column is written.
  for (E& row : rows) {
    set(row);
    m.Update(row, {valueMember});
  }
  return TMetricStoreResult::Updated;
}

}  // namespace

TMetricStoreResult StoreSlotValue(const TSessionDatabase& db, int kind, const TSlotKey& slot,
                                  const TMetricValueInput& value) {
  // Only the real, text and yes/no kinds go through here; anything else, the file kind included,
  // is refused before a transaction starts.
  if (kind != MetricKindReal && kind != MetricKindString && kind != MetricKindBoolean)
    return TMetricStoreResult::Refused;
  db::Transaction tx(db.Connection());
  auto m = db.Manager();
  // The lock is on the table of the requested kind and is taken before the metric is read.
  const TSlotSaveLock lock = kind == MetricKindReal     ? LockSlot<TLiteUserFieldMetricDataReal>(db, slot)
                             : kind == MetricKindString ? LockSlot<TLiteUserFieldMetricDataString>(db, slot)
                                                        : LockSlot<TLiteUserFieldMetricDataBoolean>(db, slot);
  const auto metric = ReadMetric(m, slot.UserFieldId);
  // The caller's kind must equal the metric's stored type: a call with 48 for a metric of type 49
  // is refused.
  if (!metric || metric->UserFieldType != kind) return TMetricStoreResult::Refused;

  TMetricStoreResult result = TMetricStoreResult::Refused;
  switch (kind) {
    case MetricKindReal:
      result = Upsert<TLiteUserFieldMetricDataReal>(
          db, m, slot, "ValueData", [&](auto& r) { r.ValueData = value.Real; },
          [&] {
            auto row = NewRow<TLiteUserFieldMetricDataReal>(slot);
            row.ValueData = value.Real;
            // Settings are read only when a new row is made, and the last one by Id supplies the
            // planned, upper and lower values.
            const auto settings = m.Find<TLiteUserFieldMetric>()
                                      .Where(orm::Eq("UserFieldId", slot.UserFieldId) &&
                                             orm::Eq("ElementId", slot.ElementId))
                                      .OrderBy("Id")
                                      .List();
            if (!settings.empty()) {
              row.PlannedValueData = settings.back().PlannedValueData;
              row.UpperValueData = settings.back().UpperValueData;
              row.LowerValueData = settings.back().LowerValueData;
            }
            return row;
          });
      break;
    case MetricKindString:
      result = Upsert<TLiteUserFieldMetricDataString>(
          db, m, slot, "StringData", [&](auto& r) { r.StringData = value.Text; },
          [&] {
            auto row = NewRow<TLiteUserFieldMetricDataString>(slot);
            row.StringData = value.Text;
            return row;
          });
      break;
    // Only the yes/no kind reaches here, because of the check at the top.
    default:
      result = Upsert<TLiteUserFieldMetricDataBoolean>(
          db, m, slot, "BooleanData", [&](auto& r) { r.BooleanData = value.Boolean; },
          [&] {
            auto row = NewRow<TLiteUserFieldMetricDataBoolean>(slot);
            row.BooleanData = value.Boolean;
            return row;
          });
      break;
  }
  // Committing after the lock and the write keeps a concurrent save of the same slot from seeing
  // the slot still empty.
  tx.Commit();
  return result;
}

TMetricStoreResult StoreNewFileValue(const TSessionDatabase& db, const TSlotKey& slot, const std::string& fileName,
                                     const std::string& bytes) {
  db::Transaction tx(db.Connection());
  auto m = db.Manager();
  const TSlotSaveLock lock = LockSlot<TLiteUserFieldMetricDataFile>(db, slot);
  const auto metric = ReadMetric(m, slot.UserFieldId);
  // A metric whose UserFieldObject is -1 takes no file.
  if (!metric || metric->UserFieldObject == -1) return TMetricStoreResult::Refused;
  TSlotKey stored = slot;
  // Both the lookup and the insert use the metric's UserFieldObject, so the row is found under the
  // same key it is stored with.
  stored.UserFieldObject = metric->UserFieldObject;

  TMetricStoreResult result;
  auto rows = SlotRows<TLiteUserFieldMetricDataFile>(db, m, stored, kSlotMembers);
  if (rows.empty()) {
    auto row = NewRow<TLiteUserFieldMetricDataFile>(stored);
    row.FileName = fileName;
    row.FileData.Data = bytes;
    m.Save(row);
    result = TMetricStoreResult::Inserted;
  } else {
    for (auto& row : rows) {
      row.FileName = fileName;
      row.FileData.Data = bytes;
      // Only the name and bytes columns are written; the slot columns stay as stored.
      m.Update(row, {"FileName", "FileData"});
    }
    result = TMetricStoreResult::Updated;
  }
  tx.Commit();
  return result;
}

bool UpdateStoredFileValue(const TSessionDatabase& db, int rowId, datetime::TDateTime dateData,
                           const std::optional<TFileContent>& file) {
  db::Transaction tx(db.Connection());
  auto m = db.Manager();
  // The row is found by its Id alone, not through SlotRows, and no slot lock is taken here.
  auto rows = m.Find<TLiteUserFieldMetricDataFile>().Where(orm::Eq("Id", rowId)).Select(kSlotMembers).List();
  // A missing row returns false and Commit is never reached.
  if (rows.empty()) return false;
  auto& row = rows.front();
  // The given date is stored as is, without truncation to the second.
  row.DateData = dateData;
  std::vector<std::string> members = {"DateData"};
  if (file) {
    row.FileName = file->FileName;
    row.FileData.Data = file->Bytes;
    // With a file given, three columns are written instead of one.
    members.insert(members.end(), {"FileName", "FileData"});
  }
  m.Update(row, members);
  tx.Commit();
  return true;
}
