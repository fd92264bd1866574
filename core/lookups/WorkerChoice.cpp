/*
 * Three read-only queries for the worker choice dialog. Each opens its own object manager over the
 * given database and selects only the columns the dialog uses.
 */
#include "core/lookups/WorkerChoice.h"

#include "core/reports/ReportObjectCodes.h"

std::vector<TLiteOrgTree> ReadSubdivisions(const TSessionDatabase& db) {
  orm::TObjectManager om = db.Manager();
  return om.Find<TLiteOrgTree>()
      .Where(orm::Eq("ElementType", Code(TOrgElementType::Subdivision)))
      .Select({"ElementName"})
      .OrderBy("ElementName")
      .OrderBy("Id")
      .List();
}

std::vector<TLiteWorker> ReadWorkersByName(const TSessionDatabase& db) {
  orm::TObjectManager om = db.Manager();
  return om.Find<TLiteWorker>().Select({"WorkerName", "WorkerUserId"}).OrderBy("WorkerName").OrderBy("Id").List();
}

std::optional<int> LinkedUserOf(const TSessionDatabase& db, int workerId) {
  orm::TObjectManager om = db.Manager();
  const auto found = om.Find<TLiteWorker>().Where(orm::Eq("Id", workerId)).Select({"WorkerUserId"}).List();
  if (found.empty()) return std::nullopt;
  // An unlinked worker returns -1 as a value, which stays distinct from nullopt for a missing
  // worker.
  return found.front().WorkerUserId;
}
