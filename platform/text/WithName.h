#pragma once
// A message with a name in it: the first "%s" of the text becomes the name; a text without one stays as it is.
#include <string>
#include <string_view>

namespace text {

inline std::string WithName(std::string message, std::string_view name) {
  const auto at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, name);
  return message;
}

}  // namespace text
