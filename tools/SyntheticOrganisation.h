#pragma once
// A large organisation for benchmarks: the schema of the demo databases filled at a given scale, the same
// rows for the same seed and scale.
#include <cstdint>

#include "platform/datetime/DateTime.h"

namespace orm {
class TObjectManager;
}

namespace tools {

struct SyntheticScale {
  int Workers = 10000;
  int Functions = 50000;  // function blocks over all processes
  int Documents = 20000;
  int Users = -1;         // -1: one user for every five workers
  int PhotoPercent = 2;   // share of workers with a photo and its thumbnails
  std::uint64_t Seed = 1;
  datetime::TDateTime Today = 0;  // values and messages are dated up to this day; 0: 1 December 2026
};

struct SyntheticSummary {
  long long Rows = 0;  // rows written over all tables
};

// Fills an empty organisation database whose schema exists.
SyntheticSummary FillSyntheticOrganisation(orm::TObjectManager& manager, const SyntheticScale& scale);

}  // namespace tools
