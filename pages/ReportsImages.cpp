/*
 * Builds the 16-pixel SVG pictures for the reports tab's image lists. Icon wraps path markup in a
 * fixed outline-only SVG with the given stroke colour. Kind pictures pair KindShapes and
 * KindColours at the same ReportObjectCode index, and reference pictures differ only in colour.
 * The order of the list.Add calls fixes each picture's index, so inserting or moving one shifts
 * every later index in the trees that use them.
 */
#include "pages/ReportsImages.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/reports/ReportObjectCodes.h"

namespace {

// Shapes get fill none and a 1.3 stroke with round caps and joins, so every picture draws as an
// outline in one colour.
std::string Icon(const char* colour, const std::string& shapes) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16" )") +
         R"(fill="none" stroke=")" + colour +
         R"(" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round">)" + shapes + "</svg>";
}

// Shapes of the kinds, by code.
constexpr const char* KindShapes[21] = {
    R"(<path d="M4 1.5h6l3 3v10H4z"/><path d="M6 7h5M6 9.5h5M6 12h3"/>)",                         // no element
    R"(<circle cx="8" cy="5" r="2.5"/><path d="M3 14.5a5 5 0 0 1 10 0"/>)",                      // post
    R"(<rect x="5.5" y="1.5" width="5" height="4"/><rect x="1.5" y="10.5" width="5" height="4"/>)"
    R"(<rect x="9.5" y="10.5" width="5" height="4"/><path d="M8 5.5v2.5M4 10.5V8h8v2.5"/>)",      // subdivision
    R"(<path d="M2.5 14.5V3.5l6-2v13M8.5 6.5h5v8M1 14.5h14M4.5 6h2M4.5 9h2M4.5 12h2M10.5 9h1"/>)", // company
    R"(<circle cx="8" cy="4.5" r="2.5"/><path d="M3 14.5a5 5 0 0 1 10 0M8 9.5l-1 2 1 2 1-2z"/>)", // worker
    R"(<path d="M3.5 1.5h6l3 3v10h-9z"/><path d="M9.5 1.5v3h3"/>)",                              // document
    R"(<path d="M8 1.5l6 3v7l-6 3-6-3v-7z"/><path d="M2 4.5l6 3 6-3M8 7.5v7"/>)",                 // subject
    R"(<ellipse cx="8" cy="3.5" rx="5.5" ry="2"/><path d="M2.5 3.5v9c0 1.1 2.5 2 5.5 2s5.5-.9 5.5-2v-9)"
    R"( M2.5 8c0 1.1 2.5 2 5.5 2s5.5-.9 5.5-2"/>)",                                               // software, database
    R"(<rect x="1.5" y="4.5" width="13" height="10"/><path d="M1.5 4.5l2-3h9l2 3M6 8h4"/>)",     // resource
    R"(<path d="M2 3c3 1 9 1 12 0 0 6-2 10-6 11.5C4 13 2 9 2 3z"/><path d="M5 7h2M9 7h2M6 10.5h4"/>)",  // role
    R"(<path d="M13 8a5 5 0 1 1-1.5-3.6"/><path d="M12 1.5v3h-3"/>)",                            // process
    R"(<path d="M8 1.5l2 4.2 4.5.6-3.3 3.1.8 4.6L8 11.8 4 14l.8-4.6-3.3-3.1 4.5-.6z"/>)",        // competence
    R"(<rect x="1.5" y="5" width="13" height="9" rx="1"/><path d="M5.5 5V3h5v2M1.5 9h13"/>)",    // profession
    // personal quality
    R"(<path d="M8 14S1.5 10 1.5 5.5A3.2 3.2 0 0 1 8 4a3.2 3.2 0 0 1 6.5 1.5C14.5 10 8 14 8 14z"/>)",
    R"(<path d="M2 3h12v8H7l-3 3v-3H2z"/><path d="M5 6h6M5 8.5h4"/>)",                         // oral information
    R"(<circle cx="8" cy="8" r="6.5"/>)"
    R"(<path d="M1.5 8h13M8 1.5c-3 3.5-3 9.5 0 13M8 1.5c3 3.5 3 9.5 0 13"/>)",                   // environment
    R"(<circle cx="5.5" cy="5" r="2"/><circle cx="11" cy="5.5" r="1.8"/>)"
    R"(<path d="M1.5 13.5a4 4 0 0 1 8 0M9.5 10a3.5 3.5 0 0 1 5 3.5"/>)",                         // responsible group
    R"(<circle cx="3.5" cy="8" r="2"/><circle cx="12.5" cy="4" r="2"/><circle cx="12.5" cy="12" r="2"/>)"
    R"(<path d="M5.3 7l5.4-2.2M5.3 9l5.4 2.2"/>)",                                                // interaction scheme
    R"(<path d="M1.5 8h11M9 4l4 4-4 4"/><circle cx="2.5" cy="8" r="1"/>)",                       // movement scheme
    R"(<rect x="5.5" y="1.5" width="5" height="3"/><rect x="1.5" y="11.5" width="4" height="3"/>)"
    R"(<rect x="10.5" y="11.5" width="4" height="3"/><path d="M8 4.5v3.5M3.5 11.5V8h9v3.5"/>)",   // org chart
    R"(<rect x="3.5" y="4.5" width="9" height="7" rx="1"/><path d="M0.5 8h3M12.5 8h3M6 10l2-4 2 4"/>)",  // function
};

// The kinds' colours: org structure blue, workers green, catalogues teal, processes orange, schemes purple.
constexpr const char* KindColours[21] = {"#5a6470", "#2f5d8a", "#2f5d8a", "#2f5d8a", "#2e7d4f", "#8a6d2f", "#1f7a7a",
                                         "#1f7a7a", "#1f7a7a", "#8a3f6d", "#c0621d", "#1f7a7a", "#1f7a7a", "#1f7a7a",
                                         "#1f7a7a", "#1f7a7a", "#1f7a7a", "#6a4fa0", "#6a4fa0", "#6a4fa0", "#c0621d"};

// A user reference's icon: a book, in one of 21 colours around the colour wheel.
std::string ReferenceIcon(int iconType) {
  // Hues step by 360/21, about 17.1 degrees, so iconType 0 to 20 spread round the wheel without
  // reaching 360.
  const double h = iconType * 360.0 / 21.0;
  // HSV with S 0.7, V 0.65 to RGB.
  const double c = 0.65 * 0.7, hp = h / 60.0;
  // x is the middle channel and m lifts all three channels. Worked: iconType 0 gives h 0, c 0.455,
  // x 0 and m 0.195, so red (0.455+0.195)*255 truncates to 165 and green and blue to 49, giving
  // #a53131. iconType 7 gives hp 2 and #31a531.
  const double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1)), m = 0.65 - c;
  double r = 0, g = 0, b = 0;
  // hp stays below 5.72 even for iconType 20, so the final else covers hues from 300 degrees on.
  if (hp < 1) { r = c; g = x; } else if (hp < 2) { r = x; g = c; } else if (hp < 3) { g = c; b = x; }
  else if (hp < 4) { g = x; b = c; } else if (hp < 5) { r = x; b = c; } else { r = c; b = x; }
  // Each channel is at most 0.65*255, which truncates to 165, so it takes two hex digits. The
  // buffer holds #, six digits and the terminator.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>((r + m) * 255),
                static_cast<int>((g + m) * 255), static_cast<int>((b + m) * 255));
  return Icon(colour, R"(<path d="M2.5 2.5A1.5 1.5 0 0 1 4 1h9.5v11H4a1.5 1.5 0 0 0-1.5 1.5z"/>)"
                      R"(<path d="M2.5 13.5A1.5 1.5 0 0 0 4 15h9.5v-3M6 4.5h5"/>)");
}

// Shared by the category folder and the role group, which adds a small circle inside it.
constexpr const char* FolderShape = R"(<path d="M1.5 3.5h4.5l1.5 1.5h7v8.5h-13z"/>)";

}  // namespace

void AddTemplatesTreeImages(web::TUniImageList& list) {
  // Indexes KindShapes and KindColours, which hold 21 entries, so FixedReportObjectCodes must not
  // exceed 21. Each picture's index equals its code.
  for (int code = 0; code < FixedReportObjectCodes; ++code) list.Add(Icon(KindColours[code], KindShapes[code]));
  // Reference pictures follow the kinds, so IconType n sits at FixedReportObjectCodes plus n.
  for (int iconType = 0; iconType <= 20; ++iconType) list.Add(ReferenceIcon(iconType));
  // Then come a grey dashed folder, a plain folder and a folder with a circle in the role colour,
  // in that order.
  list.Add(Icon("#8a8f96", R"(<path d="M1.5 3.5h4.5l1.5 1.5h7v8.5h-13z" stroke-dasharray="2 1.5"/>)"));
  list.Add(Icon("#b08a2a", FolderShape));
  list.Add(Icon("#8a3f6d", std::string(FolderShape) + R"(<circle cx="8" cy="9" r="1.6"/>)"));
}

void AddPostsImages(web::TUniImageList& list) {
  using C = TReportObjectCode;
  // Reuses the kind shapes and colours so these match the templates tree; the order gives post 0,
  // subdivision 1 and company 2.
  for (int code : {Code(C::Post), Code(C::Subdivision), Code(C::Company)})
    list.Add(Icon(KindColours[code], KindShapes[code]));
}
