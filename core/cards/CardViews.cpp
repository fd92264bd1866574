/*
 * Turns a stored blob into something a card page can show. The blob replaces the scratch copy, the
 * session's main module converts it, and the result is addressed under the session's temp folder.
 * ReadText turns an unreadable converted file into a runtime_error naming only the file.
 */
#include "core/cards/CardViews.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/cards/ScratchFiles.h"
#include "core/session/MainModule.h"
#include "platform/text/NoCase.h"
#include "platform/text/WholeFile.h"

namespace fs = std::filesystem;

namespace {

// A system_error from the read and an empty optional both end in the same runtime_error.
std::string ReadText(const fs::path& file) {
  std::optional<std::string> bytes;
  try {
    bytes = text::ReadWholeFile(file);
  } catch (const std::system_error&) {
  }
  if (!bytes) throw std::runtime_error("cannot read the file " + file.filename().string());
  return std::move(*bytes);
}

}  // namespace

// Example: `<img SRC="a.png">` with prefix "temp/f/" becomes `<img SRC="temp/f/a.png">`, keeping
// the original letter case. Moving `at` past the inserted prefix stops the same src=" from being
// found again.
std::string PointSourcesAt(std::string html, const std::string& prefix) {
  static constexpr std::string_view src = "src=\"";
  for (std::size_t at = 0; (at = text::FindNoCase(html, src, at)) != std::string::npos;) {
    html.insert(at + src.size(), prefix);
    at += src.size() + prefix.size();
  }
  return html;
}

std::string DescriptionHtml(const std::string& scratchName, std::string_view rtf) {
  TUniMainModule& m = CurrentMainModule();
  const auto file = ReplaceScratchFile(scratchName, rtf);
  if (!file) return {};
  // RTFtoHTML gives the HTML file's path; the HTML text read from it is what is returned, with a
  // folder-relative prefix.
  const std::string html = m.RTFtoHTML(file->string());
  if (html.empty()) return {};
  return PointSourcesAt(ReadText(html), "temp/" + m.GetSession().FolderName() + "/");
}

std::string DiagramPictureUrl(const std::string& scratchName, std::string_view diagram) {
  TUniMainModule& m = CurrentMainModule();
  const auto file = ReplaceScratchFile(scratchName, diagram);
  if (!file) return {};
  // Only the bitmap's file name is kept, joined to the absolute "/temp/<folder>/" path.
  const std::string bitmap = m.ProcesstoBMP(file->string());
  if (bitmap.empty()) return {};
  return "/temp/" + m.GetSession().FolderName() + "/" + fs::path(bitmap).filename().string();
}
