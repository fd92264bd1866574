#pragma once
// Inside the database layer only: the state of an open connection and of a pool.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <soci/soci.h>

#include "platform/db/ConnectString.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"

namespace db {

namespace detail {

inline std::string Replace(std::string text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
  return text;
}

inline std::string ErrorText(const std::exception& e) {
  // The backend's own message, without SOCI's context (which repeats bound values).
  if (auto* se = dynamic_cast<const soci::soci_error*>(&e)) return se->get_error_message();
  return e.what();
}


}  // namespace detail

using detail::ErrorText;
using detail::Replace;

struct Connection::Impl {
  std::unique_ptr<soci::session> session;
  ConnectTarget target;
  std::string password;
  bool inTransaction = false;
  std::weak_ptr<ConnectionPool::State> pool;
  std::string poolKey;

  std::string Scrub(std::string text) const {
    text = Replace(std::move(text), target.ConnectString, "<connection string>");
    if (password.size() >= 4) text = Replace(std::move(text), password, "***");
    return text;
  }

  [[noreturn]] void Fail(std::string_view sql, const std::exception& e) const {
    std::string msg = target.Description + ": " + Scrub(ErrorText(e));
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (!sql.empty()) msg += " (statement: " + std::string(sql) + ")";
    throw DbError(msg);
  }

  // Firebird keeps a transaction open all the time; outside an explicit one each statement is committed, so
  // writes become visible and the next read sees what others committed.
  void EndStatement() {
    if (!inTransaction && target.Kind == Provider::InterBase) session->commit();
  }
  void AbortStatement() noexcept {
    if (!inTransaction && target.Kind == Provider::InterBase) {
      try {
        session->rollback();
      } catch (...) {
        // The statement's own error is the one to report.
      }
    }
  }
};


struct ConnectionPool::State {
  std::mutex lock;
  std::size_t maxIdle = 8;
  std::multimap<std::string, std::unique_ptr<soci::session>> idle;

  void GiveBack(const std::string& key, std::unique_ptr<soci::session> s) {
    std::unique_lock guard(lock);
    if (idle.count(key) < maxIdle) {
      idle.emplace(key, std::move(s));
      return;
    }
    guard.unlock();
    s.reset();
  }
};

// Opens a SOCI session and runs the statements that follow opening; DbError without the password.
std::unique_ptr<soci::session> OpenSession(const ConnectTarget& t, const std::string& password);

}  // namespace db
