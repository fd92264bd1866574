// The metric filling page on SQLite.
#include "tests/metrics/MetricPageCases.h"

using metrics_test::MetricPage;
INSTANTIATE_TEST_SUITE_P(SQLite, MetricPage, ::testing::Values(db::Provider::SQLite));
