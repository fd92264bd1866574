#pragma once
// Shares physical connections among connections with equal parameters. A connection taken from the pool holds a
// physical one only while it runs statements: Release() (or Close) gives it back, and the next statement takes
// one again, checked for life first. The pool opens at most `maxSize` physical connections; a caller that finds
// all of them in use waits up to `wait` for one to come back, then gets a DbError. A physical connection whose
// server went away is dropped, never handed out again. Safe to use from many threads.
#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/db/Connection.h"

namespace db {

class ConnectionPool {
 public:
  static constexpr std::size_t kDefaultSize = 16;
  static constexpr std::chrono::milliseconds kDefaultWait{15000};

  explicit ConnectionPool(std::size_t maxSize = kDefaultSize, std::chrono::milliseconds wait = kDefaultWait);
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // An open connection with these parameters, holding a physical connection (an idle one or a new one) until it
  // is released. When all `maxSize` are in use it holds none yet: its first statement waits for one as above.
  // Throws DbError when the physical connection cannot be opened.
  Connection Acquire(const ConnectionParams& params);
  // The longest a statement waits for a free physical connection from now on (tests shorten it).
  void SetWait(std::chrono::milliseconds wait);
  std::size_t IdleCount() const;
  // Physical connections handed out now.
  std::size_t InUseCount() const;
  // Closes the idle physical connections.
  void Clear();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace db
