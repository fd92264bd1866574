/*
 * Parses RTF bytes into a Document in one pass: Parse walks the characters, OpenGroup and
 * CloseGroup push and pop a copy of GroupState, and ControlWord hands each word to Apply, which
 * routes it by the group's destination. Text bytes are buffered per code page and decoded when
 * something else intervenes, then appended as runs to paragraph_. Paragraph, cell and row ends
 * move paragraph_ into the innermost open table level of tables_ or into the document. Font and
 * colour tables, picture hex, field instructions and list markers are collected through their
 * destinations and used where their groups close or their runs are made.
 */
#include "platform/richtext/RtfReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/os/StoredFilePaths.h"
#include "platform/richtext/CodePages.h"
#include "platform/text/Utf8.h"

namespace richtext {
namespace {

// Where the text of a group goes.
enum class Dest {
  Text,              // the body
  Skip,              // nothing of it is shown
  FontTable,
  ColorTable,
  Picture,
  FieldInstruction,  // collected for the field's hyperlink target
  Upr,               // only its {\*\ud ...} part is shown
  ListText,          // the number or bullet of a list item, shown before the paragraph's text
  NestTableProps,    // shown nothing, but its \nestrow ends a nested row
};

enum class Word {
  // destinations
  FontTable, ColorTable, SkipGroup, Pict, ShpPict, Field, FldInst, FldRslt, Upr, Ud, NestTableProps, ListText,
  // document
  AnsiCpg, Ansi, Mac, Pc, Pca, DefFont,
  // characters and breaks
  Par, Line, Tab, Cell, NestCell, Row, NestRow, RowDefinition, CellEdge, Uc, U, Bin, ChFtn, Char,
  // character formatting
  Plain, Bold, Italic, Underline, UnderlineNone, Strike, Caps, Super, Sub, NoSuperSub, FontSize, Font,
  ForeColor, Highlight, BackColor, Hidden,
  // paragraph formatting
  Pard, Left, Center, Right, Justify, LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter, InTable, Itap,
  // inside the tables and pictures
  Charset, FamilyRoman, FamilySwiss, FamilyModern, FamilyScript, FamilyDecor, Red, Green, Blue,
  PngBlip, JpegBlip, EmfBlip, WMetafile, DiBitmap, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

// ch is the character that a Word::Char entry such as \emdash stands for; other entries leave it
// 0.
struct WordInfo {
  Word word;
  char32_t ch = 0;  // for Word::Char
};

// Built once on first call. Its keys are views of literals, so lookups with views into the input
// need no copy. \sect and \page end a paragraph like \par, and every underline style becomes plain
// Underline.
const std::unordered_map<std::string_view, WordInfo>& Words() {
  static const std::unordered_map<std::string_view, WordInfo> words = {
      {"fonttbl", {Word::FontTable}}, {"colortbl", {Word::ColorTable}}, {"stylesheet", {Word::SkipGroup}},
      {"info", {Word::SkipGroup}}, {"header", {Word::SkipGroup}}, {"headerl", {Word::SkipGroup}},
      {"headerr", {Word::SkipGroup}}, {"headerf", {Word::SkipGroup}}, {"footer", {Word::SkipGroup}},
      {"footerl", {Word::SkipGroup}}, {"footerr", {Word::SkipGroup}}, {"footerf", {Word::SkipGroup}},
      {"footnote", {Word::SkipGroup}}, {"annotation", {Word::SkipGroup}}, {"listtable", {Word::SkipGroup}},
      {"listoverridetable", {Word::SkipGroup}}, {"listtext", {Word::ListText}}, {"pntext", {Word::ListText}},
      {"pntxta", {Word::SkipGroup}}, {"pntxtb", {Word::SkipGroup}}, {"nonshppict", {Word::SkipGroup}},
      {"object", {Word::SkipGroup}}, {"nonesttables", {Word::SkipGroup}}, {"revtbl", {Word::SkipGroup}},
      {"filetbl", {Word::SkipGroup}}, {"xe", {Word::SkipGroup}}, {"tc", {Word::SkipGroup}},
      {"txe", {Word::SkipGroup}}, {"comment", {Word::SkipGroup}}, {"template", {Word::SkipGroup}},
      {"private", {Word::SkipGroup}}, {"docvar", {Word::SkipGroup}}, {"userprops", {Word::SkipGroup}},
      {"author", {Word::SkipGroup}}, {"title", {Word::SkipGroup}}, {"subject", {Word::SkipGroup}},
      {"operator", {Word::SkipGroup}}, {"keywords", {Word::SkipGroup}}, {"doccomm", {Word::SkipGroup}},
      {"company", {Word::SkipGroup}}, {"manager", {Word::SkipGroup}}, {"category", {Word::SkipGroup}},
      {"creatim", {Word::SkipGroup}}, {"revtim", {Word::SkipGroup}}, {"printim", {Word::SkipGroup}},
      {"buptim", {Word::SkipGroup}}, {"pict", {Word::Pict}}, {"shppict", {Word::ShpPict}},
      {"field", {Word::Field}}, {"fldinst", {Word::FldInst}}, {"fldrslt", {Word::FldRslt}},
      {"upr", {Word::Upr}}, {"ud", {Word::Ud}}, {"nesttableprops", {Word::NestTableProps}},
      {"ansicpg", {Word::AnsiCpg}}, {"ansi", {Word::Ansi}}, {"mac", {Word::Mac}}, {"pc", {Word::Pc}},
      {"pca", {Word::Pca}}, {"deff", {Word::DefFont}},
      {"par", {Word::Par}}, {"sect", {Word::Par}}, {"page", {Word::Par}}, {"line", {Word::Line}},
      {"tab", {Word::Tab}}, {"cell", {Word::Cell}}, {"nestcell", {Word::NestCell}}, {"row", {Word::Row}},
      {"nestrow", {Word::NestRow}}, {"trowd", {Word::RowDefinition}}, {"cellx", {Word::CellEdge}},
      {"uc", {Word::Uc}}, {"u", {Word::U}}, {"bin", {Word::Bin}},
      {"chftn", {Word::ChFtn}},
      {"emdash", {Word::Char, 0x2014}}, {"endash", {Word::Char, 0x2013}}, {"bullet", {Word::Char, 0x2022}},
      {"lquote", {Word::Char, 0x2018}}, {"rquote", {Word::Char, 0x2019}}, {"ldblquote", {Word::Char, 0x201C}},
      {"rdblquote", {Word::Char, 0x201D}}, {"emspace", {Word::Char, 0x2003}}, {"enspace", {Word::Char, 0x2002}},
      {"qmspace", {Word::Char, 0x2005}},
      {"plain", {Word::Plain}}, {"b", {Word::Bold}}, {"i", {Word::Italic}}, {"ul", {Word::Underline}},
      {"uld", {Word::Underline}}, {"uldb", {Word::Underline}}, {"ulw", {Word::Underline}},
      {"ulth", {Word::Underline}}, {"uldash", {Word::Underline}}, {"ulwave", {Word::Underline}},
      {"ulnone", {Word::UnderlineNone}}, {"strike", {Word::Strike}}, {"striked", {Word::Strike}},
      {"caps", {Word::Caps}}, {"scaps", {Word::Caps}}, {"super", {Word::Super}}, {"sub", {Word::Sub}},
      {"nosupersub", {Word::NoSuperSub}}, {"fs", {Word::FontSize}}, {"f", {Word::Font}},
      {"cf", {Word::ForeColor}}, {"highlight", {Word::Highlight}}, {"cb", {Word::BackColor}},
      {"chcbpat", {Word::BackColor}}, {"v", {Word::Hidden}},
      {"pard", {Word::Pard}}, {"ql", {Word::Left}}, {"qc", {Word::Center}}, {"qr", {Word::Right}},
      {"qj", {Word::Justify}}, {"li", {Word::LeftIndent}}, {"ri", {Word::RightIndent}},
      {"fi", {Word::FirstIndent}}, {"sb", {Word::SpaceBefore}}, {"sa", {Word::SpaceAfter}},
      {"intbl", {Word::InTable}}, {"itap", {Word::Itap}},
      {"fcharset", {Word::Charset}}, {"froman", {Word::FamilyRoman}}, {"fswiss", {Word::FamilySwiss}},
      {"fmodern", {Word::FamilyModern}}, {"fscript", {Word::FamilyScript}}, {"fdecor", {Word::FamilyDecor}},
      {"red", {Word::Red}}, {"green", {Word::Green}}, {"blue", {Word::Blue}},
      {"pngblip", {Word::PngBlip}}, {"jpegblip", {Word::JpegBlip}}, {"emfblip", {Word::EmfBlip}},
      {"wmetafile", {Word::WMetafile}}, {"dibitmap", {Word::DiBitmap}}, {"picw", {Word::PicW}},
      {"pich", {Word::PicH}}, {"picwgoal", {Word::PicWGoal}}, {"pichgoal", {Word::PicHGoal}},
      {"picscalex", {Word::PicScaleX}}, {"picscaley", {Word::PicScaleY}},
  };
  return words;
}

struct GroupState {
  Dest dest = Dest::Text;
  CharFormat format;
  // Key into fonts_; -1 until \deff or \f sets it, which reads bytes in the ANSI code page and
  // gives no family.
  int font = -1;
  bool hidden = false;
  ParaFormat para;
  bool inTable = false;
  int itap = 0;
  int uc = 1;
  int field = -1;
  std::optional<std::string> link;
  // Set only on the group that opened \pict or the list text and cleared on each child, so only
  // that group's close finishes the picture or marker.
  bool ownsPicture = false;
  bool ownsMarker = false;
};

// nameBytes are the raw name bytes from the font table, decoded only when a run first uses the
// font; charset -1 means none was given.
struct FontEntry {
  std::string nameBytes;
  int charset = -1;
  std::string generic;
  std::optional<std::string> family;  // decoded and cleaned on first use
};

// pendingNibble holds the first hex digit of a byte until its second arrives (-1 when none), so an
// odd last digit is never stored. Scales are percent, 100 by default.
struct PictureBuild {
  std::string bytes;
  int pendingNibble = -1;
  Picture::Kind kind = Picture::Kind::Other;
  int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

// One level of an open table with the row and cell being filled. cellOpen marks a cell begun by a
// paragraph even while its Blocks are empty, so that closing the level keeps it.
struct TableBuild {
  Table table;
  Row row;
  Cell cell;
  bool cellOpen = false;
};

// -1 for anything that is not a hex digit, which callers treat as a character to skip.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only letters, digits, blanks, "-" and "_" (and any non-ASCII letter) of a font name reach a style attribute.
std::string CleanFamily(const std::string& name) {
  // Bytes of 0x80 and above pass, so multi-byte UTF-8 letters stay whole; quotes, semicolons and
  // other punctuation are dropped, then blanks trimmed. A name with nothing left gives "", which
  // leaves the base font.
  std::string out;
  for (unsigned char c : name)
    if (c >= 0x80 || std::isalnum(c) || c == ' ' || c == '-' || c == '_') out += static_cast<char>(c);
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Accepts HYPERLINK in any letter case after leading blanks, skips switches, and takes the first
// other argument, quoted (up to the next quote, or the end when none) or bare (up to a blank), as
// the target that os::OpenableUrl judges. Other field kinds, a \l switch or no argument give
// nullopt, and then the result's runs carry no link.
std::optional<std::string> HyperlinkTarget(const std::string& instruction) {
  size_t i = instruction.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return std::nullopt;
  constexpr std::string_view kWord = "HYPERLINK";
  if (instruction.size() < i + kWord.size()) return std::nullopt;
  for (size_t k = 0; k < kWord.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(instruction[i + k])) != kWord[k]) return std::nullopt;
  i += kWord.size();
  while (i < instruction.size()) {
    while (i < instruction.size() && std::isspace(static_cast<unsigned char>(instruction[i]))) ++i;
    if (i >= instruction.size()) break;
    // Example: the instruction ' HYPERLINK \l "x"' gives nullopt here, while ' HYPERLINK "x"'
    // passes x on.
    if (instruction[i] == '\\') {
      // A switch; \l names a place inside the document, which has no address here.
      if (i + 1 < instruction.size() && instruction[i + 1] == 'l') return std::nullopt;
      while (i < instruction.size() && !std::isspace(static_cast<unsigned char>(instruction[i]))) ++i;
      continue;
    }
    std::string target;
    if (instruction[i] == '"') {
      const size_t end = instruction.find('"', i + 1);
      target = instruction.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    } else {
      const size_t end = instruction.find_first_of(" \t\r\n", i);
      target = instruction.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return os::OpenableUrl(target);
  }
  return std::nullopt;
}

// A bullet of the Symbol and Wingdings fonts as the Unicode character it draws: the font's own byte (read as
// Windows-1252) when `symbolFont`, or its private-use code U+F0xx.
std::string BulletOf(const std::string& marker, bool symbolFont) {
  // The symbol-font bytes U+00B7 and U+00A7 are mapped only for symbol fonts, since in other fonts
  // they are ordinary characters.
  static const std::pair<std::string_view, std::string_view> bullets[] = {
      {"\uF0B7", "\u2022"}, {"\uF0A7", "\u25AA"}, {"\uF0D8", "\u27A2"}, {"\uF076", "\u2756"}, {"\uF0FC", "\u2713"}};
  static const std::pair<std::string_view, std::string_view> symbolBytes[] = {{"\u00B7", "\u2022"}, {"\u00A7", "\u25AA"}};
  std::string out = marker;
  auto replace = [&out](std::string_view from, std::string_view to) {
    // Each search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size()) out.replace(at, from.size(), to);
  };
  for (const auto& [from, to] : bullets) replace(from, to);
  if (symbolFont)
    for (const auto& [from, to] : symbolBytes) replace(from, to);
  return out;
}

// True when bytes begin with signature; shorter bytes never match.
bool HasSignature(const std::string& bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// Holds the input as a view, so the input must outlive the Reader; one Reader reads one document.
class Reader {
 public:
  explicit Reader(std::string_view rtf) : in_(rtf) {}

  Document Read() {
    size_t start = 0;
    // A UTF-8 byte order mark, then blanks and NULs, may precede the document; input of nothing
    // else is an empty Document rather than an error.
    if (in_.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
    while (start < in_.size() && (std::isspace(static_cast<unsigned char>(in_[start])) || in_[start] == '\0'))
      ++start;
    if (start == in_.size()) return {};
    if (in_.substr(start, 5) != "{\\rtf") throw RtfError("not an RTF document (it does not begin with {\\rtf)");
    pos_ = start;
    Parse();
    // Bytes still buffered and a last paragraph with runs are placed as if the document ended with
    // \par, and EnsureDepth(0) then closes every table left open.
    FlushBytes();
    if (!paragraph_.Runs.empty()) PlaceParagraph(state_.inTable ? std::max(1, state_.itap) : 0);
    EnsureDepth(0);
    return std::move(doc_);
  }

 private:
  // Stops at the brace that closes the outermost group, so anything after it is ignored. CR, LF
  // and NUL are not text; a literal tab acts as \tab.
  void Parse() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        if (!CloseGroup()) return;
      } else if (c == '\\') {
        ++pos_;
        ControlWord();
      } else {
        ++pos_;
        if (c == '\r' || c == '\n' || c == '\0') continue;
        if (c == '\t') {
          Flush();
          Tab();
          continue;
        }
        TextByte(c);
      }
    }
  }

  void OpenGroup() {
    Flush();
    skip_ = 0;
    // The bound keeps stack_ finite: nesting beyond it is refused with RtfError.
    if (static_cast<int>(stack_.size()) >= kMaxGroupDepth)
      throw RtfError("groups nested deeper than " + std::to_string(kMaxGroupDepth));
    stack_.push_back(state_);
    state_.ownsPicture = false;
    state_.ownsMarker = false;
    if (state_.dest == Dest::Skip) {
      // Nothing below a skipped group is read, apart from the \ud part of \upr.
      starred_ = false;
      return;
    }
    // Consumes "\*" right after "{" so that Apply can tell the group is optional and skip it when
    // its destination is unknown. In skipped groups the "\*" is left to ControlSymbol, which
    // ignores it.
    starred_ = pos_ + 1 < in_.size() && in_[pos_] == '\\' && in_[pos_ + 1] == '*';
    if (starred_) pos_ += 2;
  }

  // False when the document's own group has closed.
  bool CloseGroup() {
    // The picture and marker are finished while state_ is still the owning group's, so
    // FinishPicture can read the surrounding group from stack_.back().
    Flush();
    skip_ = 0;
    // A brace with no open group ends parsing.
    if (stack_.empty()) return false;
    if (state_.ownsPicture) FinishPicture();
    if (state_.ownsMarker) FinishMarker();
    state_ = stack_.back();
    stack_.pop_back();
    // Popping the document's own group leaves stack_ empty and stops Parse.
    return !stack_.empty();
  }

  void ControlWord() {
    // A backslash at the very end of input is ignored.
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    const size_t nameStart = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    const std::string_view name = in_.substr(nameStart, pos_ - nameStart);
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    // A minus counts only when a digit follows; otherwise the word has no parameter.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
        std::isdigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      hasParam = true;
      // The running value is capped at 10^10 so a long digit string cannot overflow, and the clamp
      // below fits it into int. Example: \fs99999999999 becomes 2147483647, which FontSize then
      // clamps to 3276.
      param = std::min(param * 10 + (in_[pos_] - '0'), 10'000'000'000LL);
      ++pos_;
    }
    // One space after a word is its delimiter, not text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    const long long clamped = std::clamp(negative ? -param : param, -2'147'483'647LL, 2'147'483'647LL);
    Apply(name, hasParam, static_cast<int>(clamped));
  }

  void ControlSymbol(char c) {
    switch (c) {
      // \'hh is one byte in the current code page; without two hex digits the symbol is dropped
      // and the characters after it are read as text.
      case '\'': {
        const int hi = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
        const int lo = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) return;
        pos_ += 2;
        TextByte(static_cast<char>(hi * 16 + lo));
        return;
      }
      case '\\': case '{': case '}':
        TextByte(c);
        return;
      // A backslash before a line end means \par.
      case '\r': case '\n':
        Flush();
        if (state_.dest == Dest::Text) EndParagraph();
        return;
      case '~':
        Flush();
        Unicode(0xA0);
        return;
      case '_':
        Flush();
        Unicode(0x2011);
        return;
      case '*':  // meaningful only right after "{", where OpenGroup has taken it
      default:
        return;
    }
  }

  // What a destination word makes of the group that it opens.
  void Destination(Word w) {
    auto set = [this](Dest d) { state_.dest = d; };
    switch (w) {
      case Word::FontTable: set(Dest::FontTable); break;
      case Word::ColorTable: set(Dest::ColorTable); break;
      case Word::SkipGroup: set(Dest::Skip); break;
      // A new \pict starts an empty PictureBuild, which only this group's close turns into a
      // Picture.
      case Word::Pict:
        set(Dest::Picture);
        state_.ownsPicture = true;
        picture_ = PictureBuild{};
        break;
      // The picture inside \shppict is read; its \nonshppict alternative is skipped through Words,
      // so one copy shows.
      case Word::ShpPict: set(Dest::Text); break;
      // Each field gets its own instruction slot, so nested fields stay apart; the \fldinst and
      // \fldrslt groups inside inherit the index.
      case Word::Field:
        fields_.emplace_back();
        state_.field = static_cast<int>(fields_.size()) - 1;
        break;
      // \fldinst outside a \field has nowhere to collect to, so it is skipped.
      case Word::FldInst: set(state_.field >= 0 ? Dest::FieldInstruction : Dest::Skip); break;
      case Word::FldRslt:
        set(Dest::Text);
        // Reads the instruction collected so far; every run in the result inherits the link
        // through state_.
        if (state_.field >= 0) state_.link = HyperlinkTarget(fields_[static_cast<size_t>(state_.field)]);
        break;
      case Word::Upr: set(Dest::Upr); break;
      case Word::Ud: set(Dest::Text); break;
      case Word::NestTableProps: set(Dest::NestTableProps); break;
      case Word::ListText:
        // A marker is collected only from body text; \listtext inside another destination is
        // skipped.
        if (state_.dest == Dest::Text) {
          set(Dest::ListText);
          state_.ownsMarker = true;
          marker_ = {};
        } else {
          set(Dest::Skip);
        }
        break;
      default: break;
    }
  }

  // Words that put something into the text or end it where they stand.
  static bool MakesText(Word w) {
    // Destinations count too, so a group's text never joins a surrogate half from outside it.
    switch (w) {
      case Word::Par: case Word::Line: case Word::Tab: case Word::Cell: case Word::NestCell: case Word::Row:
      case Word::NestRow: case Word::ChFtn: case Word::Char:
        return true;
      default:
        return IsDestination(w);
    }
  }

  // Words that choose what a group's text is for, handled by Destination.
  static bool IsDestination(Word w) {
    switch (w) {
      case Word::FontTable: case Word::ColorTable: case Word::SkipGroup: case Word::Pict: case Word::ShpPict:
      case Word::Field: case Word::FldInst: case Word::FldRslt: case Word::Upr: case Word::Ud:
      case Word::NestTableProps: case Word::ListText:
        return true;
      default:
        return false;
    }
  }

  void Apply(std::string_view name, bool hasParam, int param) {
    const auto& words = Words();
    const auto it = words.find(name);
    const bool wasStarred = starred_;
    starred_ = false;

    // \bin is handled before any destination check, since its raw bytes must be jumped over even
    // in skipped groups, or they would be read as RTF.
    if (name == "bin") {
      Flush();
      // n is bounded by the bytes left, so a large count ends at the end of input; \bin with no or
      // a negative count skips nothing.
      const size_t n = hasParam && param > 0 ? std::min(static_cast<size_t>(param), in_.size() - pos_) : 0;
      if (state_.dest == Dest::Picture) picture_.bytes.append(in_.substr(pos_, n));
      pos_ += n;
      return;
    }
    if (state_.dest == Dest::Skip) return;
    if (state_.dest == Dest::Upr) {
      if (it != words.end() && it->second.word == Word::Ud) state_.dest = Dest::Text;
      else if (wasStarred) state_.dest = Dest::Skip;
      return;
    }
    // A starred word that is not a known destination makes the whole group optional content, which
    // is skipped.
    if (wasStarred && (it == words.end() || !IsDestination(it->second.word))) {
      Flush();
      state_.dest = Dest::Skip;
      return;
    }
    if (it == words.end()) {
      FlushBytes();
      skip_ = 0;
      return;
    }
    const Word w = it->second.word;
    if (w == Word::U) {
      FlushBytes();
      if (!hasParam) return;
      Unicode(param < 0 ? static_cast<char32_t>(param + 65536) : static_cast<char32_t>(param), true);
      skip_ = state_.uc;
      return;
    }
    // A high surrogate half waits for its low half across words that change no text (\uc, formatting).
    if (MakesText(w)) Flush();
    else FlushBytes();
    skip_ = 0;
    if (IsDestination(w)) {
      Destination(w);
      return;
    }
    // Table, picture and nested-row-property groups take only their own words; the switch below
    // serves every other destination.
    switch (state_.dest) {
      case Dest::FontTable: FontTableWord(w, param); return;
      case Dest::ColorTable: ColorTableWord(w, param); return;
      case Dest::Picture: PictureWord(w, param); return;
      case Dest::NestTableProps:
        // \nestrow stands inside \nesttableprops, so the nested row ends here, at the current
        // depth and at least 2.
        if (w == Word::NestRow) EndRow(std::max(2, state_.itap));
        if (w == Word::RowDefinition) rowCells_ = 0;
        if (w == Word::CellEdge) ++rowCells_;
        return;
      default: break;
    }
    // A toggle with no parameter is on; \b0 turns it off.
    const int on = hasParam ? param : 1;
    CharFormat& f = state_.format;
    ParaFormat& p = state_.para;
    switch (w) {
      case Word::AnsiCpg: if (param > 0) ansiCodePage_ = param; break;
      case Word::Ansi: ansiCodePage_ = 1252; break;
      case Word::Mac: ansiCodePage_ = 10000; break;
      case Word::Pc: ansiCodePage_ = 437; break;
      case Word::Pca: ansiCodePage_ = 850; break;
      // Until body text appears, \deff also sets the current font, so text before any \f uses it;
      // after that only \plain picks it up.
      case Word::DefFont:
        defaultFont_ = param;
        if (!bodySeen_) state_.font = param;
        break;
      // \par in other destinations, such as a list marker or a field instruction, ends nothing.
      case Word::Par: if (state_.dest == Dest::Text) EndParagraph(); break;
      case Word::Line: if (Showing()) AddRun(Run::Kind::LineBreak); break;
      case Word::Tab: Tab(); break;
      case Word::Cell: if (state_.dest == Dest::Text) EndCell(1); break;
      case Word::NestCell: if (state_.dest == Dest::Text) EndCell(std::max(2, state_.itap)); break;
      case Word::Row: if (state_.dest == Dest::Text) EndRow(1); break;
      case Word::NestRow: if (state_.dest == Dest::Text) EndRow(std::max(2, state_.itap)); break;
      case Word::RowDefinition: rowCells_ = 0; break;
      case Word::CellEdge: ++rowCells_; break;
      case Word::Uc: state_.uc = std::clamp(param, 0, 16); break;
      // Footnote references are numbered 1, 2, ... across the document; the footnote text itself
      // is in a skipped group.
      case Word::ChFtn: if (Showing()) AppendText(std::to_string(++footnotes_)); break;
      case Word::Char: Unicode(it->second.ch); break;
      case Word::Plain:
        f = {};
        state_.font = defaultFont_;
        state_.hidden = false;
        break;
      case Word::Bold: f.Bold = on != 0; break;
      case Word::Italic: f.Italic = on != 0; break;
      case Word::Underline: f.Underline = on != 0; break;
      case Word::UnderlineNone: f.Underline = false; break;
      case Word::Strike: f.Strike = on != 0; break;
      case Word::Caps: f.AllCaps = on != 0; break;
      case Word::Super: f.Shift = VerticalShift::Super; break;
      case Word::Sub: f.Shift = VerticalShift::Sub; break;
      case Word::NoSuperSub: f.Shift = VerticalShift::None; break;
      // \fs gives half-points; without a value it returns to the base size, and 3276 caps the size
      // at 1638pt.
      case Word::FontSize: f.HalfPoints = hasParam ? std::clamp(param, 0, 3276) : 0; break;
      case Word::Font: state_.font = param; break;
      case Word::ForeColor: f.Color = ColorAt(param); break;
      case Word::Highlight: case Word::BackColor: f.Background = ColorAt(param); break;
      case Word::Hidden: state_.hidden = on != 0; break;
      // \pard also leaves the table; a following \intbl or \itap puts the paragraph back in.
      case Word::Pard:
        p = {};
        state_.inTable = false;
        state_.itap = 0;
        break;
      case Word::Left: p.Align = Alignment::Left; break;
      case Word::Center: p.Align = Alignment::Center; break;
      case Word::Right: p.Align = Alignment::Right; break;
      case Word::Justify: p.Align = Alignment::Justify; break;
      case Word::LeftIndent: p.LeftIndent = Twips(param); break;
      case Word::RightIndent: p.RightIndent = Twips(param); break;
      case Word::FirstIndent: p.FirstIndent = Twips(param); break;
      case Word::SpaceBefore: p.SpaceBefore = std::max(0, Twips(param)); break;
      case Word::SpaceAfter: p.SpaceAfter = std::max(0, Twips(param)); break;
      case Word::InTable: state_.inTable = true; break;
      // \itap gives the nesting depth, 0 being body text; refusing depths over the bound keeps
      // tables_ finite.
      case Word::Itap:
        if (param > kMaxTableDepth) throw RtfError("tables nested deeper than " + std::to_string(kMaxTableDepth));
        state_.itap = std::max(0, param);
        state_.inTable = state_.itap > 0;
        break;
      default: break;
    }
  }

  static int Twips(int v) { return std::clamp(v, -31680, 31680); }  // 22 inches either way

  // An index past the table, or an entry with no component (such as the usual leading ";" for the
  // automatic colour), gives no colour, so the run keeps its default.
  std::optional<Rgb> ColorAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= colors_.size()) return std::nullopt;
    return colors_[static_cast<size_t>(index)];
  }

  // \fN inside the table creates or reuses entry N and makes it current until the next ";"; the
  // other words apply to that entry and are ignored before any \f.
  void FontTableWord(Word w, int param) {
    switch (w) {
      case Word::Font: tableFont_ = &fonts_[param]; break;
      case Word::Charset: if (tableFont_) tableFont_->charset = param; break;
      case Word::FamilyRoman: if (tableFont_) tableFont_->generic = "serif"; break;
      case Word::FamilySwiss: if (tableFont_) tableFont_->generic = "sans-serif"; break;
      case Word::FamilyModern: if (tableFont_) tableFont_->generic = "monospace"; break;
      case Word::FamilyScript: if (tableFont_) tableFont_->generic = "cursive"; break;
      case Word::FamilyDecor: if (tableFont_) tableFont_->generic = "fantasy"; break;
      default: break;
    }
  }

  void ColorTableWord(Word w, int param) {
    // Negative components or those over 255 are clamped into a byte.
    const auto v = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
    switch (w) {
      case Word::Red: pendingColor_.R = v; colorSet_ = true; break;
      case Word::Green: pendingColor_.G = v; colorSet_ = true; break;
      case Word::Blue: pendingColor_.B = v; colorSet_ = true; break;
      default: break;
    }
  }

  // Sizes are kept as given and turned into pixels by FinishPicture; scales are clamped to 1..1000
  // percent.
  void PictureWord(Word w, int param) {
    switch (w) {
      case Word::PngBlip: picture_.kind = Picture::Kind::Png; break;
      case Word::JpegBlip: picture_.kind = Picture::Kind::Jpeg; break;
      case Word::EmfBlip: picture_.kind = Picture::Kind::Emf; break;
      case Word::WMetafile: picture_.kind = Picture::Kind::Wmf; break;
      case Word::DiBitmap: picture_.kind = Picture::Kind::Dib; break;
      case Word::PicW: picture_.picw = std::max(0, param); break;
      case Word::PicH: picture_.pich = std::max(0, param); break;
      case Word::PicWGoal: picture_.goalw = std::max(0, param); break;
      case Word::PicHGoal: picture_.goalh = std::max(0, param); break;
      case Word::PicScaleX: picture_.scalex = std::clamp(param, 1, 1000); break;
      case Word::PicScaleY: picture_.scaley = std::clamp(param, 1, 1000); break;
      default: break;
    }
  }

  void FinishPicture() {
    Picture pic;
    pic.Type = picture_.kind;
    // A PNG or JPEG whose bytes lack the format's signature is kept only as its size.
    if (pic.Type == Picture::Kind::Png && !HasSignature(picture_.bytes, "\x89PNG\r\n\x1a\n"))
      pic.Type = Picture::Kind::Other;
    if (pic.Type == Picture::Kind::Jpeg && !HasSignature(picture_.bytes, "\xFF\xD8\xFF"))
      pic.Type = Picture::Kind::Other;
    const bool blip = picture_.kind == Picture::Kind::Png || picture_.kind == Picture::Kind::Jpeg ||
                      picture_.kind == Picture::Kind::Dib;
    auto side = [&](int goal, int natural, int scale) {
      // Goals are twips; a blip's or bitmap's natural size is pixels, a metafile's hundredths of a millimetre.
      const double px = goal > 0 ? goal / 15.0 : blip ? natural : natural / 26.4583;
      return std::min(px * scale / 100.0, 20000.0);
    };
    // Example: \picwgoal2880 gives 2880 / 15 = 192 px at 96 per inch, and \picscalex50 halves it
    // to 96; a WMF with \picw2646 and no goal gives 2646 / 26.4583, about 100 px. Each side is
    // capped at 20000 px.
    pic.WidthPx = side(picture_.goalw, picture_.picw, picture_.scalex);
    pic.HeightPx = side(picture_.goalh, picture_.pich, picture_.scaley);
    // The bytes of an Other picture are dropped.
    if (pic.Type != Picture::Kind::Other) pic.Bytes = std::move(picture_.bytes);
    picture_ = PictureBuild{};
    // The picture shows where its group stands, in the format of the group around it.
    const GroupState saved = state_;
    // stack_ is not empty here, since only CloseGroup calls this, after its own check.
    state_ = stack_.back();
    // A picture in a hidden or non-body group is discarded without entering Pictures, so each
    // entry of Pictures has its run.
    if (Showing()) {
      doc_.Pictures.push_back(std::move(pic));
      AddRun(Run::Kind::Picture).PictureIndex = static_cast<int>(doc_.Pictures.size()) - 1;
    }
    state_ = saved;
  }

  // Text reaches the body only from text destinations outside \v hidden text.
  bool Showing() const { return state_.dest == Dest::Text && !state_.hidden; }

  void TextByte(char c) {
    switch (state_.dest) {
      case Dest::Text:
      case Dest::FieldInstruction:
      case Dest::ListText:
        if (skip_ > 0) {
          --skip_;
          return;
        }
        // Control bytes are not text.
        if (static_cast<unsigned char>(c) < 0x20) return;
        {
          const int cp = CodePage();
          // Bytes of another code page, or after a waiting surrogate half, are decoded as their
          // own piece; bytes of one page are decoded together so that multi-byte code pages keep
          // their pairs.
          if (highSurrogate_ || (!bytes_.empty() && cp != bytesCodePage_)) Flush();
          bytesCodePage_ = cp;
          bytes_ += c;
        }
        return;
      case Dest::FontTable:
        // ";" ends the current font's name; name bytes before any \f are dropped.
        if (c == ';') {
          tableFont_ = nullptr;
        } else if (tableFont_) {
          tableFont_->nameBytes += c;
        }
        return;
      case Dest::ColorTable:
        // Each ";" adds one entry even with no component, so indices match \cf and \cb numbers.
        if (c == ';') {
          colors_.push_back(colorSet_ ? std::optional<Rgb>(pendingColor_) : std::nullopt);
          pendingColor_ = {};
          colorSet_ = false;
        }
        return;
      case Dest::Picture: {
        const int v = HexValue(c);
        // Blanks and other non-hex characters between digits are skipped.
        if (v < 0) return;
        if (picture_.pendingNibble < 0) {
          picture_.pendingNibble = v;
        } else {
          picture_.bytes += static_cast<char>(picture_.pendingNibble * 16 + v);
          picture_.pendingNibble = -1;
        }
        return;
      }
      default:
        return;
    }
  }

  // The current font's charset picks the code page; fonts not in the table and charsets without a
  // page fall back to \ansicpg. Example: a font with \fcharset204 reads bytes as 1251.
  int CodePage() const {
    const auto it = fonts_.find(state_.font);
    if (it != fonts_.end()) {
      const int cp = CodePageOfCharset(it->second.charset);
      if (cp) return cp;
    }
    return ansiCodePage_;
  }

  // Pending code-page bytes and a surrogate half without its partner reach the text before anything else.
  void Flush() {
    if (highSurrogate_) {
      highSurrogate_ = 0;
      EmitText(u8"\uFFFD");
    }
    FlushBytes();
  }

  void FlushBytes() {
    // Decodes with the code page the bytes were gathered under, not the current one, since a font
    // change can come before the flush.
    if (bytes_.empty()) return;
    std::string text;
    decoder_.AppendUtf8(bytesCodePage_, bytes_, text);
    // Writers put single-byte bullets in fonts of any charset (OpenSymbol as Shift-JIS): a marker that its code
    // page cannot read is read as Windows-1252.
    if (state_.dest == Dest::ListText && text.find("\uFFFD") != std::string::npos) {
      text.clear();
      decoder_.AppendUtf8(1252, bytes_, text);
    }
    bytes_.clear();
    EmitText(text);
  }

  void EmitText(std::string_view text) {
    // Field instruction text goes only to its field, marker text to marker_, and other text to the
    // body only when shown.
    if (state_.dest == Dest::FieldInstruction) {
      if (state_.field >= 0) fields_[static_cast<size_t>(state_.field)] += text;
    } else if (state_.dest == Dest::ListText) {
      if (state_.hidden || text.empty()) return;
      if (marker_.Text.empty()) {
        // The marker takes the format and font in force when its first non-empty text arrives.
        marker_.Format = RunFormat();
        markerSymbol_ = SymbolFont();
      }
      marker_.Text += text;
    } else if (Showing()) {
      AppendText(text);
    }
  }

  // Lets u8 literals, whose type is char8_t, pass as text.
  void EmitText(const char8_t* text) { EmitText(std::string_view(reinterpret_cast<const char*>(text))); }

  void Unicode(char32_t cp, bool fromU = false) {
    if (fromU && cp >= 0xD800 && cp < 0xDC00) {
      if (highSurrogate_) EmitText(u8"\uFFFD");
      highSurrogate_ = cp;
      return;
    }
    // Control characters other than tab carry no text.
    if (cp < 0x20 && cp != '\t') return;
    std::string utf8;
    if (cp >= 0xDC00 && cp < 0xE000 && highSurrogate_) {
      cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00);
      highSurrogate_ = 0;
    } else if (highSurrogate_) {
      highSurrogate_ = 0;
      text::AppendUtf8(utf8, 0xFFFD);
    }
    text::AppendUtf8(utf8, cp);
    EmitText(utf8);
  }

  void Tab() {
    // Tabs in other destinations, such as field instructions, are dropped.
    if (state_.dest == Dest::ListText) EmitText(" ");  // the tab after a number or bullet
    else if (Showing()) AppendText("\t");
  }

  // Charset 2 is the symbol charset.
  bool SymbolFont() const {
    const auto it = fonts_.find(state_.font);
    return it != fonts_.end() && it->second.charset == 2;
  }

  // The list item's marker on the paragraph, unless it is blank (the empty outline number of a heading).
  void FinishMarker() {
    Run marker = std::move(marker_);
    marker_ = {};
    // A marker of only spaces, or none, leaves the paragraph without one.
    if (marker.Text.find_first_not_of(' ') == std::string::npos) return;
    marker.Text = BulletOf(marker.Text, markerSymbol_);
    // Once its bullet is a Unicode character, the marker drops the symbol font so that the
    // character is drawn in the base font.
    if (markerSymbol_) marker.Format.FontFamily.clear(), marker.Format.GenericFamily.clear();
    paragraph_.Marker = std::move(marker);
  }

  // The group's formatting plus the current font's family, decoded with the font's own code page
  // (or \ansicpg) on first use and cached in the entry. A font number with no table entry leaves
  // the family empty.
  CharFormat RunFormat() {
    CharFormat f = state_.format;
    const auto it = fonts_.find(state_.font);
    if (it != fonts_.end()) {
      FontEntry& font = it->second;
      if (!font.family) {
        std::string name;
        const int cp = CodePageOfCharset(font.charset);
        decoder_.AppendUtf8(cp ? cp : ansiCodePage_, font.nameBytes, name);
        font.family = CleanFamily(name);
      }
      f.FontFamily = *font.family;
      f.GenericFamily = font.generic;
    }
    return f;
  }

  Run& AddRun(Run::Kind kind) {
    // Once set, \deff no longer changes the current font. The returned reference is valid only
    // until the next push to Runs.
    bodySeen_ = true;
    Run r;
    r.Type = kind;
    r.Format = RunFormat();
    r.Link = state_.link;
    paragraph_.Runs.push_back(std::move(r));
    return paragraph_.Runs.back();
  }

  void AppendText(std::string_view text) {
    if (text.empty()) return;
    bodySeen_ = true;
    CharFormat f = RunFormat();
    // Text joins the last run when format and link match, so a word split by \'hh escapes or empty
    // groups stays one run.
    if (!paragraph_.Runs.empty()) {
      Run& last = paragraph_.Runs.back();
      if (last.Type == Run::Kind::Text && last.Format == f && last.Link == state_.link) {
        last.Text += text;
        return;
      }
    }
    Run& r = AddRun(Run::Kind::Text);
    r.Text = std::string(text);
  }

  void EndParagraph() {
    // A paragraph in a table goes to the cell at its \itap depth, 1 for a bare \intbl, else to the
    // document; an empty paragraph is placed too, giving a blank line.
    bodySeen_ = true;
    PlaceParagraph(state_.inTable ? std::max(1, state_.itap) : 0);
  }

  void PlaceParagraph(int depth) {
    // The paragraph takes the formatting in force at its end, so \qc anywhere in it centres all of
    // it.
    paragraph_.Format = state_.para;
    EnsureDepth(depth);
    Container(depth).push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  std::vector<Block>& Container(int depth) {
    // Depth 0 is the document; depth d is the open cell of tables_[d - 1], which EnsureDepth must
    // have created.
    return depth == 0 ? doc_.Blocks : tables_[static_cast<size_t>(depth) - 1].cell.Blocks;
  }

  void EnsureDepth(int depth) {
    // Closes levels deeper than depth, each table going with its pending cell and row into the
    // cell (or document) around it, and a table with no rows is dropped. Missing levels are then
    // opened empty, and the innermost level's cell is marked open.
    while (static_cast<int>(tables_.size()) > depth) {
      TableBuild t = std::move(tables_.back());
      tables_.pop_back();
      if (t.cellOpen || !t.cell.Blocks.empty()) t.row.Cells.push_back(std::move(t.cell));
      if (!t.row.Cells.empty()) t.table.Rows.push_back(std::move(t.row));
      if (!t.table.Rows.empty()) Container(static_cast<int>(tables_.size())).push_back(std::move(t.table));
    }
    while (static_cast<int>(tables_.size()) < depth) tables_.emplace_back();
    if (depth > 0) tables_.back().cellOpen = true;
  }

  void EndCell(int depth) {
    bodySeen_ = true;
    // Any pending paragraph goes into the cell first; the cell is then closed even when empty, so
    // an empty cell keeps its column.
    if (!paragraph_.Runs.empty()) PlaceParagraph(depth);
    EnsureDepth(depth);
    TableBuild& t = tables_[static_cast<size_t>(depth) - 1];
    t.row.Cells.push_back(std::move(t.cell));
    t.cell = {};
    t.cellOpen = false;
  }

  void EndRow(int depth) {
    // Text after the last \cell still counts as a cell.
    if (!paragraph_.Runs.empty()) EndCell(depth);
    EnsureDepth(depth);
    TableBuild& t = tables_[static_cast<size_t>(depth) - 1];
    // A cell with content but no \cell is closed too.
    if (!t.cell.Blocks.empty()) {
      t.row.Cells.push_back(std::move(t.cell));
      t.cell = {};
    }
    t.cellOpen = false;
    // Empty cells beyond the row's defined cells (LibreOffice writes one) are not part of the row.
    while (rowCells_ > 0 && t.row.Cells.size() > static_cast<size_t>(rowCells_) && t.row.Cells.back().Blocks.empty())
      t.row.Cells.pop_back();
    // Example: after two \cellx, a row of three cells whose last is empty keeps two; a row with no
    // cells adds nothing.
    if (!t.row.Cells.empty()) t.table.Rows.push_back(std::move(t.row));
    t.row = {};
  }

  // A view of the caller's input.
  std::string_view in_;
  size_t pos_ = 0;
  // Set by OpenGroup when the group began with "\*"; read and cleared by the first word after it.
  bool starred_ = false;
  GroupState state_;
  // One entry per open group, holding the state to restore when it closes.
  std::vector<GroupState> stack_;
  Document doc_;
  Paragraph paragraph_;
  // One entry per open table level, outermost first; its size is the current nesting depth.
  std::vector<TableBuild> tables_;
  std::map<int, FontEntry> fonts_;
  // The font-table entry being named; pointers into a std::map stay valid as entries are added.
  FontEntry* tableFont_ = nullptr;
  std::vector<std::optional<Rgb>> colors_;
  Rgb pendingColor_;
  bool colorSet_ = false;
  PictureBuild picture_;
  // The list marker being collected, which FinishMarker moves onto paragraph_.
  Run marker_;
  bool markerSymbol_ = false;  // the marker's text is in a font of the symbol charset
  std::vector<std::string> fields_;  // the instruction text of each field
  // Set by \ansicpg, \ansi, \mac, \pc or \pca; 1252 when none is given.
  int ansiCodePage_ = 1252;
  int defaultFont_ = -1;
  // Set by the first run and by each paragraph or cell end.
  bool bodySeen_ = false;
  int footnotes_ = 0;
  int rowCells_ = 0;  // \cellx of the last row definition
  int skip_ = 0;
  char32_t highSurrogate_ = 0;
  // Undecoded text bytes, all of code page bytesCodePage_.
  std::string bytes_;
  int bytesCodePage_ = 1252;
  CodePageDecoder decoder_;
};

}  // namespace

// The Reader lives only for this call, so its view of rtf stays valid while it reads.
Document ReadRtf(std::string_view rtf) { return Reader(rtf).Read(); }

}  // namespace richtext
