// The metric filling page on the PostgreSQL test server.
#include "tests/metrics/MetricPageCases.h"

using metrics_test::MetricPage;
INSTANTIATE_TEST_SUITE_P(PostgreSQL, MetricPage, ::testing::Values(db::Provider::PostgreSQL));
