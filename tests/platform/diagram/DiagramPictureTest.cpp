#include "platform/diagram/DiagramPicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/imaging/Decode.h"
#include "tests/support/TempFolder.h"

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

bool SamePixels(const imaging::Picture& a, const imaging::Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.Width() * 4, b.Row(y))) return false;
  return true;
}

diagram::Diagram OneBlock(std::string hint, std::vector<std::string> lines = {}) {
  diagram::Diagram d;
  d.Blocks.push_back({"A", "TFlowActionBlock", std::move(hint), std::move(lines), 0, 0, 100, 60});
  return d;
}

// A text far longer than its block shows its first lines, the same as a text just long enough to overflow.
TEST(DiagramPicture, ALongTextShowsWhatFitsFromItsFirstLine) {
  std::string hint;
  for (int i = 1; hint.size() < 200'000; ++i) hint += "w" + std::to_string(i) + " ";
  hint.resize(200'000);
  const imaging::Picture whole = diagram::DrawDiagram(OneBlock(hint));
  EXPECT_TRUE(SamePixels(whole, diagram::DrawDiagram(OneBlock(hint.substr(0, 400)))));
  // Text right below the block's top border, and nothing drawn outside the block.
  int darkAtTop = 0;
  for (int y = diagram::kMargin + 2; y < diagram::kMargin + 8; ++y)
    for (int x = diagram::kMargin + 4; x < diagram::kMargin + 96; ++x) darkAtTop += Dark(whole.At(x, y));
  EXPECT_GT(darkAtTop, 10);
  for (int y = 0; y < whole.Height(); ++y)
    for (int x = 0; x < whole.Width(); ++x) {
      const bool outside = x < diagram::kMargin - 1 || x > diagram::kMargin + 101 || y < diagram::kMargin - 1 ||
                           y > diagram::kMargin + 61;
      if (outside) {
        ASSERT_TRUE(White(whole.At(x, y))) << x << ", " << y;
      }
    }

  std::vector<std::string> lines;
  for (int i = 1; i <= 50'000; ++i) lines.push_back("line " + std::to_string(i));
  const std::vector<std::string> first(lines.begin(), lines.begin() + 20);
  EXPECT_TRUE(SamePixels(diagram::DrawDiagram(OneBlock("", lines)), diagram::DrawDiagram(OneBlock("", first))));
  // A text that fits stays centred: its first dark row as far below the top as its last above the bottom.
  const imaging::Picture fits = diagram::DrawDiagram(OneBlock("Check the order"));
  int top = -1, bottom = -1;
  for (int y = diagram::kMargin + 2; y < diagram::kMargin + 58; ++y)
    for (int x = diagram::kMargin + 4; x < diagram::kMargin + 96; ++x)
      if (Dark(fits.At(x, y))) {
        if (top < 0) top = y;
        bottom = y;
      }
  ASSERT_GT(top, 0);
  EXPECT_GT(top - diagram::kMargin, 15);
  EXPECT_GT(diagram::kMargin + 60 - bottom, 15);
}

// Of many connectors joining the same blocks, each arrow is drawn once.
TEST(DiagramPicture, ManyConnectorsDrawEachArrowOnce) {
  diagram::Diagram many, once;
  for (int i = 0; i < 20; ++i)
    many.Blocks.push_back({"B" + std::to_string(i), "TFlowActionBlock", "", {}, 150.0 * (i % 5), 100.0 * (i / 5), 60, 40});
  once.Blocks = many.Blocks;
  for (int i = 0; many.Connectors.size() < 200'000; ++i) {
    const int from = i % 20, to = (i / 20 + from + 1) % 20;
    if (from != to) many.Connectors.push_back({"TDiagramLine", "B" + std::to_string(from), "B" + std::to_string(to)});
    if (i < 400 && from != to) once.Connectors.push_back(many.Connectors.back());
  }
  const imaging::Picture p = diagram::DrawDiagram(many);
  EXPECT_TRUE(SamePixels(p, diagram::DrawDiagram(once)));
  // B0 (0..60 x 0..40) to B1 (150..210): the arrow runs through the gap between them.
  EXPECT_TRUE(Dark(p.At(105 + diagram::kMargin, 20 + diagram::kMargin)));
}

TEST(DiagramPicture, TheBitmapHoldsThePixelsOfTheDrawing) {
  const auto d = diagram::ReadDiagram(diagram::ReadObjectStream(Fixture("process.dgr")));
  TempFolder dir;
  const auto file = dir.path() / "process.dgr.bmp";
  diagram::SaveDiagramBmp(d, file);
  std::ifstream in(file, std::ios::binary);
  const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(SamePixels(imaging::DecodeBmp(bmp), diagram::DrawDiagram(d)));
  EXPECT_THROW(diagram::SaveDiagramBmp(d, dir.path() / "missing" / "x.bmp"), imaging::ImageError);
}

// The drawing's surface counts against the pixel budget of decoded pictures.
TEST(DiagramPicture, ADrawingWaitsForRoomInThePixelBudget) {
  auto& budget = imaging::SharedPixelBudget();
  ASSERT_EQ(budget.Held(), 0u);
  std::optional<imaging::PixelReservation> others[4];
  for (auto& r : others) r.emplace(imaging::kMaxPictureSide, imaging::kMaxPictureSide);  // accounted, not allocated
  diagram::Diagram d;
  d.Blocks.push_back({"A", "TFlowActionBlock", "", {}, 0, 0, 4000, 4000});  // 64 MB: more than is left
  std::atomic<bool> drawn{false};
  std::thread drawing([&] {
    drawn = diagram::DrawDiagram(d).Width() == 4000 + 2 * diagram::kMargin;
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (budget.Waiting() != 1 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  EXPECT_EQ(budget.Waiting(), 1);
  EXPECT_FALSE(drawn);
  for (auto& r : others) r.reset();
  drawing.join();
  EXPECT_TRUE(drawn);
  EXPECT_EQ(budget.Held(), 0u);
}

// A long process of many blocks in a row, over 20,000 pixels wide: drawn whole at 8000 / 20140 of its size, each
// block and the arrow between the first two where the scale puts them.
TEST(DiagramPicture, AWideDrawingIsScaledDownToThePictureSide) {
  diagram::Diagram row;
  for (int i = 0; i <= 100; ++i)
    row.Blocks.push_back({"B" + std::to_string(i), "TFlowActionBlock", "", {"Step " + std::to_string(i)},
                          200.0 * i, 0, 100, 60});
  row.Connectors.push_back({"TDiagramLine", "B0", "B1"});
  const imaging::Picture p = diagram::DrawDiagram(row);
  const double scale = double(imaging::kMaxPictureSide) / (200 * 100 + 100 + 2 * diagram::kMargin);
  EXPECT_EQ(p.Width(), imaging::kMaxPictureSide);
  EXPECT_EQ(p.Height(), static_cast<int>(std::ceil((60 + 2 * diagram::kMargin) * scale)));
  auto at = [&](double x, double y) {
    return p.At(static_cast<int>((x + diagram::kMargin) * scale), static_cast<int>((y + diagram::kMargin) * scale));
  };
  for (int i : {0, 1, 50, 100}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(White(at(200.0 * i + 20, 50))) << "block";
    if (i < 100) {
      EXPECT_TRUE(White(at(200.0 * i + 150, 5))) << "between blocks";
    }
  }
  bool arrow = false;
  for (double x = 110; x < 190; x += 1) arrow = arrow || !White(at(x, 30));
  EXPECT_TRUE(arrow);
}

TEST(DiagramPicture, BoundsAndEmptyDiagrams) {
  const imaging::Picture blank = diagram::DrawDiagram({});
  EXPECT_EQ(blank.Width(), 2 * diagram::kMargin);
  EXPECT_TRUE(White(blank.At(diagram::kMargin, diagram::kMargin)));

  diagram::Diagram nowhere;
  nowhere.Blocks.push_back({"A", "TFlowActionBlock", "", {}, std::nan(""), 0, 100, 60});
  EXPECT_THROW(diagram::DrawDiagram(nowhere), diagram::DiagramError);

  // More blocks, or more pairs of joined blocks, than one drawing shows.
  diagram::Diagram crowded, joined;
  for (size_t i = 0; i <= diagram::kMaxBlocks; ++i) crowded.Blocks.push_back({"", "TFlowActionBlock", "", {}, 0, 0, 4, 4});
  EXPECT_THROW(diagram::DrawDiagram(crowded), diagram::DiagramError);
  for (int i = 0; i < 46; ++i) joined.Blocks.push_back({"B" + std::to_string(i), "TFlowActionBlock", "", {}, 10.0 * i, 0, 8, 8});
  for (int i = 0; i < 46; ++i)
    for (int k = 0; k < 46; ++k)
      if (i != k) joined.Connectors.push_back({"TDiagramLine", "B" + std::to_string(i), "B" + std::to_string(k)});
  EXPECT_THROW(diagram::DrawDiagram(joined), diagram::DiagramError);
  joined.Connectors.resize(diagram::kMaxArrows);
  EXPECT_EQ(diagram::DrawDiagram(joined).Width(), 458 + 2 * diagram::kMargin);
}

}  // namespace
