/*
 * Read-only queries for the filling page. Each function opens its own object manager on the
 * session database and runs one query on one entity table, returning rows, an optional row, a map
 * or a string.
 */
#include "core/metrics/MetricReads.h"

std::vector<TLiteUserFieldMetricTrigger> ReadUserTriggers(const TSessionDatabase& db, int userId) {
  orm::TObjectManager om = db.Manager();
  // Only this user's rows are read, ordered by Id.
  return om.Find<TLiteUserFieldMetricTrigger>().Where(orm::Eq("UserId", userId)).OrderBy("Id").List();
}

std::optional<TLiteUserFieldMetricTrigger> FindTrigger(const TSessionDatabase& db, int triggerId) {
  orm::TObjectManager om = db.Manager();
  // A lookup by key; the optional is empty when no trigger has that Id.
  return om.Find<TLiteUserFieldMetricTrigger>(triggerId);
}

std::optional<TLiteUserFields> FindMetric(const TSessionDatabase& db, int userFieldId) {
  orm::TObjectManager om = db.Manager();
  return om.Find<TLiteUserFields>(userFieldId);
}

std::unordered_map<int, TLiteUserFields> ReadMetricNames(const TSessionDatabase& db, const std::vector<int>& ids) {
  std::unordered_map<int, TLiteUserFields> metrics;
  orm::TObjectManager om = db.Manager();
  // Only the name and kind columns are selected, so other members of these rows are not read from
  // the database.
  for (auto& f : om.Find<TLiteUserFields>().Where(orm::In("Id", ids)).Select({"UserFieldName", "UserFieldType"}).List())
    metrics.emplace(f.Id, std::move(f));
  return metrics;
}

std::string MetricUnitNameOf(const TSessionDatabase& db, int userFieldId, int elementId) {
  orm::TObjectManager om = db.Manager();
  // Rows whose unit is NULL are filtered out in the query, so a later settings row without a unit
  // does not hide an earlier one that has one.
  const auto rows = om.Find<TLiteUserFieldMetric>()
                        .Where(orm::Eq("UserFieldId", userFieldId) && orm::Eq("ElementId", elementId) &&
                               orm::IsNotNull("MetricUnitName"))
                        .Select({"MetricUnitName"})
                        .OrderBy("Id")
                        .List();
  // Rows are in Id order, so back() is the highest Id: rows 3 "kg" and 7 "g" give "g".
  return rows.empty() ? std::string() : rows.back().MetricUnitName.value_or(std::string());
}

std::optional<TLiteUserFieldMetricDataFile> FindFileValueHeader(const TSessionDatabase& db, int rowId) {
  orm::TObjectManager om = db.Manager();
  // Selecting only the date and name keeps the file bytes from being fetched; the row is matched
  // by its Id.
  auto rows = om.Find<TLiteUserFieldMetricDataFile>().Where(orm::Eq("Id", rowId)).Select({"DateData", "FileName"}).List();
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::optional<TLiteUserFieldMetricDataFile> FindFileValue(const TSessionDatabase& db, int rowId) {
  orm::TObjectManager om = db.Manager();
  // The full row, bytes included.
  return om.Find<TLiteUserFieldMetricDataFile>(rowId);
}
