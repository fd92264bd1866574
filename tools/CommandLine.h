#pragma once
// The small option parser of the tools: "--name value" pairs and "--flag" switches.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/datetime/DateTime.h"

namespace tools {

class CommandLine {
 public:
  // Throws std::invalid_argument for a word that is not an option or an option without its value.
  CommandLine(int argc, char** argv, std::initializer_list<std::string> withValue,
              std::initializer_list<std::string> switches);
  std::optional<std::string> Value(const std::string& name) const;
  bool Has(const std::string& name) const { return values_.count(name) > 0; }
  // A whole number of at least `minimum`; throws std::invalid_argument naming the option otherwise.
  long long Number(const std::string& name, long long def, long long minimum) const;
  // "YYYY-MM-DD"; absent: the local date of this machine.
  datetime::TDateTime Date(const std::string& name) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace tools
