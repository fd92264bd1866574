/*
 * Walks the object tree depth first, turning objects into hints, connectors and blocks in stream
 * order. The walk continues into the children of every object, connectors and blocks included.
 */
#include "platform/diagram/Diagram.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace diagram {
namespace {

std::string TextOf(const Value* v) {
  if (!v) return {};
  // Only string and identifier values give text; any other kind reads as "".
  if (v->Type == Value::Kind::String || v->Type == Value::Kind::Identifier) return v->Text;
  return {};
}

void CollectHints(const Object& obj, std::vector<ObjectHint>& out) {
  for (const Object& child : obj.Children) {
    out.push_back({child.ClassName, TextOf(child.Find("Hint"))});
    CollectHints(child, out);
  }
}

std::optional<double> Number(const Object& obj, std::string_view name) {
  const Value* v = obj.Find(name);
  if (!v) return std::nullopt;
  double d = 0;
  if (v->Type == Value::Kind::Integer) d = static_cast<double>(v->Integer);
  else if (v->Type == Value::Kind::Float) d = v->Float;
  else throw DiagramError("object \"" + obj.Name + "\": " + std::string(name) + " is not a number");
  // Both NaN or infinity and a magnitude past 1e6 throw; a Width of 2e6 is refused.
  if (!std::isfinite(d) || std::fabs(d) > 1e6)
    throw DiagramError("object \"" + obj.Name + "\": " + std::string(name) + " is out of range");
  return d;
}

std::vector<std::string> Lines(const Object& obj) {
  std::vector<std::string> lines;
  const Value* v = obj.Find("Strings.Strings");
  if (!v || v->Type != Value::Kind::List) return lines;
  for (const Value& item : v->Items) {
    const std::string text = TextOf(&item);
    size_t start = 0;
    for (;;) {
      const size_t end = text.find_first_of("\r\n", start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      // "\r\n" counts as one break: "a\r\nb\n" gives "a", "b" and a last empty line.
      start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
  }
  return lines;
}

void Collect(const Object& obj, Diagram& out) {
  for (const Object& child : obj.Children) {
    const Value* source = child.Find("SourceBlock");
    const Value* target = child.Find("TargetBlock");
    // A SourceBlock or TargetBlock alone makes a connector, and a missing end name becomes "".
    if (source || target) {
      out.Connectors.push_back({child.ClassName, TextOf(source), TextOf(target)});
    } else {
      const auto width = Number(child, "Width");
      const auto height = Number(child, "Height");
      // An object lacking Width or Height is neither block nor connector; negative sizes are
      // clamped to 0.
      if (width && height) {
        Block b;
        b.Name = child.Name;
        b.ClassName = child.ClassName;
        b.Hint = TextOf(child.Find("Hint"));
        b.Lines = Lines(child);
        b.Left = Number(child, "Left").value_or(0);
        b.Top = Number(child, "Top").value_or(0);
        b.Width = std::max(0.0, *width);
        b.Height = std::max(0.0, *height);
        out.Blocks.push_back(std::move(b));
      }
    }
    Collect(child, out);
  }
}

}  // namespace

std::vector<ObjectHint> ObjectHints(const Object& root) {
  std::vector<ObjectHint> out;
  CollectHints(root, out);
  return out;
}

Diagram ReadDiagram(const Object& root) {
  Diagram d;
  Collect(root, d);
  return d;
}

}  // namespace diagram
