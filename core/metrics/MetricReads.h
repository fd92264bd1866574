#pragma once
// What the metric filling page and its value dialogs read besides the stored values of slots: the user's
// triggers, a trigger or metric by Id, the names and kinds of metrics, a metric's unit and the stored file rows.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/entities/MetricEntities.h"
#include "core/session/SessionDatabase.h"

// The user's triggers in Id order.
std::vector<TLiteUserFieldMetricTrigger> ReadUserTriggers(const TSessionDatabase& db, int userId);
std::optional<TLiteUserFieldMetricTrigger> FindTrigger(const TSessionDatabase& db, int triggerId);
std::optional<TLiteUserFields> FindMetric(const TSessionDatabase& db, int userFieldId);
// The metrics of those Ids, keyed by Id (UserFieldName and UserFieldType only); an Id without a row is left out.
std::unordered_map<int, TLiteUserFields> ReadMetricNames(const TSessionDatabase& db, const std::vector<int>& ids);
// The unit of the last metric settings row (by Id) of the metric and element that has one; "" when none has.
std::string MetricUnitNameOf(const TSessionDatabase& db, int userFieldId, int elementId);
// A stored file value row with DateData and FileName only (no bytes).
std::optional<TLiteUserFieldMetricDataFile> FindFileValueHeader(const TSessionDatabase& db, int rowId);
// A stored file value row with its bytes.
std::optional<TLiteUserFieldMetricDataFile> FindFileValue(const TSessionDatabase& db, int rowId);
