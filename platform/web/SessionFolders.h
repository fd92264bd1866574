#pragma once
// The names of session folders in the temporary folder, and their removal at start-up: no session outlives the
// process, so before a server serves, every folder by that name in its temporary folder is left over.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// A new session folder's name: 128 random bits as lower-case hex.
std::string NewSessionFolderName();
bool IsSessionFolderName(std::string_view name);

// Removes every folder of `temp` (not its subfolders) named like a session folder; files, links and other
// folders stay. Returns one line for each folder that could not be removed.
std::vector<std::string> RemoveSessionFolders(const std::filesystem::path& temp);

}  // namespace web
