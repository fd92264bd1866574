#pragma once
// One INI file, read and written with the Windows private-profile rules:
// - section and key names match without regard to case; the first matching section and key win;
// - values are trimmed of blanks, then one pair of matching surrounding quotes ('...' or "...") is dropped;
// - lines starting with ";" are comments, lines without "=" are ignored by readers;
// - a write changes only its own key: every other line, known or unknown, comments included, stays as it is;
//   a new key goes after the last key of its section, a new section to the end of the file;
// - a missing file reads as empty (every reader gets its default) and is created by the first write.
// The file is read when the object is made and after each of its writes. Writes re-read the file under a lock of
// its folder, apply the change and replace the file atomically, so a crash never leaves it half-written and
// another writer's keys are not lost. Files are read BOM-aware (UTF-8, UTF-16, else Windows-1251 for bytes that
// are not UTF-8) and written in UTF-8, keeping a UTF-8 mark the file had.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/AtomicFile.h"
#include "platform/ini/TextEncoding.h"

namespace ini {

class IniFile {
 public:
  // Reads the file now. A file that exists but cannot be read reads as empty; writing to it then throws. A file
  // that the first write creates gets `newFileMode` less the umask; an existing one keeps its mode. `kind` says
  // whether a link there is followed (see ReplaceFileAtomically).
  explicit IniFile(std::filesystem::path file, unsigned newFileMode = 0666, FileKind kind = FileKind::Settings);

  const std::filesystem::path& Path() const { return file_; }
  bool Exists() const { return exists_; }
  // Why the file could not be read, when it exists and could not be.
  const std::optional<std::string>& ReadError() const { return readError_; }

  // The value as stored (trimmed, one pair of quotes dropped); nullopt when the section or key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal digits with an optional sign, within the int range; anything else (missing, "", "abc", "12x") gives
  // `def`.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // Read as an integer: 0 is false, any other number true; not a number gives `def`.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSections() const;                      // in file order, first spelling
  std::vector<std::string> ReadSection(std::string_view section) const;  // the section's key names in order

  // Each write replaces the file atomically; throws IniError naming the file. A key or value with a line break
  // (or a key with "=", a section with "]") is refused, since it would add lines of its own.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  // Runs `edit`, whose writes go to the file in one atomic replacement when it returns. When it throws, nothing
  // is written and the object shows the file as it is.
  void Update(const std::function<void(IniFile&)>& edit);

  // Reads the file again (to see another writer's changes).
  void Reload();

 private:
  struct Op {
    enum Kind { Write, Delete, Erase } kind;
    std::string section, key, value;
  };
  void Load();
  void Apply(const Op& op);
  void Commit(std::vector<Op> ops);

  std::filesystem::path file_;
  unsigned newFileMode_ = 0666;
  FileKind kind_ = FileKind::Settings;
  bool exists_ = false;
  std::optional<std::string> readError_;
  TextEncoding encoding_ = TextEncoding::Utf8;
  std::string eol_ = "\n";
  std::vector<std::string> lines_;
  bool batching_ = false;
  std::vector<Op> pending_;
};

// Section and key names compare this way (ASCII letters without regard to case, other bytes as they are).
bool NamesEqual(std::string_view a, std::string_view b);

}  // namespace ini
