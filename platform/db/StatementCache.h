#pragma once
// Inside the database layer only: prepared statements kept on one session.
#include <cstddef>
#include <memory>
#include <string>

#include <soci/soci.h>

#include "platform/db/Exchange.h"

namespace db {

// A prepared statement with the values it is bound to; the statement goes first, while they still exist.
struct CachedStatement {
  std::unique_ptr<Exchange> x;
  std::unique_ptr<soci::statement> st;
  ~CachedStatement() { st.reset(); }
};

// Prepared statements of one session kept for the next call with the same SQL text and the same shapes of
// parameters and results, least recently used dropped first. It dies before its session (member order below);
// a connection is used by one thread at a time, so it needs no lock.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 64;
  StatementCache();
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement under `key`, now the most recent; nullptr when there is none.
  CachedStatement* Find(const std::string& key);
  CachedStatement& Add(const std::string& key, std::unique_ptr<CachedStatement> s);
  // Drops the statement under `key` (one that failed). With `defer`, it is only set aside until Release:
  // PostgreSQL cannot deallocate a statement inside a failed transaction.
  void Drop(const std::string& key, bool defer);
  void Release();  // frees what Drop set aside
  void Clear();
  std::size_t Size() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace db
