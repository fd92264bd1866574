/*
 * Reads the user references for the reports menu, ordered by ElementOrder, with Id breaking ties.
 */
#include "core/reports/UserReferences.h"

std::vector<TLiteUserReferences> ReadUserReferencesForMenu(const TSessionDatabase& db) {
  auto m = db.Manager();
  // The second OrderBy on Id gives references with equal ElementOrder a fixed order.
  return m.Find<TLiteUserReferences>()
      .Select({"ReferenceName", "IconType", "ElementOrder"})
      .OrderBy("ElementOrder")
      .OrderBy("Id")
      .List();
}
