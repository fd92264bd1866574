#pragma once
#include <cstddef>
#include <string>

namespace web {

// `bytes` random bytes from the system's secure generator, as lower-case hex.
std::string RandomHex(std::size_t bytes);

}  // namespace web
