#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace crypto {

// Secrets kept in settings files (passwords, pass phrases) are stored as "ENC1:" + Base64(nonce | cipher | tag),
// AES-256-GCM under a 32-byte key in `keyFile`, a file of this machine.

inline constexpr std::string_view ProtectedValueMarker = "ENC1:";

// True when `stored` carries the marker.
bool IsProtectedValue(std::string_view stored);

// Encrypts `plain` with a fresh random nonce. Creates `keyFile` (mode 0600, 32 random bytes) when it does not
// exist; two processes or threads doing so at once end up with the same key. Throws CryptoError naming the key
// file when it cannot be read, created or holds no valid key.
std::string ProtectValue(std::string_view plain, const std::filesystem::path& keyFile);

// A value without the marker is the clear value and comes back as it stands. A marked value that is not
// well-formed or does not decrypt under the key (tampered, another machine's key, missing key file) throws
// CryptoError; it is never handed back as a password.
std::string UnprotectValue(std::string_view stored, const std::filesystem::path& keyFile);

}  // namespace crypto
