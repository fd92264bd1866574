#include "core/ReportObjectCodes.h"

const std::array<TReportObjectKind, FixedReportObjectCodes>& ReportObjectKinds() {
  using T = TInterfaceTexts;
  using L = TModuleAccessLevels;
  static const std::array<TReportObjectKind, FixedReportObjectCodes> kinds = {{
      {0, "no element (report templates without link)", &T::Lng_NoLink, &L::ReportsAccess},
      {1, "post", &T::Lng_Posts, &L::OrgStructureAccess},
      {2, "subdivision", &T::Lng_Subdivisions, &L::OrgStructureAccess},
      {3, "company", &T::Lng_Companies, &L::OrgStructureAccess},
      {4, "worker", &T::Lng_Workers, &L::WorkersAccess},
      {5, "document", &T::Lng_Documents, &L::DocumentsAccess},
      {6, "subject", &T::Lng_Subjects, &L::SubjectsAccess},
      {7, "software or database", &T::Lng_SoftDB, &L::SoftDBAccess},
      {8, "resource", &T::Lng_Resources, &L::ResourcesAccess},
      {9, "role", &T::Lng_Roles, &L::RolesAccess},
      {10, "process", &T::Lng_ProcessesList, &L::ProcessesAccess},
      {11, "competence", &T::Lng_Competencies, &L::CompetenciesAccess},
      {12, "profession", &T::Lng_Professions, &L::ProfessionsAccess},
      {13, "personal quality", &T::Lng_PersonalQualities, &L::PersonalQualitiesAccess},
      {14, "oral information", &T::Lng_Infos, &L::InfoAccess},
      {15, "external environment", &T::Lng_Environments, &L::EnvironmentsAccess},
      {16, "responsible group", &T::Lng_ResponsiblesGroups, &L::ResponsibleGroupsAccess},
      {17, "interaction scheme", &T::Lng_Interactions, &L::InteractionsAccess},
      {18, "movement scheme", &T::Lng_Movements, &L::MovementsAccess},
      {19, "org-structure chart", &T::Lng_OrgCharts, &L::OrgChartsAccess},
      {20, "function of a process", &T::Lng_Functions, &L::ProcessesAccess},
  }};
  return kinds;
}

std::optional<TReportObjectKind> FixedReportObjectKind(int code) {
  if (code < 0 || code >= FixedReportObjectCodes) return std::nullopt;
  return ReportObjectKinds()[static_cast<std::size_t>(code)];
}

int UserReferenceImageIndex(int IconType) {
  return UserReferenceCodeBase + (IconType >= 0 && IconType <= 20 ? IconType : 0);
}
