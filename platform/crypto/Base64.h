#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Strict: length a multiple of four, only the alphabet, padding only at the end, unused bits zero.
// Anything else gives nullopt.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace crypto
