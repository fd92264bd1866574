#pragma once
// Files that the record pages and the file value dialog write into the session's scratch folder out of database
// rows: an old file of the same name goes first, then the row's bytes are written.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes `bytes` as `name` in the current session's scratch folder (created when missing), after deleting an old
// file of that name (a failure is ignored). The file written; nullopt, writing nothing, when the old file is
// still there. Throws std::runtime_error naming the file when it cannot be written.
std::optional<std::filesystem::path> ReplaceScratchFile(const std::string& name, std::string_view bytes);

// Opens a stored file (a row's FileName and FileData) in the browser by OpenStoredFile's rules. The stored name
// is cut to its last component (os::StoredFileName); one with nothing usable left opens nothing. The scratch
// copy is that name, or with `rowName` the row's own name with the stored name's extension, so that two rows
// of the same name opened together keep their own bytes; the browser is offered the stored name either way.
void OpenStoredFileRow(std::string_view storedName, std::string_view bytes, const std::string& rowName = {});

// Files removed when the owner goes out of scope, whatever happens in between (a failure to remove one is ignored).
class ScratchFiles {
 public:
  ScratchFiles() = default;
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;
  ~ScratchFiles();
  void Add(std::filesystem::path file) { files_.push_back(std::move(file)); }

 private:
  std::vector<std::filesystem::path> files_;
};
