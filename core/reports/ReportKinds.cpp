#include "core/reports/ReportKinds.h"

#include <charconv>
#include <string>

#include "core/reports/ReportObjectCodes.h"

// The fixed kinds come from the ReportObjectCode table; code 0 (no element) names no kind here.
std::optional<TReportKind> ReportKindOf(std::string_view text) {
  for (const TReportObjectKind& k : ReportObjectKinds())
    if (k.Code > 0 && text == std::to_string(k.Code))
      return TReportKind{k.Code, k.StoredKind, k.EveryTemplate, k.OwnRule, k.GroupRules};
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
      value < Code(TReportObjectCode::UserReferenceBase))
    return std::nullopt;
  return TReportKind{value, value, true, -1, {}};
}
