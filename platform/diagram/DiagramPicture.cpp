#include "platform/diagram/DiagramPicture.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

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

void DrawText(cairo_t* cr, PangoLayout* layout, const Block& b) {
  std::string text;
  for (const auto& line : b.Lines) text += (text.empty() ? "" : "\n") + line;
  if (text.empty()) text = b.Hint;
  if (text.empty()) return;
  // A diamond holds its text in its middle half.
  const bool diamond = b.ClassName == "TFlowDecisionBlock";
  const double inset = diamond ? b.Width / 4 : 4;
  const double width = std::max(1.0, b.Width - 2 * inset);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  cairo_save(cr);
  cairo_rectangle(cr, b.Left, b.Top, b.Width, b.Height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, b.Left + inset, b.Top + (b.Height - th) / 2);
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

}  // namespace

imaging::Picture DrawDiagram(const Diagram& diagram) {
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
  if (fullW > imaging::kMaxPictureSide || fullH > imaging::kMaxPictureSide)
    throw DiagramError("a drawing of " + std::to_string(static_cast<long long>(fullW)) + " x " +
                       std::to_string(static_cast<long long>(fullH)) + " pixels is larger than " +
                       std::to_string(imaging::kMaxPictureSide) + " pixels a side");
  const int width = static_cast<int>(fullW), height = static_cast<int>(fullH);

  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw DiagramError("cannot make a drawing surface of " + std::to_string(width) + " x " + std::to_string(height));
  std::unique_ptr<cairo_t, ContextFree> owner(cairo_create(surface.get()));
  cairo_t* cr = owner.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, kMargin - minX, kMargin - minY);
  // Round joins keep the sharp corners of parallelograms and diamonds inside the margins.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

  std::map<std::string_view, const Block*> byName;
  for (const Block& b : diagram.Blocks)
    if (!b.Name.empty()) byName.emplace(b.Name, &b);
  for (const Connector& c : diagram.Connectors) {
    const auto from = byName.find(c.SourceBlock), to = byName.find(c.TargetBlock);
    if (from != byName.end() && to != byName.end() && from->second != to->second)
      DrawConnector(cr, *from->second, *to->second);
  }

  std::unique_ptr<PangoLayout, ObjectFree> layout(pango_cairo_create_layout(cr));
  std::unique_ptr<PangoFontDescription, FontFree> font(pango_font_description_from_string("Arial 10"));
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  for (const Block& b : diagram.Blocks) {
    ShapePath(cr, b);
    const Shade fill = FillOf(b.ClassName);
    cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawText(cr, layout.get(), b);
  }

  cairo_surface_flush(surface.get());
  imaging::Picture picture(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Cairo keeps premultiplied alpha in native 32-bit words.
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      auto channel = [a](unsigned v) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : a == 255 ? v : std::min(255u, (v * 255 + a / 2) / a));
      };
      picture.Set(x, y, {channel((p >> 16) & 0xFF), channel((p >> 8) & 0xFF), channel(p & 0xFF),
                         static_cast<std::uint8_t>(a)});
    }
  }
  return picture;
}

}  // namespace diagram
