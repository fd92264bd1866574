// The fixture cases of the read services on the PostgreSQL test server.
#include "tests/core/access/AccessCases.h"
#include "tests/core/lookups/LookupCases.h"
#include "tests/core/metrics/MetricValueCases.h"

INSTANTIATE_TEST_SUITE_P(Db, ServicesLookups, ::testing::Values(db::Provider::PostgreSQL), ProviderTestName);
INSTANTIATE_TEST_SUITE_P(Db, ServicesAccess, ::testing::Values(db::Provider::PostgreSQL), ProviderTestName);
INSTANTIATE_TEST_SUITE_P(Db, ServicesMetricValues, ::testing::Values(db::Provider::PostgreSQL), ProviderTestName);
