#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules by which a file that comes out of a database row, or a shortcut inside one, may be opened.
namespace os {

// The last component of a file name from the database or the browser ("/" and "\" both separate); nullopt when
// that is "", ".", "..", longer than a file name may be (255 bytes), or holds a control character.
std::optional<std::string> StoredFileName(std::string_view name);

enum class StoredFileKind { Plain, InternetShortcut, ShellLink };

// By the extension, compared exactly: ".url" and ".lnk" only in lower case; everything else is a plain file.
StoredFileKind StoredFileKindOf(std::string_view fileName);

// One entry of [LinkPaths]: a Windows path prefix ("\\fileserver\docs\", "D:\Shared\") and the local folder that
// holds what lies below it.
struct LinkPathMapping {
  std::string Prefix;
  std::filesystem::path Folder;
};

// The local file that a shell link's Windows target names: the longest prefix that matches (letter case and the
// direction of slashes ignored, on whole components) replaced by its folder, canonicalised. Nullopt when no prefix
// matches, or the result does not exist, leaves the folder, or is not a regular file.
std::optional<std::filesystem::path> MapLinkTarget(std::string_view target,
                                                   const std::vector<LinkPathMapping>& mappings);

// The address of an Internet shortcut, trimmed of blanks, when its scheme is http, https, ftp or mailto (in any
// letter case); nullopt for any other.
std::optional<std::string> OpenableUrl(std::string_view url);

}  // namespace os
