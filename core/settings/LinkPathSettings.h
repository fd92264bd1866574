#pragma once
// Server.ini [LinkPaths]: where the Windows folders that shell links name lie on this server. Each key is a
// Windows path prefix and its value the local folder that holds what lies below it:
//   [LinkPaths]
//   \\fileserver\docs\=/srv/docs/
//   D:\Shared\=/srv/shared/
// Without the section no link target can be opened. Read only by the server, at each use.
#include <filesystem>
#include <vector>

#include "platform/ini/IniFile.h"
#include "platform/os/StoredFilePaths.h"

// The entries in file order; keys or values that are empty are left out.
std::vector<os::LinkPathMapping> ReadLinkPaths(const ini::IniFile& ini);
// The start folder's Server.ini.
std::vector<os::LinkPathMapping> ReadLinkPaths(const std::filesystem::path& startFolder);
