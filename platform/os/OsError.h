#pragma once

#include <stdexcept>
#include <string>

namespace os {

// An operating-system call failed: a program that cannot be started, a file that cannot be written. The message
// names the program or the file and the system's reason.
class OsError : public std::runtime_error {
 public:
  explicit OsError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace os
