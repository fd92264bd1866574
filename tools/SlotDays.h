#pragma once
// How many slots a trigger has on a day, for dating the sample values of the generated databases.
#include "core/MetricEntities.h"

namespace tools {

// The schedule rule of the metric triggers (daily, every N days, weekly, monthly) for the whole day `day`.
int SlotsOnDay(const TLiteUserFieldMetricTrigger& t, datetime::TDateTime day);

}  // namespace tools
