#pragma once
// Bytes as hex text: digests and random tokens are written this way.
#include <string>
#include <string_view>

namespace crypto {

// Two lowercase hex digits per byte, high nibble first.
std::string HexOf(std::string_view bytes);

}  // namespace crypto
