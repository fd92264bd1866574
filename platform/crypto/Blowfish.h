#pragma once

#include <string>
#include <string_view>

namespace crypto {

// Blowfish (64-bit block, 16 rounds) with a key of 1 to 72 bytes; blocks are two big-endian 32-bit halves,
// as in the published test vectors. Key schedules are wiped after each call.

// One block: `block` must be 8 bytes. Throws CryptoError on a bad key or block size.
std::string BlowfishEncryptBlock(std::string_view key, std::string_view block);

// 8-bit cipher feedback: one block encryption per byte, the register starting as the encryption of the
// all-zero block. As many output bytes as input bytes.
std::string BlowfishCfb8Encrypt(std::string_view key, std::string_view plain);
std::string BlowfishCfb8Decrypt(std::string_view key, std::string_view cipher);

}  // namespace crypto
