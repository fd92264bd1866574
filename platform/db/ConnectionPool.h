#pragma once
// Reuses open connections: a connection taken from the pool goes back when it is closed or destroyed, and the
// next Acquire with equal parameters gets it again after a liveness check. Safe to use from many threads.
#include <cstddef>
#include <memory>

#include "platform/db/Connection.h"

namespace db {

class ConnectionPool {
 public:
  explicit ConnectionPool(std::size_t maxIdlePerTarget = 8);
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // An idle connection with these parameters, or a new one. Throws DbError.
  Connection Acquire(const ConnectionParams& params);
  std::size_t IdleCount() const;
  void Clear();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace db
