#include "core/ReportKinds.h"

#include <array>
#include <charconv>
#include <string>

namespace {

using G = TReportGroup;

const std::array<TReportKind, 20>& KindTable() {
  static const std::array<TReportKind, 20> table = {{
      {1, 1, false, 0, {{1, G::PostSubdivision}, {2, G::PostOrSubdivisionCompany}}},  // post
      {2, 2, false, 1, {{2, G::PostOrSubdivisionCompany}}},                           // subdivision
      {3, 3, false, 2, {}},                                                           // company
      {4, 4, false, 4, {}},                                                           // worker
      {5, 5, false, 5, {{6, G::DocumentCategory}}},                                   // document
      {6, 6, false, 7, {{8, G::SubjectCategory}}},                                    // subject
      {7, 7, false, 9, {{10, G::SoftCategory}}},                                      // software or database
      {8, 8, false, 11, {{12, G::ResourcesCategory}}},                                // resource
      {9, 9, true, -1, {}},                                                           // role
      {10, 10, false, 15, {{16, G::ProcessCategory}}},                                // process
      {11, 11, false, 17, {{18, G::CompetenceCategory}}},                             // competence
      {12, 19, false, 25, {{26, G::ProfessionCategory}}},                             // profession
      {13, 20, false, 27, {{28, G::PersonalQualityCategory}}},                        // personal quality
      {14, 12, false, 19, {{20, G::InfoCategory}}},                                   // oral information
      {15, 13, false, 21, {{22, G::EnvironmentCategory}}},                            // external environment
      {16, 14, false, 23, {{24, G::ResponsibleGroupCategory}}},                       // responsible group
      {17, 15, true, -1, {}},                                                         // interaction scheme
      {18, 16, true, -1, {}},                                                         // movement scheme
      {19, 17, true, -1, {}},                                                         // org chart
      {20, 18, true, -1, {}},                                                         // function
  }};
  return table;
}

}  // namespace

std::optional<TReportKind> ReportKindOf(std::string_view text) {
  for (const TReportKind& k : KindTable())
    if (text == std::to_string(k.Code)) return k;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value <= 20) return std::nullopt;
  return TReportKind{value, value, true, -1, {}};
}
