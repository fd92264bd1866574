/*
 * Reads an RTF file, parses it with ReadRtf, writes each drawable picture as its own file beside
 * the HTML, and then writes the HTML that names them. Old numbered pictures for the same HTML name
 * are deleted before new ones are written. A picture that cannot become a file keeps an empty
 * name, so WriteHtml draws its box.
 */
#include "platform/richtext/RtfFile.h"

#include <fstream>
#include <optional>
#include <utility>
#include <system_error>

#include "platform/imaging/Bmp.h"
#include "platform/imaging/Decode.h"
#include "platform/imaging/Dib.h"
#include "platform/text/OwnFile.h"
#include "platform/richtext/RtfReader.h"

namespace richtext {
namespace fs = std::filesystem;

namespace {

// Failing to open and a hard read error both give RtfError naming the file; reaching the end is
// not an error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RtfError("cannot read the RTF file \"" + file.string() + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw RtfError("cannot read the RTF file \"" + file.string() + "\"");
  return bytes;
}

// "img-<stem>-" followed by digits and an extension.
bool IsPictureOf(const std::string& name, const std::string& prefix) {
  // Example with prefix "img-a-": "img-a-12.png" matches; "img-a-.png" and "img-a-12" do not, nor
  // does "img-a-b-1.png", which belongs to a target named "a-b".
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  size_t i = prefix.size();
  const size_t digits = i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  return i > digits && i < name.size() && name[i] == '.';
}

// The file of a picture as its extension and bytes; std::nullopt for one that is not drawn (its box stands in
// its place). A bitmap is decoded and written anew, so that a hostile header never reaches the browser.
std::optional<std::pair<std::string, std::string>> PictureFile(const Picture& pic) {
  switch (pic.Type) {
    case Picture::Kind::Png: return std::pair{std::string(".png"), pic.Bytes};
    case Picture::Kind::Jpeg: return std::pair{std::string(".jpg"), pic.Bytes};
    case Picture::Kind::Wmf:
    case Picture::Kind::Emf:
    case Picture::Kind::Dib: {
      // A metafile counts only when WmfOnlyDib or EmfOnlyDib yields its bitmap; any decoding
      // failure below leaves the box.
      const std::optional<std::string> dib = pic.Type == Picture::Kind::Dib   ? std::optional<std::string>(pic.Bytes)
                                             : pic.Type == Picture::Kind::Wmf ? imaging::WmfOnlyDib(pic.Bytes)
                                                                              : imaging::EmfOnlyDib(pic.Bytes);
      if (!dib) return std::nullopt;
      try {
        return std::pair{std::string(".bmp"), imaging::EncodeBmp32(imaging::DecodeBmp(imaging::DibToBmpFile(*dib)))};
      } catch (const imaging::ImageError&) {
        return std::nullopt;
      }
    }
    case Picture::Kind::Other: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void ConvertRtfFile(const fs::path& rtfFile, const fs::path& htmlFile, const BaseStyle& base) {
  Document doc;
  try {
    doc = ReadRtf(ReadBytes(rtfFile));
  } catch (const RtfError& e) {
    const std::string what = e.what();
    // A message that already names the file is passed on unchanged.
    if (what.find(rtfFile.string()) != std::string::npos) throw;
    throw RtfError("\"" + rtfFile.string() + "\": " + what);
  }

  const fs::path folder = htmlFile.parent_path();
  std::string stem = htmlFile.filename().string();
  // Only a final ".html" is cut, and not from a name that is just ".html".
  if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".html") == 0) stem.resize(stem.size() - 5);
  const std::string prefix = "img-" + stem + "-";
  std::error_code ec;
  // A folder that cannot be listed leaves nothing removed, while a remove that fails throws.
  for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    if (IsPictureOf(entry.path().filename().string(), prefix)) fs::remove(entry.path());
  }

  std::vector<std::string> files(doc.Pictures.size());
  // n counts written pictures only, so names run 1, 2, ... with no gaps, while files keeps each
  // picture at its own index.
  int n = 0;
  for (size_t i = 0; i < doc.Pictures.size(); ++i) {
    const auto file = PictureFile(doc.Pictures[i]);
    if (!file) continue;
    files[i] = prefix + std::to_string(++n) + file->first;
    text::WriteOwnFile(folder / files[i], file->second);
  }
  // The page is written last, after every file it names.
  text::WriteOwnFile(htmlFile, WriteHtml(doc, rtfFile.filename().string(), base, files));
}

}  // namespace richtext
