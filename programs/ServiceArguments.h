#pragma once
// kr_service's command line: [--home DIR] [--node N].

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct ServiceArguments {
  std::optional<std::filesystem::path> Home;  // the start folder; empty: the program's own folder
  int Node = 0;                                // this process's node among several servers on one database
};

// A command line that cannot be used; what() names the argument and carries the usage line.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kServiceUsage = "usage: kr_service [--home DIR] [--node N], N from 0 to 255";

// The arguments after the program's name. Throws UsageError.
ServiceArguments ParseServiceArguments(const std::vector<std::string>& args);
