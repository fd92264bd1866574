#pragma once

#include <filesystem>
#include <string_view>

namespace os {

// Writes `bytes` as the whole content of `file`. On failure the partial file is removed and OsError names
// `what` and the file: "cannot write the shell link "...lnk"".
void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string_view what);

}  // namespace os
