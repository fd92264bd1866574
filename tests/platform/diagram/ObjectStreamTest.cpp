/*
 * Tests the reader of stored object streams in text form and the diagram reader built on it.
 * ReadObjectStream turns the text into a tree of objects, each with named properties holding typed
 * values: integers, floats, strings, identifiers, sets, lists, collections and binary data.
 * ReadDiagram then takes blocks and connectors from that tree, and ObjectHints lists the objects'
 * hints in order. Damaged text raises DiagramError naming the line and the fault, and nesting is
 * capped at kMaxNesting.
 */
#include "platform/diagram/Diagram.h"
#include "platform/diagram/ObjectStream.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using diagram::Value;

// Throws when the fixture cannot be opened, so no test runs on empty text by mistake.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KR_DIAGRAM_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wraps the value text as the only property P of a minimal object, so each case tests the value
// parser alone; the size check catches text that splits into more than one property.
Value OneValue(const std::string& text) {
  const auto root = diagram::ReadObjectStream("object X: TX\n  P = " + text + "\nend\n");
  EXPECT_EQ(root.Properties.size(), 1u);
  return root.Properties.at(0).Val;
}

TEST(ObjectStream, ReadsEveryKindOfValue) {
  EXPECT_EQ(OneValue("-42").Integer, -42);
  EXPECT_EQ(OneValue("$00FF00FF").Integer, 0x00FF00FF);
  // Hex digits are taken as 64 bits of two's complement, so all ones reads as -1, while the
  // decimal 99999999999999999999 is refused further down.
  EXPECT_EQ(OneValue("$FFFFFFFFFFFFFFFF").Integer, -1);
  EXPECT_DOUBLE_EQ(OneValue("1.25").Float, 1.25);
  EXPECT_DOUBLE_EQ(OneValue("-2.5E-3").Float, -0.0025);
  // A trailing "s" still yields a Float.
  EXPECT_EQ(OneValue("1.5s").Type, Value::Kind::Float);

  const struct {
    const char* stream;
    const char* text;
  } strings[] = {
      {"'plain'", "plain"},
      {"'it''s'", "it's"},
      {"''", ""},
      {"'Order '#1079#1072'.'", "Order за."},  // pieces joined without "+"
      {"'one' +\n    'two'", "onetwo"},         // and with it, across lines
      {"#55357#56489", "💩"},                   // a surrogate pair
      {"#$41'b'", "Ab"},
      {"'\xEF\xF0\xE8'", "при"},  // 8-bit text that is not UTF-8
  };
  // Each stream form must read back as the UTF-8 text beside it: doubled quotes inside, #-codes as
  // UTF-16 units that can join into a pair, #$ hex codes, and 8-bit bytes converted from a
  // single-byte code page.
  for (const auto& s : strings) {
    SCOPED_TRACE(s.stream);
    const Value v = OneValue(s.stream);
    EXPECT_EQ(v.Type, Value::Kind::String);
    EXPECT_EQ(v.Text, s.text);
  }

  EXPECT_EQ(OneValue("clRed").Text, "clRed");
  EXPECT_EQ(OneValue("[fsBold, fsItalic]").Elements, (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_TRUE(OneValue("[]").Elements.empty());
  // Four items: an integer, two pieces joined into "ab", a nested list of two and a set.
  const Value list = OneValue("(\n 1\n 'a' +\n 'b'\n (2 3)\n [x])");
  ASSERT_EQ(list.Items.size(), 4u);
  EXPECT_EQ(list.Items[1].Text, "ab");
  EXPECT_EQ(list.Items[2].Items.size(), 2u);
  // Each collection item is a list of properties, a dotted name such as B.C stays one name, and an
  // empty item is kept as an empty entry.
  const Value coll = OneValue("<\n item\n  A = 1\n  B.C = 'x'\n end\n item\n end>");
  ASSERT_EQ(coll.Collection.size(), 2u);
  EXPECT_EQ(coll.Collection[0][1].Name, "B.C");
  EXPECT_TRUE(coll.Collection[1].empty());
  // Hex pairs inside braces, spread over lines and in either case, become raw bytes.
  EXPECT_EQ(OneValue("{\n 0A0b\n FF}").Text, std::string("\x0A\x0B\xFF", 3));
}

TEST(ObjectStream, KeepsObjectsNestedAndSkipsWhatItDoesNotUse) {
  const auto root = diagram::ReadObjectStream(
      "object D: TatDiagram\n"
      "  Font.Style = [fsBold]\n"
      "  object A: TGroup\n"
      "    Items = <\n      item\n        Points = (1 2)\n      end>\n"
      "    object B: TFlowActionBlock\n      Hint = 'inner'\n    end\n"
      "  end\n"
      "  inherited C: TOther [2]\n  end\n"
      "end\n");
  // Only "object" and "inherited" lines make children; a property, even a collection, adds none,
  // and the inherited C keeps its name despite its [2].
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Children.at(0).ClassName, "TFlowActionBlock");
  EXPECT_EQ(root.Children[1].Name, "C");
  // Three hints, B's second and an empty one for C, which has no Hint property, so objects without
  // a hint are still listed in their place.
  const auto hints = diagram::ObjectHints(root);
  ASSERT_EQ(hints.size(), 3u);
  EXPECT_EQ(hints[1].ClassName, "TFlowActionBlock");
  EXPECT_EQ(hints[1].Hint, "inner");
  EXPECT_EQ(hints[2].Hint, "");
}

TEST(ObjectStream, DamagedStreamsNameTheLineAndTheFault) {
  const struct {
    std::string stream;
    const char* fault;
  } cases[] = {
      {"object A: TA\n  Left = 1\n", "line 3: \"end\" of object \"A\" missing"},
      {"object A: TA\n  Hint = 'cut\n  end\nend\n", "line 2: a string cut before its closing quote"},
      {"object A: TA\n  Hint = 'a' +\nend\n", "line 3: a string piece expected after \"+\""},
      {"object A: TA\n  Left 1\nend\n", "line 2: \"=\" after property \"Left\" expected"},
      {"object A: TA\n  L = (1 2\n", "\")\" of a list missing"},
      {"object A: TA\n  L = 99999999999999999999\nend\n", "a number outside the 64-bit range"},
      {"object A: TA\n  L = {ABC}\nend\n", "odd number of digits"},
      {"object A: TA\nend\nobject B: TB\nend\n", "line 3: text after the last \"end\""},
      {"", "the stream is empty"},
      {"TPF0\x0ATatDiagram", "binary form"},
      {"{\\rtf1 not a diagram}", "\"object\" expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stream);
    try {
      diagram::ReadObjectStream(c.stream);
      ADD_FAILURE() << "read";
    } catch (const diagram::DiagramError& e) {
      // Faults are matched as substrings, so the message may carry more text around them.
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST(ObjectStream, NestingIsBounded) {
  std::string deep;
  // One object level past kMaxNesting; the second case nests 100000 list parentheses, so values
  // are bounded as well as objects.
  for (int i = 0; i < diagram::kMaxNesting + 1; ++i) deep += "object A" + std::to_string(i) + ": TA\n";
  for (int i = 0; i < diagram::kMaxNesting + 1; ++i) deep += "end\n";
  EXPECT_THROW(diagram::ReadObjectStream(deep), diagram::DiagramError);
  EXPECT_THROW(diagram::ReadObjectStream("object A: TA\n L = " + std::string(100000, '(') + "\nend\n"),
               diagram::DiagramError);
}

TEST(Diagram, BlocksOfTheStoredFormKeepClassHintGeometryAndText) {
  const auto d = diagram::ReadDiagram(diagram::ReadObjectStream(Fixture("process.dgr")));
  const struct {
    const char* cls;
    const char* hint;
  } want[] = {{"TFlowInputBlock", "Заказ получен"},
              {"TFlowActionBlock", "Check the order"},
              {"TFlowDecisionBlock", "In stock?"},
              {"TFlowDataBlock", "Склад"},
              {"TTextBlock", "Note: 'urgent' orders first"}};
  ASSERT_EQ(d.Blocks.size(), std::size(want));
  // The fixture's five blocks come in stored order, and each one's Lines holds its hint as a
  // single line.
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.Blocks[i].ClassName, want[i].cls);
    EXPECT_EQ(d.Blocks[i].Hint, want[i].hint);
    EXPECT_EQ(d.Blocks[i].Lines, std::vector<std::string>{want[i].hint});
  }
  EXPECT_EQ(d.Blocks[3].Left, 260);
  EXPECT_EQ(d.Blocks[3].Height, 60);
  ASSERT_EQ(d.Connectors.size(), 3u);
  EXPECT_EQ(d.Connectors[2].SourceBlock, "F3");
  EXPECT_EQ(d.Connectors[2].TargetBlock, "F4");
}

// Both streams read fine as object streams; only ReadDiagram refuses a width that is a string or
// as large as 1E300.
TEST(Diagram, RefusesGeometryThatIsNotANumberOrOutOfRange) {
  EXPECT_THROW(diagram::ReadDiagram(diagram::ReadObjectStream(
                   "object D: TD\n object A: TA\n  Width = 'wide'\n  Height = 1\n end\nend\n")),
               diagram::DiagramError);
  EXPECT_THROW(diagram::ReadDiagram(diagram::ReadObjectStream(
                   "object D: TD\n object A: TA\n  Width = 1E300\n  Height = 1\n end\nend\n")),
               diagram::DiagramError);
}

}  // namespace
