#pragma once
// The database servers that scripts/servers/*-up started for the tests, from the environment they print:
//   KR_TEST_PG=host:port/database, KR_TEST_PG_USER, KR_TEST_PG_PASSWORD (PostgreSQL)
//   KR_TEST_MYSQL=host:port/database, KR_TEST_MYSQL_USER, KR_TEST_MYSQL_PASSWORD (MariaDB, the MySQL kind)
#include <optional>
#include <string>

#include "platform/db/ConnectionParams.h"
#include "platform/db/Provider.h"

namespace db {

// Parameters for the provider's test server; nullopt when none was started (SQLite: never a server).
std::optional<ConnectionParams> TestServerParams(Provider p);
// KR_REQUIRE_SERVERS=1: a test whose server is missing fails instead of skipping.
bool TestServersRequired();

// A place of the test's own on the provider's test server, empty at the start, so that test programs running
// at the same time never meet: PostgreSQL a schema `name` (dropped and made again; the connection's search
// path points at it), MySQL a database `name`. `name` is a plain identifier. nullopt without a server.
std::optional<ConnectionParams> TestScratchDatabase(Provider p, const std::string& name);

}  // namespace db
