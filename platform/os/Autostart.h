#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Start at logon: an XDG autostart desktop entry that runs one program.
namespace os {

// ~/.config/autostart/kr_service.desktop ($XDG_CONFIG_HOME in place of ~/.config when it is set).
std::filesystem::path DefaultAutostartEntry();

// True when `entry` exists and its Exec, unquoted, is exactly `program` (letter case counts).
bool IsAutostartRegistered(const std::filesystem::path& entry, const std::filesystem::path& program);

// Writes `entry` (replacing it atomically, creating its folder) so that `program` starts at logon, its path quoted
// as the Desktop Entry format requires. Throws OsError naming the entry when it cannot be written.
void RegisterAutostart(const std::filesystem::path& entry, const std::filesystem::path& program);

// Removes `entry`; nothing happens when there is none (also when its folder is not a folder). Throws OsError naming
// the entry when it cannot be removed.
void RemoveAutostart(const std::filesystem::path& entry);

// The Exec value for one program path, and the program path an Exec value names (nullopt when it names more or
// other than one program). Exposed for tests.
std::string AutostartExecValue(const std::filesystem::path& program);
std::optional<std::string> AutostartExecProgram(std::string_view execValue);

}  // namespace os
