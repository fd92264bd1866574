#include "platform/diagram/DiagramPicture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KR_DIAGRAM_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool White(const imaging::Rgba& c) { return c.R == 255 && c.G == 255 && c.B == 255; }
bool Dark(const imaging::Rgba& c) { return c.R < 128 && c.G < 128 && c.B < 128; }

// Picture coordinates of a stored point: the drawing's box starts at (40, 40) in the fixture.
int At(double stored) { return static_cast<int>(stored) - 40 + diagram::kMargin; }

TEST(DiagramPicture, DrawsEveryBlockCentredWithEqualMargins) {
  const auto d = diagram::ReadDiagram(diagram::ReadObjectStream(Fixture("process.dgr")));
  const imaging::Picture p = diagram::DrawDiagram(d);
  // The blocks span 40..400 x 40..320.
  ASSERT_EQ(p.Width(), 360 + 2 * diagram::kMargin);
  ASSERT_EQ(p.Height(), 280 + 2 * diagram::kMargin);

  int minX = p.Width(), minY = p.Height(), maxX = -1, maxY = -1;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (!White(p.At(x, y))) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  EXPECT_EQ(minX, p.Width() - 1 - maxX);
  EXPECT_EQ(minY, p.Height() - 1 - maxY);
  EXPECT_LE(std::abs(minX - diagram::kMargin), 1);

  for (const auto& b : d.Blocks) {
    SCOPED_TRACE(b.Name);
    // Filled inside, and its text drawn: dark pixels in the middle band of the block.
    EXPECT_FALSE(White(p.At(At(b.Left + b.Width / 2), At(b.Top + 3 * b.Height / 4)))) << "no fill";
    int dark = 0;
    for (int y = At(b.Top + b.Height / 3); y < At(b.Top + 2 * b.Height / 3); ++y)
      for (int x = At(b.Left + b.Width / 4); x < At(b.Left + 3 * b.Width / 4); ++x) dark += Dark(p.At(x, y));
    EXPECT_GT(dark, 10) << "no text";
  }
  // The arrow from F1 (40..200 x 40..100) down to F2 (top 140) runs through the gap between them.
  EXPECT_TRUE(Dark(p.At(At(120), At(120))));
  // The diamond leaves its box's corners white.
  EXPECT_TRUE(White(p.At(At(42), At(242))));
}

TEST(DiagramPicture, BoundsAndEmptyDiagrams) {
  const imaging::Picture blank = diagram::DrawDiagram({});
  EXPECT_EQ(blank.Width(), 2 * diagram::kMargin);
  EXPECT_TRUE(White(blank.At(diagram::kMargin, diagram::kMargin)));

  diagram::Diagram wide;
  wide.Blocks.push_back({"A", "TFlowActionBlock", "", {}, 0, 0, 100, 60});
  wide.Blocks.push_back({"B", "TFlowActionBlock", "", {}, imaging::kMaxPictureSide, 0, 100, 60});
  EXPECT_THROW(diagram::DrawDiagram(wide), diagram::DiagramError);
}

}  // namespace
