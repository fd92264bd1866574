#pragma once
// Bytes as hex text: digests and random tokens are written this way.
#include <string>
#include <string_view>

namespace crypto {

// Two lowercase hex digits per byte, high nibble first.
std::string HexOf(std::string_view bytes);
// The bytes of hex digits (either case), read up to the first pair that is not hex; an odd last digit is dropped.
std::string BytesOfHex(std::string_view hex);

}  // namespace crypto
