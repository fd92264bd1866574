#pragma once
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

}  // namespace db
