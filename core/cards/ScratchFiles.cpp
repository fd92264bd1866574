/*
 * Writes a database row's bytes into the session's scratch folder under a chosen name and opens
 * them through OpenStoredFile. ScratchFiles removes its listed files when the owner is destroyed.
 */
#include "core/cards/ScratchFiles.h"

#include <stdexcept>
#include <system_error>

#include "core/cards/StoredFiles.h"
#include "core/session/MainModule.h"
#include "platform/os/StoredFilePaths.h"
#include "platform/text/OwnFile.h"

namespace fs = std::filesystem;

ScratchFiles::~ScratchFiles() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  for (const auto& f : files_) fs::remove(f, ec);
}

std::optional<fs::path> ReplaceScratchFile(const std::string& name, std::string_view bytes) {
  const fs::path file = CurrentMainModule().EnsureSessionTempPath() / name;
  std::error_code ec;
  fs::remove(file, ec);
  // symlink_status does not follow links, so a leftover link counts as still there.
  if (fs::exists(fs::symlink_status(file, ec))) return std::nullopt;
  try {
    text::WriteOwnFile(file, bytes);
  } catch (const text::OwnFileError&) {
    throw std::runtime_error("cannot write the file " + name + " into the session's folder");
  }
  return file;
}

void OpenStoredFileRow(std::string_view storedName, std::string_view bytes, const std::string& rowName) {
  const auto name = os::StoredFileName(storedName);
  if (!name) return;
  // Stored "plan.pdf" with row "Q1" gives "Q1.pdf"; with no row name it stays "plan.pdf".
  const std::string scratch = rowName.empty() ? *name : rowName + fs::path(*name).extension().string();
  if (const auto file = ReplaceScratchFile(scratch, bytes)) OpenStoredFile(file->string(), *name);
}
