#pragma once
// Tests on the PostgreSQL and MariaDB test servers: a scratch database of the test's own name with
// the organisation schema, skipped where that server is not running (failed where the servers are required).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/TestServers.h"
#include "platform/orm/ObjectManager.h"
#include "tools/OrganisationDatabase.h"

namespace org_test {

class ServerOrgTest : public testing::TestWithParam<db::Provider> {
 protected:
  explicit ServerOrgTest(std::string database) : database_(std::move(database)) {}

  // A subclass's SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
  void SetUp() override {
    auto params = db::TestScratchDatabase(GetParam(), database_);
    if (!params) {
      if (db::TestServersRequired()) FAIL() << "the " << db::ProviderName(GetParam()) << " test server is not running";
      GTEST_SKIP() << "no " << db::ProviderName(GetParam()) << " test server";
    }
    c_ = db::Connection::Open(*params);
    dialect_ = db::ProviderName(GetParam());
    auto m = Manager();
    tools::CreateOrganisationSchema(m);
  }
  orm::TObjectManager Manager() { return orm::TObjectManager(c_, dialect_); }
  template <class E>
  int Put(E e) {
    auto m = Manager();
    m.Save(e);
    return e.Id;
  }

  db::Connection c_;
  std::string dialect_;

 private:
  std::string database_;
};

// The server's name in the tests' names.
inline std::string ServerTestName(const testing::TestParamInfo<db::Provider>& info) {
  return info.param == db::Provider::PostgreSQL ? "PostgreSQL" : "MariaDB";
}

}  // namespace org_test
