#pragma once
// Converting an RTF file into an HTML file with its pictures beside it.
#include <filesystem>

#include "platform/richtext/HtmlWriter.h"

namespace richtext {

// Reads `rtfFile` and writes `htmlFile` (UTF-8, titled with the RTF file's name without its folder). PNG and
// JPEG pictures, bitmaps and metafiles (WMF, EMF) whose only drawing is a bitmap are written beside it as
// "img-<name of htmlFile without .html>-<n>.png", ".jpg" or ".bmp", n counting from 1, and referenced by that bare
// name; such files left by an earlier conversion to the same target are removed first, so no conversion
// overwrites another's pictures and none keeps stale ones. A picture that cannot be drawn keeps a box of its size.
// Throws RtfError naming `rtfFile` when it cannot be read or is refused by ReadRtf, text::OwnFileError naming the
// file that cannot be written (a link there among them), and std::filesystem::filesystem_error when an old
// picture cannot be removed.
void ConvertRtfFile(const std::filesystem::path& rtfFile, const std::filesystem::path& htmlFile,
                    const BaseStyle& base = {});

}  // namespace richtext
