#pragma once

#include <string>
#include <string_view>

namespace crypto {

// Raw digests (20 and 32 bytes), not hex.
std::string Sha1(std::string_view bytes);
std::string Sha256(std::string_view bytes);

// Compares two digests or tokens in time that does not depend on where they differ. Values of different length
// are unequal (the length of a digest is no secret).
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace crypto
