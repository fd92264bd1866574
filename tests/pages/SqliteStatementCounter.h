#pragma once
// Counts the statements an SQLite connection runs, re-runs of kept prepared statements included (SOCI's
// logger sees only the preparations). SQLite's trace hook is taken from the library the SOCI backend has
// already loaded, so nothing links SQLite itself.
#include <dlfcn.h>

#include <memory>
#include <stdexcept>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/Connection.h"

class SqliteStatementCounter {
 public:
  explicit SqliteStatementCounter(db::Connection& c) {
    if (c.Session().get_backend_name() != "sqlite3") throw std::logic_error("not an SQLite connection");
    auto* backend = static_cast<soci::sqlite3_session_backend*>(c.Session().get_backend());
    conn_ = backend->conn_;
    void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (lib) trace_ = reinterpret_cast<TraceFn>(dlsym(lib, "sqlite3_trace_v2"));
    if (!trace_) throw std::runtime_error("sqlite3_trace_v2 not found");
    trace_(conn_, SQLITE_TRACE_STMT, &SqliteStatementCounter::OnTrace, count_.get());
  }
  ~SqliteStatementCounter() { trace_(conn_, 0, nullptr, nullptr); }
  SqliteStatementCounter(const SqliteStatementCounter&) = delete;
  SqliteStatementCounter& operator=(const SqliteStatementCounter&) = delete;
  long long Count() const { return *count_; }

 private:
  using TraceFn = int (*)(sqlite_api::sqlite3*, unsigned, int (*)(unsigned, void*, void*, void*), void*);
  static int OnTrace(unsigned, void* counter, void*, void* sql) {
    // Statements a trigger or the engine runs inside another carry "--" comments; count the caller's only.
    const char* text = static_cast<const char*>(sql);
    if (!(text && text[0] == '-' && text[1] == '-')) ++*static_cast<long long*>(counter);
    return 0;
  }
  sqlite_api::sqlite3* conn_ = nullptr;
  TraceFn trace_ = nullptr;
  std::unique_ptr<long long> count_ = std::make_unique<long long>(0);
};
