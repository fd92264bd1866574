/*
 * Turns a Document into one HTML page: WriteHtml writes the head and body and hands the blocks to
 * Writer, which recurses through paragraphs and tables and emits each run as escaped text, or as a
 * span when it has formatting. Character and paragraph formatting become inline style strings
 * built by CharStyle and ParaStyle. Pictures become img tags naming the caller's files, or boxes
 * of their size.
 */
#include "platform/richtext/HtmlWriter.h"

#include <cmath>
#include <cstdio>

#include "platform/text/HtmlEscape.h"

namespace richtext {
namespace {

// Two decimals, with trailing zeros and a bare point cut: 12.50 gives "12.5", 10.00 gives "10",
// and -0.001 prints as "-0.00", is trimmed to "-0" and returned as "0". %.2f always prints a
// point, so the trim never reaches the integer digits.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// Twips to points, 20 to a point: 300 twips gives "15pt".
std::string Points(int twips) { return Number(twips / 20.0) + "pt"; }

std::string Hex(const Rgb& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.R, c.G, c.B);
  return buf;
}

// The family is quoted as given; the reader fills FontFamily only through CleanFamily, which keeps
// no quote.
std::string FamilyStyle(const std::string& family, const std::string& generic) {
  std::string s = "'" + family + "'";
  if (!generic.empty()) s += "," + generic;
  return s;
}

// Empty when the run has no formatting of its own, so RunHtml writes bare text; the last ";" is
// cut. Underline and strike share one text-decoration, "underline line-through".
std::string CharStyle(const CharFormat& f) {
  std::string s;
  if (!f.FontFamily.empty()) s += "font-family:" + FamilyStyle(f.FontFamily, f.GenericFamily) + ";";
  if (f.HalfPoints > 0) s += "font-size:" + Number(f.HalfPoints / 2.0) + "pt;";
  if (f.Bold) s += "font-weight:bold;";
  if (f.Italic) s += "font-style:italic;";
  if (f.Underline || f.Strike)
    s += std::string("text-decoration:") + (f.Underline ? "underline" : "") + (f.Underline && f.Strike ? " " : "") +
         (f.Strike ? "line-through" : "") + ";";
  if (f.AllCaps) s += "text-transform:uppercase;";
  if (f.Shift == VerticalShift::Super) s += "vertical-align:super;font-size:smaller;";
  if (f.Shift == VerticalShift::Sub) s += "vertical-align:sub;font-size:smaller;";
  if (f.Color) s += "color:" + Hex(*f.Color) + ";";
  if (f.Background) s += "background-color:" + Hex(*f.Background) + ";";
  if (!s.empty()) s.pop_back();
  return s;
}

std::string ParaStyle(const ParaFormat& p) {
  // pre-wrap keeps tabs and runs of spaces as stored while still wrapping lines; zero indents and
  // spacing add nothing.
  std::string s = "margin:0;white-space:pre-wrap";
  switch (p.Align) {
    case Alignment::Center: s += ";text-align:center"; break;
    case Alignment::Right: s += ";text-align:right"; break;
    case Alignment::Justify: s += ";text-align:justify"; break;
    case Alignment::Left: break;
  }
  if (p.LeftIndent) s += ";margin-left:" + Points(p.LeftIndent);
  if (p.RightIndent) s += ";margin-right:" + Points(p.RightIndent);
  if (p.FirstIndent) s += ";text-indent:" + Points(p.FirstIndent);
  if (p.SpaceBefore) s += ";margin-top:" + Points(p.SpaceBefore);
  if (p.SpaceAfter) s += ";margin-bottom:" + Points(p.SpaceAfter);
  return s;
}

class Writer {
 public:
  Writer(const Document& doc, const std::vector<std::string>& files) : doc_(doc), files_(files) {}

  void Blocks(const std::vector<Block>& blocks, std::string& out) const {
    for (const Block& b : blocks) {
      if (const auto* p = std::get_if<Paragraph>(&b)) {
        ParagraphHtml(*p, out);
      } else {
        TableHtml(std::get<Table>(b), out);
      }
    }
  }

 private:
  void ParagraphHtml(const Paragraph& p, std::string& out) const {
    out += "<p style=\"" + ParaStyle(p.Format) + "\">";
    // The marker stands before any link anchor.
    if (p.Marker) RunHtml(*p.Marker, out);
    // Points to the Link of the run that opened the current anchor, so consecutive runs with an
    // equal link share one <a>; nullptr until the first run.
    const std::optional<std::string>* openLink = nullptr;
    for (const Run& r : p.Runs) {
      if (!openLink || *openLink != r.Link) {
        if (openLink && openLink->has_value()) out += "</a>";
        openLink = &r.Link;
        if (r.Link) out += "<a href=\"" + EscapeHtml(*r.Link) + "\">";
      }
      RunHtml(r, out);
    }
    if (openLink && openLink->has_value()) out += "</a>";
    // An empty paragraph keeps the height of a line, as in the editor.
    if (p.Runs.empty() || p.Runs.back().Type == Run::Kind::LineBreak) out += "<br>";
    out += "</p>\n";
  }

  void RunHtml(const Run& r, std::string& out) const {
    switch (r.Type) {
      case Run::Kind::LineBreak:
        out += "<br>";
        return;
      case Run::Kind::Picture:
        PictureHtml(r.PictureIndex, out);
        return;
      case Run::Kind::Text: {
        const std::string style = CharStyle(r.Format);
        if (style.empty()) {
          out += EscapeHtml(r.Text);
        } else {
          out += "<span style=\"" + style + "\">" + EscapeHtml(r.Text) + "</span>";
        }
        return;
      }
    }
  }

  void PictureHtml(int index, std::string& out) const {
    // An index with no picture writes nothing.
    if (index < 0 || static_cast<size_t>(index) >= doc_.Pictures.size()) return;
    const Picture& pic = doc_.Pictures[static_cast<size_t>(index)];
    const std::string size =
        "width:" + Number(std::round(pic.WidthPx)) + "px;height:" + Number(std::round(pic.HeightPx)) + "px";
    // A missing or empty file name gives the box.
    const std::string& file = static_cast<size_t>(index) < files_.size() ? files_[static_cast<size_t>(index)] : "";
    if (!file.empty()) {
      out += "<img src=\"" + EscapeHtml(file) + "\" style=\"" + size + "\" alt=\"\">";
    } else {
      // No drawing of ours for this kind of picture: a box of its size stands in its place.
      out += "<span style=\"display:inline-block;vertical-align:bottom;border:1px solid #a0a0a0;" + size +
             "\"></span>";
    }
  }

  // Cells hold blocks, so nested tables recurse through Blocks.
  void TableHtml(const Table& t, std::string& out) const {
    out += "<table style=\"border-collapse:collapse\">\n";
    for (const Row& row : t.Rows) {
      out += "<tr>";
      for (const Cell& cell : row.Cells) {
        out += "<td style=\"border:1px solid #808080;padding:2px 4px;vertical-align:top\">";
        Blocks(cell.Blocks, out);
        out += "</td>";
      }
      out += "</tr>\n";
    }
    out += "</table>\n";
  }

  const Document& doc_;
  const std::vector<std::string>& files_;
};

}  // namespace

std::string EscapeHtml(std::string_view text) { return text::EscapeHtml(text); }

std::string WriteHtml(const Document& doc, std::string_view title, const BaseStyle& base,
                      const std::vector<std::string>& pictureFiles) {
  // The title and base font are escaped; the base style sits on the body so that runs without
  // their own font or size inherit it.
  std::string out =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + EscapeHtml(title) +
      "</title>\n</head>\n<body style=\"font-family:" + FamilyStyle(EscapeHtml(base.FontFamily), "") +
      ";font-size:" + std::to_string(base.Points) + "pt\">\n";
  Writer(doc, pictureFiles).Blocks(doc.Blocks, out);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace richtext
