#pragma once
// What the session's read services go through: the session's own connection and the dialect name that
// every object manager of the session gets. Each operation makes a fresh manager from it and keeps nothing.
#include <string>
#include <utility>

#include "core/settings/DatabaseKinds.h"
#include "platform/db/Connection.h"
#include "platform/orm/ObjectManager.h"

class TSessionDatabase {
 public:
  TSessionDatabase(db::Connection& connection, std::string dialect)
      : connection_(&connection), dialect_(std::move(dialect)) {}

  db::Connection& Connection() const { return *connection_; }
  const std::string& Dialect() const { return dialect_; }
  bool IsOpen() const { return connection_->IsOpen(); }
  bool ComparesDateTimesInSql() const { return ::ComparesDateTimesInSql(dialect_); }

  orm::TObjectManager Manager() const { return orm::TObjectManager(*connection_, dialect_); }

 private:
  db::Connection* connection_;
  std::string dialect_;
};
