#pragma once
// ReportObjectCode: the number that names an element kind wherever a report is asked for. 0 to 20 are the fixed
// kinds; an element of a user-defined reference has the reference's Id + 21.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/AccessRights.h"
#include "core/InterfaceTexts.h"
#include "core/ReportKinds.h"

inline constexpr int FixedReportObjectCodes = 21;
// A user reference's code is its Id + this.
inline constexpr int UserReferenceCodeBase = 21;

struct TReportObjectKind {
  int Code;
  const char* Kind;                        // what the elements are, in words
  std::string TInterfaceTexts::*MenuText;  // the menu's and the panel's caption
  int TModuleAccessLevels::*ModuleLevel;   // the kind is hidden only when this level is 1
  // What the reports menu lists for an element of the kind (see TReportKind; unused for code 0).
  int StoredKind;
  bool EveryTemplate;
  int OwnRule;
  std::vector<TReportGroupRule> GroupRules;
};

// The fixed kinds, by code (the index is the code).
const std::array<TReportObjectKind, FixedReportObjectCodes>& ReportObjectKinds();

// The fixed kind of a code; nullopt for a user reference's code and for a negative one.
std::optional<TReportObjectKind> FixedReportObjectKind(int code);

// The picture of a user reference in the image list of the reports tab: 21 + IconType, the picture of IconType 0
// for a value outside 0 to 20.
int UserReferenceImageIndex(int IconType);
