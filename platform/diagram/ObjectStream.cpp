/*
 * Parses the text form of a component stream held in memory into a tree of Object values, and
 * throws DiagramError carrying the current line at the first malformed token. One Reader walks the
 * bytes with a position and a line counter that all its methods share. ReadRoot checks the opening
 * word, ReadObject reads names, properties and nested objects up to "end", and ReadValue picks the
 * string, number, set, list, collection or binary reader by a value's first character. Depth is
 * passed down the recursion so that too deep nesting fails before the stack grows further.
 */
#include "platform/diagram/ObjectStream.h"

#include <cctype>
#include <charconv>

#include "platform/os/Text8Bit.h"

namespace diagram {
namespace {

// ASCII only: the stream's names are ASCII, and the C library's classes would follow the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c) || c == '.'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `b` is lower case.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != b[i]) return false;
  return true;
}

// Returns -1 for any non-hex byte, which callers use both as a stop signal and as a failure.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  Object ReadRoot() {
    SkipSpace();
    if (AtEnd()) Fail("the stream is empty");
    // A stream starting with "TPF0" is refused here rather than failing later as a bad word.
    if (in_.substr(0, 4) == "TPF0") Fail("the binary form of the stream is not read, only its text form");
    const std::string_view word = Ident("\"object\"");
    if (!IsObjectWord(word)) Fail("\"object\" expected, found \"" + std::string(word) + "\"");
    Object root = ReadObject(0);
    SkipSpace();
    // Blanks and NUL bytes after the root's "end" may come in any mix; any other byte fails below.
    while (!AtEnd() && in_[pos_] == '\0') {
      ++pos_;
      SkipSpace();
    }
    if (!AtEnd()) Fail("text after the last \"end\"");
    return root;
  }

 private:
  // The line in the message is the one reached so far, counted only by SkipSpace.
  [[noreturn]] void Fail(const std::string& what) const {
    throw DiagramError("line " + std::to_string(line_) + ": " + what);
  }

  bool AtEnd() const { return pos_ >= in_.size(); }
  // Returns '\0' at the end, so comparisons with real characters fail there without a separate
  // AtEnd test; a NUL byte in the input looks the same.
  char Peek() const { return AtEnd() ? '\0' : in_[pos_]; }

  // The only place '\n' is counted, so every reader must skip blanks through here for line numbers
  // to stay right.
  void SkipSpace() {
    while (!AtEnd()) {
      const char c = in_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  void Expect(char c, const std::string& what) {
    SkipSpace();
    if (Peek() != c) Fail(std::string(what) + " expected" + Found());
    ++pos_;
  }

  // Printable bytes are quoted, others given as their decimal value, so a message never embeds a
  // control byte.
  std::string Found() const {
    if (AtEnd()) return " at the end of the stream";
    const char c = in_[pos_];
    if (std::isprint(static_cast<unsigned char>(c))) return std::string(", found \"") + c + "\"";
    return ", found byte " + std::to_string(static_cast<unsigned char>(c));
  }

  // The result views the input. A name cannot start with a digit or '.', but '.' may follow, so
  // "Strings.Strings" is one name.
  std::string_view Ident(const char* what) {
    SkipSpace();
    if (!IsIdentStart(Peek())) Fail(std::string(what) + " expected" + Found());
    const size_t start = pos_;
    while (!AtEnd() && IsIdentChar(in_[pos_])) ++pos_;
    return in_.substr(start, pos_ - start);
  }

  static bool IsObjectWord(std::string_view w) {
    return SameWord(w, "object") || SameWord(w, "inherited") || SameWord(w, "inline");
  }

  void Enter(int depth) const {
    // The root enters at depth 0, so 64 levels from 0 to 63 are allowed and the 65th fails.
    if (depth >= kMaxNesting) Fail("nested deeper than " + std::to_string(kMaxNesting));
  }

  // After "object": [Name ":"] ClassName ["[" index "]"], then properties and objects up to "end".
  Object ReadObject(int depth) {
    Enter(depth);
    Object obj;
    obj.Properties.reserve(8);  // a block has about six
    const std::string_view first = Ident("an object's name or class");
    SkipSpace();
    // A ':' after the first word makes that word the object's name and the next word its class.
    if (Peek() == ':') {
      ++pos_;
      obj.Name = first;
      obj.ClassName = Ident("a class name");
    } else {
      obj.ClassName = first;
    }
    SkipSpace();
    if (Peek() == '[') {
      ++pos_;
      // The index is read only to be checked and skipped; its value is dropped.
      ReadNumber();
      Expect(']', "\"]\"");
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("\"end\" of object \"" + obj.Name + "\" missing");
      const std::string_view word = Ident("a property, an object or \"end\"");
      // "end" is tested before the object words and properties, in any letter case.
      if (SameWord(word, "end")) return obj;
      if (IsObjectWord(word)) {
        obj.Children.push_back(ReadObject(depth + 1));
        continue;
      }
      Expect('=', "\"=\" after property \"" + std::string(word) + "\"");
      obj.Properties.push_back({std::string(word), ReadValue(depth + 1)});
    }
  }

  Value ReadValue(int depth) {
    Enter(depth);
    SkipSpace();
    const char c = Peek();
    Value v;
    // A value opening with '#' is a string too, since a string may start with a character code.
    if (c == '\'' || c == '#') {
      v.Type = Value::Kind::String;
      v.Text = ReadString();
    } else if (c == '-' || c == '+' || c == '$' || IsDigit(c)) {
      v = ReadNumber();
    } else if (c == '[') {
      ++pos_;
      v.Type = Value::Kind::Set;
      ReadSet(v.Elements);
    } else if (c == '(') {
      ++pos_;
      v.Type = Value::Kind::List;
      // List items are separated only by blanks; the ')' is consumed after the loop.
      for (;;) {
        SkipSpace();
        if (AtEnd()) Fail("\")\" of a list missing");
        if (Peek() == ')') break;
        v.Items.push_back(ReadValue(depth + 1));
      }
      ++pos_;
    } else if (c == '<') {
      ++pos_;
      v.Type = Value::Kind::Collection;
      // The collection passes its own depth on; ReadCollection adds one for each item's values.
      ReadCollection(v.Collection, depth);
    } else if (c == '{') {
      ++pos_;
      v.Type = Value::Kind::Binary;
      v.Text = ReadBinary();
    } else if (IsIdentStart(c)) {
      v.Type = Value::Kind::Identifier;
      v.Text = std::string(Ident("a value"));
    } else {
      Fail("a value expected" + Found());
    }
    return v;
  }

  // Quoted pieces and #codes, joined directly or by "+" across lines.
  std::string ReadString() {
    std::string out, units;  // units: UTF-16LE bytes of the #codes not yet decoded
    // Pending #codes are decoded before each quoted piece and at the end, so a surrogate pair
    // written as two #codes is decoded as one character.
    auto flushUnits = [&] {
      out += os::Utf16LeToUtf8(units);
      units.clear();
    };
    for (;;) {
      const char c = Peek();
      if (c == '\'') {
        ++pos_;
        std::string piece;
        for (;;) {
          const size_t stop = in_.find_first_of("'\r\n", pos_);
          // A quote ends the piece; reaching CR, LF or the end first fails, as a piece cannot span
          // lines.
          if (stop == std::string_view::npos || in_[stop] != '\'') Fail("a string cut before its closing quote");
          piece.append(in_.substr(pos_, stop - pos_));
          pos_ = stop + 1;
          // Two quotes in a row stand for one, e.g. 'it''s' reads as it's.
          if (Peek() != '\'') break;
          piece += '\'';  // a doubled quote
          ++pos_;
        }
        flushUnits();
        // Quoted bytes that are already valid UTF-8 are kept as they are; any others go to
        // os::DecodeUtf8OrCp1251.
        out += os::IsValidUtf8(piece) ? piece : os::DecodeUtf8OrCp1251(piece);
      } else if (c == '#') {
        ++pos_;
        // ReadNumber also takes $hex, so #$41 is accepted; a float code fails below.
        const Value code = ReadNumber();
        if (code.Type != Value::Kind::Integer || code.Integer < 0 || code.Integer > 0xFFFF)
          Fail("a character code outside 0..65535");
        // Low byte first: #1079 is 0x0437, giving the bytes 0x37 then 0x04.
        units += static_cast<char>(code.Integer & 0xFF);
        units += static_cast<char>(code.Integer >> 8);
      } else {
        // A "+" on this line or the next joins the next piece.
        const size_t save = pos_;
        const int saveLine = line_;
        SkipSpace();
        if (Peek() == '+') {
          ++pos_;
          SkipSpace();
          if (Peek() != '\'' && Peek() != '#') Fail("a string piece expected after \"+\"" + Found());
          continue;
        }
        // Without a '+', position and line go back so the caller's own SkipSpace counts these
        // newlines once and not twice.
        pos_ = save;
        line_ = saveLine;
        flushUnits();
        return out;
      }
    }
  }

  Value ReadNumber() {
    SkipSpace();
    Value v;
    const size_t start = pos_;
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
      negative = Peek() == '-';
      ++pos_;
    }
    if (Peek() == '$') {
      ++pos_;
      const size_t digits = pos_;
      std::uint64_t n = 0;
      while (!AtEnd() && HexValue(in_[pos_]) >= 0) {
        // At most 16 digits keep n within 64 bits; a 17th digit fails before it is added.
        if (pos_ - digits >= 16) Fail("a hexadecimal number longer than 16 digits");
        n = n * 16 + static_cast<unsigned>(HexValue(in_[pos_++]));
      }
      if (pos_ == digits) Fail("hexadecimal digits expected after \"$\"");
      // The sign is applied modulo 2^64, so -$1 reads as -1 and so does $FFFFFFFFFFFFFFFF.
      v.Integer = static_cast<std::int64_t>(negative ? 0 - n : n);
      return v;
    }
    const size_t digits = pos_;
    bool isFloat = false;
    while (!AtEnd()) {
      const char c = in_[pos_];
      if (IsDigit(c)) {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E') {
        isFloat = true;
        ++pos_;
        if ((c == 'e' || c == 'E') && (Peek() == '-' || Peek() == '+')) ++pos_;
      } else {
        break;
      }
    }
    // A sign with no digit after it, such as a lone "-", fails here; a lone "." passes and fails
    // as malformed below.
    if (pos_ == digits) Fail("a number expected" + Found());
    // from_chars rejects a leading '+', so it is stepped over; a '-' is left for from_chars to
    // read.
    const char* first = in_.data() + start + (in_[start] == '+' ? 1 : 0);
    const char* last = in_.data() + pos_;
    if (isFloat) {
      v.Type = Value::Kind::Float;
      const auto r = std::from_chars(first, last, v.Float);
      if (r.ec != std::errc() || r.ptr != last) Fail("a malformed number");
      // Currency, single and date values carry a type letter.
      if (!AtEnd() && (in_[pos_] == 's' || in_[pos_] == 'c' || in_[pos_] == 'd')) ++pos_;
    } else {
      const auto r = std::from_chars(first, last, v.Integer);
      if (r.ec != std::errc() || r.ptr != last) Fail("a number outside the 64-bit range");
    }
    return v;
  }

  // Elements are kept as text, numbers as written: "[1, $10]" gives "1" and "$10". A trailing
  // comma fails, as ']' is then read as a number.
  void ReadSet(std::vector<std::string>& elements) {
    SkipSpace();
    if (Peek() == ']') {
      ++pos_;
      return;
    }
    for (;;) {
      SkipSpace();
      if (IsIdentStart(Peek())) {
        elements.emplace_back(Ident("a set element"));
      } else {
        const size_t start = pos_;
        ReadNumber();
        elements.emplace_back(in_.substr(start, pos_ - start));
      }
      SkipSpace();
      if (Peek() == ']') {
        ++pos_;
        return;
      }
      Expect(',', "\",\" or \"]\" in a set");
    }
  }

  // Each item becomes one property list; an item holds only "name = value" pairs up to "end", not
  // nested objects.
  void ReadCollection(std::vector<std::vector<Property>>& items, int depth) {
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("\">\" of a collection missing");
      if (Peek() == '>') {
        ++pos_;
        return;
      }
      const std::string_view word = Ident("\"item\" or \">\"");
      if (!SameWord(word, "item")) Fail("\"item\" expected, found \"" + std::string(word) + "\"");
      SkipSpace();
      if (Peek() == '[') {
        ++pos_;
        ReadNumber();
        Expect(']', "\"]\"");
      }
      std::vector<Property>& props = items.emplace_back();
      for (;;) {
        SkipSpace();
        if (AtEnd()) Fail("\"end\" of a collection item missing");
        const std::string_view name = Ident("a property or \"end\"");
        if (SameWord(name, "end")) break;
        Expect('=', "\"=\" after property \"" + std::string(name) + "\"");
        props.push_back({std::string(name), ReadValue(depth + 1)});
      }
    }
  }

  // Blanks and newlines may fall anywhere, even inside a pair, and the high digit comes first: "{4
  // 1}" gives the byte 0x41.
  std::string ReadBinary() {
    std::string bytes;
    int high = -1;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("\"}\" of binary data missing");
      const char c = in_[pos_++];
      if (c == '}') break;
      const int v = HexValue(c);
      if (v < 0) Fail("a hexadecimal digit expected in binary data");
      if (high < 0) {
        high = v;
      } else {
        bytes += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
    if (high >= 0) Fail("binary data with an odd number of digits");
    return bytes;
  }

  // Not owned: the input must outlive the Reader, but every name and text stored in an Object is
  // copied into a std::string.
  std::string_view in_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

// A linear scan with case-sensitive comparison; a later duplicate of the name is never returned.
const Value* Object::Find(std::string_view name) const {
  for (const Property& p : Properties)
    if (p.Name == name) return &p.Val;
  return nullptr;
}

Object ReadObjectStream(std::string_view stream) { return Reader(stream).ReadRoot(); }

}  // namespace diagram
