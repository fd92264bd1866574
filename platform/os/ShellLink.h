#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Windows shell links (".lnk"), in the published binary format, written and read without the Windows shell.
namespace os {

// What the link records of its target when it was made.
struct ShellLinkFindData {
  uint32_t FileAttributes = 0;
  uint64_t CreationTime = 0;    // FILETIME: 100 ns units since 1601-01-01 UTC
  uint64_t LastAccessTime = 0;
  uint64_t LastWriteTime = 0;
  uint32_t FileSize = 0;
  std::string FileName;         // the file-name part of the target path
  bool operator==(const ShellLinkFindData&) const = default;
};

// The fields a shell link holds, as UTF-8. Every text is at most 260 UTF-16 units, as the Windows buffers hold.
struct ShellLinkRecord {
  std::string TargetPath;       // the UNC form where the link holds one
  std::string Arguments;
  std::string WorkingDirectory;
  std::string Description;
  std::string IconLocation;
  int32_t IconIndex = 0;
  uint16_t HotKey = 0;
  int32_t ShowCommand = 0;
  ShellLinkFindData FindData;
  bool operator==(const ShellLinkRecord&) const = default;
};

// Longest text a record field holds, in UTF-16 units.
inline constexpr size_t kShellLinkTextLimit = 260;

// Reads the link file. Never throws: a file that is missing, damaged, too large or not a shell link gives an empty
// record. The target is the link's network path where it holds one, else its local path, else the path its ID list
// spells (My Computer, a drive, folders and files), else its environment-variable target as it stands
// ("%windir%\..."); a link to a shell folder without a path has none. A target longer than the limit is no target
// either (a cut path would name another file); other texts are cut at the limit.
ShellLinkRecord ReadShellLink(const std::filesystem::path& linkFile) noexcept;
ShellLinkRecord ParseShellLink(std::string_view bytes) noexcept;

// The bytes of a link to `targetPath` with the given working directory and arguments; every other property at the
// Windows shell's default. A "\\server\share\..." target is stored as a network link, anything else as a local one.
// Throws OsError for a text over the limit or with a NUL character.
std::string BuildShellLink(std::string_view targetPath, std::string_view workingDirectory,
                           std::string_view arguments = {});

// Writes BuildShellLink's bytes to `linkFile` (replacing it). Throws OsError naming the file when it cannot.
void WriteShellLink(const std::filesystem::path& linkFile, std::string_view targetPath,
                    std::string_view workingDirectory, std::string_view arguments = {});

// The folder part of a Windows path: everything up to and including its last "\" or ":"; "" when it has neither.
std::string LinkFolderPart(std::string_view path);

}  // namespace os
