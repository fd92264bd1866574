/*
 * Reads the arguments in one pass: each must be --home or --node, given either as two words or
 * joined by '='. A later repeat of an option overwrites the earlier one. Any other word, a missing
 * value or a bad node number throws UsageError, and its text carries the usage line.
 */
#include "programs/ServiceArguments.h"

#include <string_view>

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw UsageError(what + "; " + kServiceUsage); }

// Decimal digits only, 0 to 255: no sign, no spaces, no other base.
int NodeNumber(std::string_view text) {
  // Three digits at most keep stoi within range: "0300" is refused here by its length, while "300"
  // passes and is refused by the check below.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
    Refuse("the node number \"" + std::string(text) + "\" is not a number from 0 to 255");
  const int n = std::stoi(std::string(text));
  if (n > 255) Refuse("the node number \"" + std::string(text) + "\" is not a number from 0 to 255");
  return n;
}

}  // namespace

ServiceArguments ParseServiceArguments(const std::vector<std::string>& args) {
  ServiceArguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The value of "--name VALUE" or "--name=VALUE"; nullopt when the argument is not this option.
    auto value = [&](std::string_view name) -> std::optional<std::string> {
      if (arg == name) {
        if (i + 1 >= args.size()) Refuse(std::string(name) + " needs a value");
        // Advancing i here makes the loop skip the value word, so it is never read as an argument
        // itself.
        return args[++i];
      }
      if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')
        return std::string(arg.substr(name.size() + 1));
      return std::nullopt;
    };
    if (auto home = value("--home")) {
      parsed.Home = *home;
    } else if (auto node = value("--node")) {
      parsed.Node = NodeNumber(*node);
    } else {
      Refuse("unknown argument \"" + std::string(arg) + "\"");
    }
  }
  return parsed;
}
