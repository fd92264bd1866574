#pragma once
// The text form of a stored component stream, as diagrams are saved:
//
//   object atDiagram1: TatDiagram
//     Left = 0
//     Strings.Strings = (
//       'Order '#1079#1072
//       'second line')
//     object Block1: TFlowActionBlock
//       ...
//     end
//   end
//
// Values: integers (also $hex), floats, strings (quoted pieces and #code UTF-16 units, joined directly or with
// "+"), identifiers, sets [a, b], lists ( ... ), collections < item ... end ... >, binary data { hex }.
// The reader works on bytes in memory and keeps every property, so a caller takes what it knows and skips the
// rest.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace diagram {

// A stream that cannot be read; the message names the line and the fault.
class DiagramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Objects, lists and collections nested deeper than this are refused.
inline constexpr int kMaxNesting = 64;

struct Property;

struct Value {
  enum class Kind { Integer, Float, String, Identifier, Set, List, Collection, Binary };
  Kind Type = Kind::Integer;
  std::int64_t Integer = 0;
  double Float = 0;
  std::string Text;                                // String (UTF-8), Identifier, Binary (the bytes)
  std::vector<std::string> Elements;               // Set
  std::vector<Value> Items;                        // List
  std::vector<std::vector<Property>> Collection;   // one property list per item
};

struct Property {
  std::string Name;  // dotted as stored: "Strings.Strings", "Font.Name"
  Value Val;
};

struct Object {
  std::string Name;  // may be empty
  std::string ClassName;
  std::vector<Property> Properties;
  std::vector<Object> Children;

  // The first property of that name (compared exactly), or nullptr.
  const Value* Find(std::string_view name) const;
};

// The one top-level object of `stream`. Text after its "end" other than blanks and NUL bytes, a missing "end",
// a string cut at the end of its line, or any other malformed value throws DiagramError.
Object ReadObjectStream(std::string_view stream);

}  // namespace diagram
