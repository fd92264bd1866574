#pragma once
// A file's whole content.
#include <filesystem>
#include <optional>
#include <string>

namespace text {

// The file's bytes; nullopt when it does not exist. Throws std::system_error (the errno) when it exists but
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace text
