#pragma once
// Bytes as the text that stands for them on backends whose blobs are not soci::blob, and back.
#include <string>

#include "platform/db/Provider.h"

namespace db {

// Bytes as the text bound for a binary parameter.
std::string BinaryText(Provider kind, const std::string& bytes);
// The bytes of a binary column read as text.
std::string BytesOfBinaryText(Provider kind, const std::string& text);

}  // namespace db
