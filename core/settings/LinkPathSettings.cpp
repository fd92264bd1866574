/*
 * Reads the [LinkPaths] section of the server ini as pairs of a name and a folder.
 */
#include "core/settings/LinkPathSettings.h"

#include "core/settings/ServerSettings.h"

std::vector<os::LinkPathMapping> ReadLinkPaths(const ini::IniFile& ini) {
  std::vector<os::LinkPathMapping> out;
  for (const std::string& key : ini.ReadSection("LinkPaths")) {
    const std::string folder = ini.ReadString("LinkPaths", key, "");
    // A key without a folder, or an empty key, is skipped, and the rest keep the order that
    // ReadSection gives.
    if (key.empty() || folder.empty()) continue;
    out.push_back({key, std::filesystem::path(folder)});
  }
  return out;
}

std::vector<os::LinkPathMapping> ReadLinkPaths(const std::filesystem::path& startFolder) {
  return ReadLinkPaths(ini::IniFile(ServerIniPath(startFolder)));
}
