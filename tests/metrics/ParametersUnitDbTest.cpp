// The metric filling page on the PostgreSQL and MariaDB test servers.
#include "tests/metrics/MetricPageCases.h"

using metrics_test::MetricPage;
INSTANTIATE_TEST_SUITE_P(PostgreSQL, MetricPage, ::testing::Values(db::Provider::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(MariaDB, MetricPage, ::testing::Values(db::Provider::MySQL));
