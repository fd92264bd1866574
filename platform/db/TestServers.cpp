/*
 * Reads the test servers' addresses from environment variables. For a scratch place it opens a
 * connection and drops and makes again a schema (PostgreSQL) or database (MySQL) under the
 * caller's name, returning parameters that point at it.
 */
#include "platform/db/TestServers.h"

#include <cctype>
#include <cstdlib>

#include "platform/db/Connection.h"
#include <string>

namespace db {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::optional<ConnectionParams> FromEnv(const char* provider, const std::string& prefix) {
  const std::string address = Env(prefix.c_str());
  const size_t colon = address.find(':'), slash = address.find('/');
  // "db:5432/kr" gives Server "db", Port 5432 and Database "kr"; an empty value, a missing colon
  // or slash, or a slash before the colon gives nullopt.
  if (address.empty() || colon == std::string::npos || slash == std::string::npos || slash < colon) return std::nullopt;
  ConnectionParams p;
  p.ProviderName = provider;
  p.Server = address.substr(0, colon);
  // atoi yields 0 for a port that is not a number.
  p.Port = std::atoi(address.substr(colon + 1, slash - colon - 1).c_str());
  p.Database = address.substr(slash + 1);
  p.UserName = Env((prefix + "_USER").c_str());
  p.Password = Env((prefix + "_PASSWORD").c_str());
  return p;
}

}  // namespace

std::optional<ConnectionParams> TestServerParams(Provider p) {
  switch (p) {
    case Provider::PostgreSQL: return FromEnv("PostgreSQL", "KR_TEST_PG");
    case Provider::MySQL: return FromEnv("MySQL", "KR_TEST_MYSQL");
    default: return std::nullopt;
  }
}

std::optional<ConnectionParams> TestScratchDatabase(Provider p, const std::string& name) {
  auto params = TestServerParams(p);
  if (!params) return std::nullopt;
  // `name` is pasted straight into DROP and CREATE text, so only letters, digits and underscores
  // pass.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_') throw DbError("a scratch database name must be a plain identifier: " + name);
  Connection c = Connection::Open(*params);
  if (p == Provider::PostgreSQL) {
    c.Execute("DROP SCHEMA IF EXISTS " + name + " CASCADE");
    c.Execute("CREATE SCHEMA " + name);
    params->Options["Schema"] = name;
  } else {
    c.Execute("DROP DATABASE IF EXISTS " + name);
    c.Execute("CREATE DATABASE " + name + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    params->Database = name;
  }
  return params;
}

bool TestServersRequired() { return Env("KR_REQUIRE_SERVERS") == "1"; }

}  // namespace db
