#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

namespace db {

// Any failure of the database layer: opening a connection, a statement, a value that cannot be converted.
// The text names what failed (provider, database, statement) and carries the backend's message; it never
// holds a password.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every connection of the pool stayed in use for the whole wait; the counts let a caller say so in its own words.
class PoolBusyError : public DbError {
 public:
  PoolBusyError(const std::string& what, std::size_t connections, long long waitSeconds)
      : DbError(what), Connections(connections), WaitSeconds(waitSeconds) {}
  std::size_t Connections;
  long long WaitSeconds;
};

}  // namespace db
