/*
 * Writes bytes as a file's whole content, truncating what was there, and on any failure removes
 * the partial file before throwing OsError.
 */
#include "platform/os/WholeFile.h"

#include <fstream>
#include <string>
#include <system_error>

#include "platform/os/OsError.h"

namespace os {

void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string_view what) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check makes a failed final flush count as a failure too; errors of the
  // removal itself are ignored.
  out.close();
  if (!out) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    throw OsError("cannot write the " + std::string(what) + " \"" + file.string() + "\"");
  }
}

}  // namespace os
