#pragma once
// ReportObjectCode: the number that names an element kind wherever a report is asked for. 0 to 20 are the fixed
// kinds; an element of a user-defined reference has the reference's Id + 21. The same numbers name the pictures of
// the trees' nodes.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/access/AccessRights.h"
#include "core/reports/ReportKinds.h"
#include "core/texts/InterfaceTexts.h"

// The codes, which are also the pictures of TemplatesTreeImages: the fixed kinds 0 to 20, the reference icons from
// UserReferenceBase (a user reference's code is its Id + it, its picture 21 + its IconType), then the three
// pictures after the icons.
enum class TReportObjectCode : int {
  NoLink = 0,
  Post = 1,
  Subdivision = 2,
  Company = 3,
  Worker = 4,
  Document = 5,
  Subject = 6,
  SoftDB = 7,
  Resource = 8,
  Role = 9,
  Process = 10,
  Competence = 11,
  Profession = 12,
  PersonalQuality = 13,
  Info = 14,
  Environment = 15,
  ResponsibleGroup = 16,
  Interaction = 17,
  Movement = 18,
  OrgChart = 19,
  Function = 20,
  UserReferenceBase = 21,
  NoCategoryImage = 42,
  CategoryFolderImage = 43,
  RoleGroupImage = 44,
};

constexpr int Code(TReportObjectCode code) { return static_cast<int>(code); }
// The code as the stored and passed text ("5").
inline std::string CodeText(TReportObjectCode code) { return std::to_string(Code(code)); }

inline constexpr int FixedReportObjectCodes = Code(TReportObjectCode::Function) + 1;

// TLiteOrgTree.ElementType: what an element of the org structure is.
enum class TOrgElementType : int { Post = 0, Subdivision = 1, Company = 2 };
constexpr int Code(TOrgElementType type) { return static_cast<int>(type); }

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
