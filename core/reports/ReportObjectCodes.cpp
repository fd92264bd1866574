/*
 * Holds the fixed table of report element kinds, one entry for each code 0 to 20 at the index
 * equal to its code, built once and returned by reference. FixedReportObjectKind looks entries up
 * by that index, and UserReferenceImageIndex maps a user reference's IconType to a picture number.
 */
#include "core/reports/ReportObjectCodes.h"

// A function-local static, so the table is built on the first call; entries must stay in code
// order because the index is the code. The stored kind equals the code for 0 to 11 only:
// profession is stored as 19, personal quality as 20, and codes 14 to 20 as 12 to 18. OwnRule and
// group-rule codes are ElementTypeId values, and the kinds with EveryTemplate set carry none.
const std::array<TReportObjectKind, FixedReportObjectCodes>& ReportObjectKinds() {
  using T = TInterfaceTexts;
  using L = TModuleAccessLevels;
  using G = TReportGroup;
  // Code, kind, menu text, module level; the stored kind, every template, the own rule, the group rules.
  static const std::array<TReportObjectKind, FixedReportObjectCodes> kinds = {{
      {0, "no element (report templates without link)", &T::Lng_NoLink, &L::ReportsAccess,
       0, false, -1, {}},
      {1, "post", &T::Lng_Posts, &L::OrgStructureAccess,
       1, false, 0, {{1, G::PostSubdivision}, {2, G::PostOrSubdivisionCompany}}},
      {2, "subdivision", &T::Lng_Subdivisions, &L::OrgStructureAccess,
       2, false, 1, {{2, G::PostOrSubdivisionCompany}}},
      {3, "company", &T::Lng_Companies, &L::OrgStructureAccess,
       3, false, 2, {}},
      {4, "worker", &T::Lng_Workers, &L::WorkersAccess,
       4, false, 4, {}},
      {5, "document", &T::Lng_Documents, &L::DocumentsAccess,
       5, false, 5, {{6, G::DocumentCategory}}},
      {6, "subject", &T::Lng_Subjects, &L::SubjectsAccess,
       6, false, 7, {{8, G::SubjectCategory}}},
      {7, "software or database", &T::Lng_SoftDB, &L::SoftDBAccess,
       7, false, 9, {{10, G::SoftCategory}}},
      {8, "resource", &T::Lng_Resources, &L::ResourcesAccess,
       8, false, 11, {{12, G::ResourcesCategory}}},
      {9, "role", &T::Lng_Roles, &L::RolesAccess,
       9, true, -1, {}},
      {10, "process", &T::Lng_ProcessesList, &L::ProcessesAccess,
       10, false, 15, {{16, G::ProcessCategory}}},
      {11, "competence", &T::Lng_Competencies, &L::CompetenciesAccess,
       11, false, 17, {{18, G::CompetenceCategory}}},
      {12, "profession", &T::Lng_Professions, &L::ProfessionsAccess,
       19, false, 25, {{26, G::ProfessionCategory}}},
      {13, "personal quality", &T::Lng_PersonalQualities, &L::PersonalQualitiesAccess,
       20, false, 27, {{28, G::PersonalQualityCategory}}},
      {14, "oral information", &T::Lng_Infos, &L::InfoAccess,
       12, false, 19, {{20, G::InfoCategory}}},
      {15, "external environment", &T::Lng_Environments, &L::EnvironmentsAccess,
       13, false, 21, {{22, G::EnvironmentCategory}}},
      {16, "responsible group", &T::Lng_ResponsiblesGroups, &L::ResponsibleGroupsAccess,
       14, false, 23, {{24, G::ResponsibleGroupCategory}}},
      {17, "interaction scheme", &T::Lng_Interactions, &L::InteractionsAccess,
       15, true, -1, {}},
      {18, "movement scheme", &T::Lng_Movements, &L::MovementsAccess,
       16, true, -1, {}},
      {19, "org-structure chart", &T::Lng_OrgCharts, &L::OrgChartsAccess,
       17, true, -1, {}},
      {20, "function of a process", &T::Lng_Functions, &L::ProcessesAccess,
       18, true, -1, {}},
  }};
  return kinds;
}

std::optional<TReportObjectKind> FixedReportObjectKind(int code) {
  // 21, the first user-reference code, and every negative code fall outside the table; a hit
  // returns a copy of the entry.
  if (code < 0 || code >= FixedReportObjectCodes) return std::nullopt;
  return ReportObjectKinds()[static_cast<std::size_t>(code)];
}

int UserReferenceImageIndex(int IconType) {
  // IconType 5 gives 21 + 5 = 26; -1 or 25 give 21, the picture of IconType 0.
  return Code(TReportObjectCode::UserReferenceBase) + (IconType >= 0 && IconType <= 20 ? IconType : 0);
}
