/*
 * Turns a stored description and a diagram into content a browser page can load. Each writes the
 * data to a named scratch file, has the main module convert it, and points the result at the
 * session's temp folder. Both return an empty string when the scratch file is not produced or the
 * conversion returns nothing.
 */
#include "core/CardViews.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/MainModule.h"
#include "core/ScratchFiles.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; the error names only the file, not its folder.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the file " + file.filename().string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string PointSourcesAt(std::string html, const std::string& prefix) {
  static constexpr std::string_view src = "src=\"";
  // Matches src=" in any letter case. The pattern is lowercase, so lowering the page's letters is
  // enough. Only the double-quoted form counts. The inserted prefix is stepped over so it is never
  // matched again. Example: <img SRC="a.png"> with prefix temp/x/ becomes <img
  // SRC="temp/x/a.png">.
  for (std::size_t at = 0; at + src.size() <= html.size();) {
    bool match = true;
    for (std::size_t i = 0; i < src.size() && match; ++i)
      match = std::tolower(static_cast<unsigned char>(html[at + i])) == src[i];
    if (!match) {
      ++at;
      continue;
    }
    html.insert(at + src.size(), prefix);
    at += src.size() + prefix.size();
  }
  return html;
}

std::string DescriptionHtml(const std::string& scratchName, std::string_view rtf) {
  TUniMainModule& m = CurrentMainModule();
  const auto file = ReplaceScratchFile(scratchName, rtf);
  if (!file) return {};
  // The converter's result is used as the path of the HTML file, which is read next.
  const std::string html = m.RTFtoHTML(file->string());
  if (html.empty()) return {};
  // The sources get a relative temp/... prefix, while the diagram URL below starts at the site
  // root.
  return PointSourcesAt(ReadText(html), "temp/" + m.GetSession().FolderName() + "/");
}

std::string DiagramPictureUrl(const std::string& scratchName, std::string_view diagram) {
  TUniMainModule& m = CurrentMainModule();
  const auto file = ReplaceScratchFile(scratchName, diagram);
  if (!file) return {};
  const std::string bitmap = m.ProcesstoBMP(file->string());
  if (bitmap.empty()) return {};
  // Only the bitmap's file name is kept, placed under /temp/ and the session folder.
  return "/temp/" + m.GetSession().FolderName() + "/" + fs::path(bitmap).filename().string();
}
