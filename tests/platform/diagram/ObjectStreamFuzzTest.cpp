// Random mutations of stored diagrams through the stream reader, the diagram reader and now and then the
// drawing: run under AddressSanitizer and UndefinedBehaviorSanitizer. Deterministic: a fixed seed.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/diagram/DiagramPicture.h"
#include "platform/ini/TextEncoding.h"
#include "tests/platform/TextMutation.h"

namespace {

// Pieces MutateText splices into the stored text: stream syntax, numbers at and past the 64-bit
// and double limits, character codes including surrogate halves, the binary-form signature, a lone
// 0xFF byte and a NUL.
const std::vector<std::string_view> kTokens = {
    "object ", "inherited ", "end\n", "end", "item\n", " = ", "=", "'", "''", "#", "#55357", "#56489", "#65536",
    "+\n", "(", ")", "<", ">", "[", "]", ",", "{", "}", "{0", "$", "$FFFFFFFFFFFFFFFF", "$1FFFFFFFFFFFFFFFF",
    "-9223372036854775808", "9223372036854775808", "1E308", "1E999", "-0.5", "1.5s", "\n", "\r\n", ": ",
    "Width = 7990\n", "Left = -1000000\n", "Height = 0\n", "SourceBlock = 'F1'\n", "TargetBlock = 'F1'\n",
    "Strings.Strings = (\n'a'#13#10'b')\n", "TPF0", "\xD0\x97", "\xFF", std::string_view("\0", 1),
};

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KR_DIAGRAM_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ObjectStreamFuzz, MutatedStreamsAreReadOrRefused) {
  const std::vector<std::string> seeds = {
      Fixture("process.dgr"),
      "object D: TatDiagram\n  Font.Style = [fsBold, fsItalic]\n  Color = $00FF00FF\n  Scale = 1.25\n"
      "  Data = {\n    0A0B0C}\n  Items = <\n    item\n      Caption = 'one' +\n        'two'#13#10\n    end>\n"
      "  Points = (\n    1\n    -2\n    (3 4))\n"
      "  object B: TFlowActionBlock\n    Left = 10\n    Top = 10\n    Width = 80\n    Height = 40\n"
      "    Hint = #1047'a'\n  end\nend\n",
  };
  ASSERT_FALSE(seeds[0].empty());
  // A fixed seed mutates identically on every run, so a failure repeats at the same iteration i.
  std::mt19937 rng(20261216);
  size_t read = 0, refused = 0, drawn = 0;
  for (int i = 0; i < 20000; ++i) {
    // Even iterations mutate the fixture, odd ones the inline stream that holds every kind of
    // value.
    std::string data = seeds[static_cast<size_t>(i) % seeds.size()];
    MutateText(data, rng, kTokens);
    try {
      const diagram::Object root = diagram::ReadObjectStream(data);
      const diagram::Diagram d = diagram::ReadDiagram(root);
      // Every hint read from a mutated stream must still be valid UTF-8, whatever bytes or
      // character codes the mutation left in it.
      for (const auto& h : diagram::ObjectHints(root)) ASSERT_TRUE(ini::IsValidUtf8(h.Hint)) << i;
      ++read;
      // Only every 20th diagram read is drawn, which keeps the run short; each drawing must stay
      // within kMaxPictureSide wide.
      if (read % 20 == 0) {
        const imaging::Picture p = diagram::DrawDiagram(d);
        ASSERT_LE(p.Width(), imaging::kMaxPictureSide);
        ++drawn;
      }
    } catch (const diagram::DiagramError&) {
      ++refused;
    }
  }
  // The floors make sure the mutations neither break almost every stream nor leave almost all
  // readable, so both the reading and the refusing paths get exercised.
  EXPECT_GT(read, 500u);
  EXPECT_GT(refused, 2000u);
  EXPECT_GT(drawn, 20u);
}

}  // namespace
