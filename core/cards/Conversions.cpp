/*
 * Implements the conversions. DefaultRVStyle builds the starting styles; RtfFileToHtml and
 * DiagramFileToBmp each check that the source is an existing regular file, clear the target beside
 * it (FileName plus extension) and write it. Both return the target path, or "" when nothing was
 * written.
 */
#include "core/cards/Conversions.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/diagram/DiagramPicture.h"
#include "platform/richtext/RtfFile.h"

namespace fs = std::filesystem;

TRVStyle DefaultRVStyle() {
  TRVStyle s;
  s.TextStyles = {{"Normal text", "Arial", 10, false, false, false, true},
                  {"Heading", "Arial", 14, true, true, true, true},
                  {"Subheading", "Arial", 12, true, false, true, true},
                  {"Bold Text", "Arial", 10, true, false, false, true}};
  s.ParaStyles = {{"Left", TRVAlignment::Left, 0},
                  {"Centered", TRVAlignment::Center, 0},
                  {"Custom 1", TRVAlignment::Left, 350},
                  {"", TRVAlignment::Left, 0},
                  {"", TRVAlignment::Right, 0}};
  return s;
}

namespace {

// The error_code overload turns a failing check into false instead of an exception.
bool IsExistingFile(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(name, ec);
}

// symlink_status makes a dangling link at the target count as existing, so it is removed too.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

std::string RtfFileToHtml(const std::string& FileName, const TRVStyle& style) {
  if (!IsExistingFile(FileName)) return {};
  const std::string target = FileName + ".html";
  // This remove has no error_code, so a failure throws filesystem_error.
  if (Exists(target)) fs::remove(target);
  richtext::BaseStyle base;
  // Only the first text style's font and size reach the converter; with no text styles the base
  // keeps its defaults.
  if (!style.TextStyles.empty()) base = {style.TextStyles.front().FontName, style.TextStyles.front().Size};
  richtext::ConvertRtfFile(FileName, target, base);
  return target;
}

std::string DiagramFileToBmp(const std::string& FileName) {
  if (!IsExistingFile(FileName)) return {};
  const std::string target = FileName + ".bmp";
  std::error_code ec;
  // A failed removal is ignored here, and the check after it decides: a target still present gives
  // "".
  if (Exists(target)) fs::remove(target, ec);
  if (Exists(target)) return {};
  std::ifstream in(FileName, std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof, so only a failure other than end of file throws.
  if (!in.good() && !in.eof()) throw diagram::DiagramError("cannot read the diagram file \"" + FileName + "\"");
  // An empty source, such as a category without a diagram, writes nothing, though an old target
  // has already been removed.
  if (stream.empty()) return {};
  try {
    diagram::SaveDiagramBmp(diagram::ReadDiagram(diagram::ReadObjectStream(stream)), target);
  } catch (const diagram::DiagramError& e) {
    throw diagram::DiagramError("diagram file \"" + FileName + "\": " + e.what());
  }
  return target;
}
