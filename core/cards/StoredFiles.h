#pragma once
// How a file written out of a database row is opened in the browser, by its extension: an Internet shortcut
// (".url") opens its address in a new window, a shell link (".lnk") sends the file it points to, anything else is
// sent as a download. Used by the file value dialog, the function card and the document card.
//
// Safety: only files of the session's own folder are opened; a ".url" address opens only for http, https, ftp
// and mailto; a ".lnk" target (a Windows path) is mapped to a local folder through Server.ini [LinkPaths] and
// must stay inside it and be a regular file, else the link counts as pointing nowhere.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/ShellLink.h"
#include "platform/os/StoredFilePaths.h"

// What the Windows shell fills for a shell link. The caller fills LinkFile with the full path of the link.
struct TShellLinkRecord {
  std::string LinkFile;
  std::string TargetPath;  // the network (UNC) form where the link holds one
  std::string Arguments;
  std::string WorkingDirectory;
  std::string Description;
  std::string IconLocation;
  std::int32_t IconIndex = 0;
  std::uint16_t HotKey = 0;
  std::int32_t ShowCommand = 0;
  os::ShellLinkFindData TargetFindData;
};

// Fills every field but LinkFile from the link. Never throws: a missing, damaged or foreign file leaves the
// fields empty.
void ReadShellLink(TShellLinkRecord& record) noexcept;

// What opening one stored file does.
struct TStoredFileOpening {
  enum class TAction { Download, OpenAddress, Message };
  TAction Action = TAction::Message;
  std::filesystem::path File;  // Download: the file to send
  std::string Text;            // Download: the name offered; OpenAddress: the address; Message: the text
  bool operator==(const TStoredFileOpening&) const = default;
};

// The rule without the browser: `file` by the extension of `name` (compared exactly, lower case only), a plain
// file offered under `name`; an empty `name` is the file's own.
TStoredFileOpening PlanStoredFileOpening(const std::filesystem::path& file,
                                         const std::vector<os::LinkPathMapping>& linkPaths,
                                         const std::string& name = {});

// Opens `fullPath`, a file of the current session's SessionTempPath, in the browser of the current session. A
// shell link's target is copied into the session's folder first, since only that folder is served. A path
// outside the session's folder opens nothing. With `name`, the file is a copy of a stored file of that name:
// the name decides the kind and is the one offered to the browser.
void OpenStoredFile(const std::string& fullPath, const std::string& name = {});
