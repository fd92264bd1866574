#pragma once
// The session module's conversions of stored rich texts and diagrams into files that a card shows: an RTF
// description into HTML, a process diagram into a bitmap. Both write beside the file they are given, which
// the callers place in their session's scratch folder.
#include <string>
#include <vector>

// One text style of the conversion.
struct TRVTextStyle {
  std::string StyleName;
  std::string FontName;
  int Size = 10;  // points
  bool Bold = false;
  bool AllCaps = false;
  bool Black = false;  // the colour set black rather than left to the document
  bool Unicode = true;
};

enum class TRVAlignment { Left, Center, Right };

struct TRVParaStyle {
  std::string StyleName;  // may be empty
  TRVAlignment Alignment = TRVAlignment::Left;
  int LeftIndent = 0;  // units of the editor
};

// The style set that the conversion starts from; the document brings its own formatting on top.
struct TRVStyle {
  std::vector<TRVTextStyle> TextStyles;
  std::vector<TRVParaStyle> ParaStyles;
};

// "Normal text" Arial 10, "Heading" Arial 14 bold capitals black, "Subheading" Arial 12 bold black, "Bold Text"
// Arial 10 bold; paragraph styles "Left", "Centered", "Custom 1" (left indent 350), an unnamed default and an
// unnamed right-aligned one.
TRVStyle DefaultRVStyle();

// FileName + ".html" after converting the RTF file into it (text without formatting of its own in the first
// text style; pictures beside it as richtext::ConvertRtfFile writes them); an existing target is deleted first.
// "" when FileName is empty or names no existing file, and nothing is written. Throws richtext::RtfError
// naming the file for a file that is not RTF, std::filesystem::filesystem_error when the old target cannot be
// deleted, os::OsError when the HTML cannot be written.
std::string RtfFileToHtml(const std::string& FileName, const TRVStyle& style);

// FileName + ".bmp" after drawing the stored diagram into it as a 32-bit bitmap (diagram::SaveDiagramBmp). An
// existing target is deleted, a failure ignored; when it is still there (it cannot be removed) the result is
// "" and nothing is drawn. "" as well, writing nothing, when FileName is empty, names no existing file, or the
// file is empty (a category without a diagram). Throws diagram::DiagramError naming the file for a stream that
// cannot be read or a drawing too large, imaging::ImageError when the bitmap cannot be written.
std::string DiagramFileToBmp(const std::string& FileName);
