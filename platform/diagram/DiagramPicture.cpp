#include "platform/diagram/DiagramPicture.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/imaging/Bmp.h"
#include "platform/text/OwnFile.h"

namespace diagram {
namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct ObjectFree {
  void operator()(void* o) const { g_object_unref(o); }
};
struct FontFree {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

struct Shade {
  double r, g, b;
};

void ShapePath(cairo_t* cr, const Block& b) {
  const double x = b.Left, y = b.Top, w = b.Width, h = b.Height;
  if (b.ClassName == "TFlowInputBlock") {
    const double s = std::min(w / 5, h / 2);
    cairo_move_to(cr, x + s, y);
    cairo_line_to(cr, x + w, y);
    cairo_line_to(cr, x + w - s, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
  } else if (b.ClassName == "TFlowDecisionBlock") {
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_line_to(cr, x, y + h / 2);
    cairo_close_path(cr);
  } else if (b.ClassName == "TFlowDataBlock") {
    // A cylinder: the body with its bottom curve, then the top ellipse drawn whole.
    const double ry = std::min(h / 6, 10.0);
    cairo_move_to(cr, x, y + ry);
    cairo_line_to(cr, x, y + h - ry);
    cairo_curve_to(cr, x, y + h + ry / 3, x + w, y + h + ry / 3, x + w, y + h - ry);
    cairo_line_to(cr, x + w, y + ry);
    cairo_curve_to(cr, x + w, y + ry * 7 / 3, x, y + ry * 7 / 3, x, y + ry);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y + ry);
    cairo_curve_to(cr, x, y - ry / 3, x + w, y - ry / 3, x + w, y + ry);
    cairo_curve_to(cr, x + w, y + ry * 7 / 3, x, y + ry * 7 / 3, x, y + ry);
    cairo_close_path(cr);
  } else {
    cairo_rectangle(cr, x, y, w, h);
  }
}

Shade FillOf(const std::string& cls) {
  if (cls == "TFlowActionBlock") return {0.86, 0.92, 1.0};
  if (cls == "TFlowInputBlock") return {0.88, 1.0, 0.88};
  if (cls == "TFlowDecisionBlock") return {1.0, 0.96, 0.80};
  if (cls == "TFlowDataBlock") return {0.94, 0.90, 1.0};
  return {0.96, 0.96, 0.96};
}

// Bounds under any glyph of the block font (Arial 10, about 15 pixels a line, 2.5 pixels its narrowest
// printing glyph), so that the text they keep is never less than what can show in the block.
constexpr double kMinLineHeight = 10;
constexpr double kMinGlyphWidth = 1;

// The start of `text` that can show in a box of width x height: at most one more line than fit and, on all of
// them, glyphs of kMinGlyphWidth; never more than `most` characters, of which `most` keeps what is left.
// Cuts between UTF-8 sequences.
std::string_view VisibleText(std::string_view text, double width, double height, std::size_t& most) {
  const double lines = std::floor(height / kMinLineHeight) + 2;
  const double perLine = std::floor(width / kMinGlyphWidth) + 2;
  const double chars = std::min(lines * perLine, static_cast<double>(most));
  double seenLines = 1, seenChars = 0;
  size_t end = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (++seenChars > chars || (c == '\n' && ++seenLines > lines)) {
      end = i;
      --seenChars;
      break;
    }
  }
  most -= std::min(most, static_cast<std::size_t>(seenChars));
  return text.substr(0, end);
}

void DrawText(cairo_t* cr, PangoLayout* layout, const Block& b, std::size_t& textLeft) {
  std::string text;
  for (const auto& line : b.Lines) text += (text.empty() ? "" : "\n") + line;
  if (text.empty()) text = b.Hint;
  if (text.empty()) return;
  // A diamond holds its text in its middle half.
  const bool diamond = b.ClassName == "TFlowDecisionBlock";
  const double inset = diamond ? b.Width / 4 : 4;
  const double width = std::max(1.0, b.Width - 2 * inset);
  const std::string_view shown = VisibleText(text, width, b.Height, textLeft);
  if (shown.empty()) return;
  pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
  // Pango measures in ints of 1/1024 pixel: a block wider than any line it can show gets no wider layout.
  pango_layout_set_width(layout, static_cast<int>(std::min(width, 1e6) * PANGO_SCALE));
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  cairo_save(cr);
  cairo_rectangle(cr, b.Left, b.Top, b.Width, b.Height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Centred when it fits; a text higher than its block shows from its first line.
  cairo_move_to(cr, b.Left + inset, b.Top + std::max(0.0, (b.Height - th) / 2));
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

// Where the line from the block's centre towards (tx, ty) leaves the block's box.
void Border(const Block& b, double tx, double ty, double& x, double& y) {
  const double cx = b.Left + b.Width / 2, cy = b.Top + b.Height / 2;
  const double dx = tx - cx, dy = ty - cy;
  double t = 1;
  if (dx != 0) t = std::min(t, (b.Width / 2) / std::fabs(dx));
  if (dy != 0) t = std::min(t, (b.Height / 2) / std::fabs(dy));
  x = cx + dx * t;
  y = cy + dy * t;
}

void DrawConnector(cairo_t* cr, const Block& from, const Block& to) {
  double x1, y1, x2, y2;
  Border(from, to.Left + to.Width / 2, to.Top + to.Height / 2, x1, y1);
  Border(to, from.Left + from.Width / 2, from.Top + from.Height / 2, x2, y2);
  const double len = std::hypot(x2 - x1, y2 - y1);
  if (len < 1) return;
  const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  const double head = std::min(10.0, len / 2);
  cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2 - ux * head, y2 - uy * head);
  cairo_stroke(cr);
  cairo_move_to(cr, x2, y2);
  cairo_line_to(cr, x2 - ux * head - uy * head * 0.4, y2 - uy * head + ux * head * 0.4);
  cairo_line_to(cr, x2 - ux * head + uy * head * 0.4, y2 - uy * head - ux * head * 0.4);
  cairo_close_path(cr);
  cairo_fill(cr);
}

using BlockPair = std::pair<const Block*, const Block*>;

// The pairs of blocks that the diagram's connectors join, each pair once in the order of its first connector:
// drawn again, an arrow would look the same.
std::vector<BlockPair> Arrows(const Diagram& diagram) {
  std::unordered_map<std::string_view, const Block*> byName;
  for (const Block& b : diagram.Blocks)
    if (!b.Name.empty()) byName.emplace(b.Name, &b);
  std::set<BlockPair> seen;
  std::vector<BlockPair> arrows;
  for (const Connector& c : diagram.Connectors) {
    const auto from = byName.find(c.SourceBlock), to = byName.find(c.TargetBlock);
    if (from == byName.end() || to == byName.end() || from->second == to->second) continue;
    if (seen.emplace(from->second, to->second).second) arrows.emplace_back(from->second, to->second);
  }
  return arrows;
}

// The drawing on its Cairo surface, the surface's memory held in the pixel budget while it lives.
class Drawing {
 public:
  // The diagram drawn `scale` times its size, with (originX, originY) of its own coordinates at the surface's
  // top left.
  Drawing(const Diagram& diagram, const std::vector<BlockPair>& arrows, int width, int height, double scale,
          double originX, double originY)
      : memory_(width, height) {
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
      throw DiagramError("cannot make a drawing surface of " + std::to_string(width) + " x " + std::to_string(height));
    stride_ = cairo_image_surface_get_stride(surface_.get());
    Paint(diagram, arrows, scale, originX, originY);
  }

  int Width() const { return cairo_image_surface_get_width(surface_.get()); }
  int Height() const { return cairo_image_surface_get_height(surface_.get()); }

  // Row y as Width() pixels of 4 straight-alpha bytes blue, green, red, alpha (the bytes of a bitmap's row).
  void RowBgra(int y, std::uint8_t* out) const {
    const std::uint8_t* row = cairo_image_surface_get_data(surface_.get()) + static_cast<std::size_t>(y) * stride_;
    const int width = Width();
    // Cairo keeps premultiplied alpha in native 32-bit words 0xAARRGGBB: on a little-endian machine an opaque
    // pixel's bytes are already blue, green, red, alpha.
    if constexpr (std::endian::native == std::endian::little) std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x, out += 4) {
      std::uint32_t p;
      std::memcpy(&p, row + static_cast<std::size_t>(x) * 4, 4);
      const unsigned a = p >> 24;
      if (a == 255 && std::endian::native == std::endian::little) continue;
      auto channel = [a](unsigned v) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : a == 255 ? v : std::min(255u, (v * 255 + a / 2) / a));
      };
      out[0] = channel(p & 0xFF);
      out[1] = channel((p >> 8) & 0xFF);
      out[2] = channel((p >> 16) & 0xFF);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }

  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

 private:
  void Paint(const Diagram& diagram, const std::vector<BlockPair>& arrows, double scale, double originX,
             double originY);

  imaging::PixelReservation memory_;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface_;
  int stride_ = 0;
};

void Drawing::Paint(const Diagram& diagram, const std::vector<BlockPair>& arrows, double scale, double originX,
                    double originY) {
  std::unique_ptr<cairo_t, ContextFree> owner(cairo_create(surface_.get()));
  cairo_t* cr = owner.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (scale != 1) cairo_scale(cr, scale, scale);  // a drawing that fits keeps the plain translation
  cairo_translate(cr, originX, originY);
  // Round joins keep the sharp corners of parallelograms and diamonds inside the margins.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const auto& [from, to] : arrows) DrawConnector(cr, *from, *to);

  std::unique_ptr<PangoLayout, ObjectFree> layout(pango_cairo_create_layout(cr));
  std::unique_ptr<PangoFontDescription, FontFree> font(pango_font_description_from_string("Arial 10"));
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  std::size_t textLeft = kMaxDrawingText;
  for (const Block& b : diagram.Blocks) {
    ShapePath(cr, b);
    const Shade fill = FillOf(b.ClassName);
    cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawText(cr, layout.get(), b, textLeft);
  }
  cairo_surface_flush(surface_.get());
}

// The diagram on a surface as large as its blocks' box plus the margins.
Drawing Draw(const Diagram& diagram) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (size_t i = 0; i < diagram.Blocks.size(); ++i) {
    const Block& b = diagram.Blocks[i];
    if (i == 0) {
      minX = b.Left, minY = b.Top, maxX = b.Left + b.Width, maxY = b.Top + b.Height;
    }
    minX = std::min(minX, b.Left);
    minY = std::min(minY, b.Top);
    maxX = std::max(maxX, b.Left + b.Width);
    maxY = std::max(maxY, b.Top + b.Height);
  }
  const double fullW = std::ceil(maxX - minX) + 2 * kMargin, fullH = std::ceil(maxY - minY) + 2 * kMargin;
  if (!std::isfinite(fullW) || !std::isfinite(fullH))
    throw DiagramError("a drawing whose blocks lie at no finite place cannot be drawn");
  // A long process is drawn whole, scaled down until its longer side fits.
  const double side = imaging::kMaxPictureSide;
  const double scale = std::min(1.0, side / std::max(fullW, fullH));
  const auto pixels = [&](double full) { return static_cast<int>(std::clamp(std::ceil(full * scale), 1.0, side)); };
  const std::vector<BlockPair> arrows = Arrows(diagram);
  if (diagram.Blocks.size() > kMaxBlocks || arrows.size() > kMaxArrows)
    throw DiagramError("a drawing of " + std::to_string(diagram.Blocks.size()) + " blocks and " +
                       std::to_string(arrows.size()) + " arrows is more than the " + std::to_string(kMaxBlocks) +
                       " blocks and " + std::to_string(kMaxArrows) + " arrows that one drawing shows");
  return Drawing(diagram, arrows, pixels(fullW), pixels(fullH), scale, kMargin - minX, kMargin - minY);
}

}  // namespace

imaging::Picture DrawDiagram(const Diagram& diagram) {
  const Drawing drawing = Draw(diagram);
  imaging::Picture picture(drawing.Width(), drawing.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* p = picture.Row(y);
    drawing.RowBgra(y, p);
    for (int x = 0; x < picture.Width(); ++x, p += 4) std::swap(p[0], p[2]);
  }
  return picture;
}

void SaveDiagramBmp(const Diagram& diagram, const std::filesystem::path& file) {
  const Drawing drawing = Draw(diagram);
  text::OwnFileStream out(file);
  const std::string header = imaging::Bmp32Header(drawing.Width(), drawing.Height());
  if (out) out.write(header.data(), static_cast<std::streamsize>(header.size()));
  // Rows bottom up, each pixel blue, green, red, alpha.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(drawing.Width()) * 4);
  for (int y = drawing.Height() - 1; y >= 0 && out; --y) {
    drawing.RowBgra(y, row.data());
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  if (out) out.close();
  if (!out) throw imaging::ImageError("cannot write the bitmap " + file.string() + ": " + std::strerror(errno));
}

}  // namespace diagram
