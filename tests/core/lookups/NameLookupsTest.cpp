/*
 * Runs the shared name lookup cases against an SQLite database.
 */
#include "tests/core/lookups/LookupCases.h"

INSTANTIATE_TEST_SUITE_P(Db, ServicesLookups, ::testing::Values(db::Provider::SQLite), ProviderTestName);
