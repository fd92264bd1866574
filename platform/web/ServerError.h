#pragma once
#include <stdexcept>
#include <string>

namespace web {

// The listener could not start; the text names the setting that is at fault ("[SSL] KeyFile: ...").
class ServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace web
