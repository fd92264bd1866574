/*
 * Decides whether names, link targets and URLs taken from stored rows may be opened. Link targets
 * are matched against configured Windows prefixes, ignoring letter case and slash direction, then
 * rebuilt part by part below the mapped folder. The result is canonicalised and must stay inside
 * that folder. None of the functions keeps state.
 */
#include "platform/os/StoredFilePaths.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <system_error>

namespace os {
namespace {

constexpr size_t kMaxFileNameBytes = 255;

bool IsSeparator(UChar32 c) { return c == '\\' || c == '/'; }

// Length in bytes of the part of `text` that `prefix` matches, code point by code point, ignoring case and slash
// direction; nullopt when it does not match.
std::optional<size_t> MatchPrefix(std::string_view text, std::string_view prefix) {
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const auto* p = reinterpret_cast<const uint8_t*>(prefix.data());
  const auto tn = static_cast<int32_t>(text.size()), pn = static_cast<int32_t>(prefix.size());
  int32_t ti = 0, pi = 0;
  while (pi < pn) {
    if (ti >= tn) return std::nullopt;
    UChar32 tc, pc;
    U8_NEXT(t, ti, tn, tc);
    U8_NEXT(p, pi, pn, pc);
    // A malformed UTF-8 sequence on either side gives a negative code point, and that fails the
    // match.
    if (tc < 0 || pc < 0) return std::nullopt;
    // A backslash and a slash match each other, so "\\srv\docs" matches "//srv/docs".
    if (IsSeparator(tc) && IsSeparator(pc)) continue;
    if (u_tolower(tc) != u_tolower(pc)) return std::nullopt;
  }
  // The length is counted in bytes of text. It can differ from the prefix's byte length when
  // characters that match under case folding have different UTF-8 lengths.
  return static_cast<size_t>(ti);
}

// Compares the paths element by element. The file must share every element of the folder and have
// at least one more, so the folder itself does not count as inside.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // the empty name after a trailing separator
    if (f == file.end() || *f != *d) return false;
  }
  return f != file.end();
}

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::string> StoredFileName(std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  // The limit counts bytes, not characters: a name of 255 bytes passes and one of 256 fails.
  if (last.empty() || last == "." || last == ".." || last.size() > kMaxFileNameBytes) return std::nullopt;
  if (std::any_of(last.begin(), last.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return std::nullopt;
  return std::string(last);
}

StoredFileKind StoredFileKindOf(std::string_view fileName) {
  if (fileName.ends_with(".url")) return StoredFileKind::InternetShortcut;
  if (fileName.ends_with(".lnk")) return StoredFileKind::ShellLink;
  return StoredFileKind::Plain;
}

std::optional<std::filesystem::path> MapLinkTarget(std::string_view target,
                                                   const std::vector<LinkPathMapping>& mappings) {
  const LinkPathMapping* best = nullptr;
  size_t bestLength = 0;
  for (const LinkPathMapping& m : mappings) {
    if (m.Prefix.empty()) continue;
    const auto length = MatchPrefix(target, m.Prefix);
    if (!length) continue;
    // On whole components: "\\srv\docs" must not match "\\srv\docs-private\...".
    const bool boundary = IsSeparator(static_cast<unsigned char>(m.Prefix.back())) || *length == target.size() ||
                          IsSeparator(static_cast<unsigned char>(target[*length]));
    if (boundary && (!best || *length > bestLength)) {
      best = &m;
      bestLength = *length;
    }
  }
  if (!best) return std::nullopt;

  std::error_code ec;
  // The folder is canonicalised first, so the containment check later compares two canonical
  // paths.
  const std::filesystem::path root = std::filesystem::canonical(best->Folder, ec);
  if (ec) return std::nullopt;
  std::filesystem::path candidate = root;
  std::string_view rest = target.substr(bestLength);
  // Empty parts from doubled or trailing separators are dropped. "." and ".." parts are appended
  // as they stand and are resolved by canonical, then checked by IsInside.
  while (!rest.empty()) {
    const size_t cut = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, cut);
    if (!part.empty()) candidate /= std::string(part);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }
  const std::filesystem::path resolved = std::filesystem::canonical(candidate, ec);
  // canonical fails when the file does not exist. A symlink that leads out of root is resolved by
  // canonical and then rejected by IsInside.
  if (ec || !IsInside(resolved, root) || !std::filesystem::is_regular_file(resolved, ec)) return std::nullopt;
  return resolved;
}

std::optional<std::string> OpenableUrl(std::string_view url) {
  const std::string_view trimmed = TrimBlanks(url);
  const size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string scheme(trimmed.substr(0, colon));
  // Only ASCII letters are lowered, so "HTTPS" becomes "https".
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto") return std::nullopt;
  return std::string(trimmed);
}

}  // namespace os
