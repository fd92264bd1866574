#pragma once
// The element kinds a report can be run for (ReportObjectCode) and, for each, what the template lists need:
// the kind that TLiteTemplates.TemplateObject stores for it, and the applicability rules
// (TLiteTemplateApplyList.ElementTypeId) that name the element itself or a group it belongs to. The values of
// the fixed kinds are columns of the ReportObjectCode table (core/reports/ReportObjectCodes.h).
#include <optional>
#include <string_view>
#include <vector>

// Where an element's group is found for a group rule.
enum class TReportGroup {
  PostSubdivision,           // GetPostSubdivisionId
  PostOrSubdivisionCompany,  // GetPostOrSubdivisionCompanyId
  ProcessCategory,           // GetProcessCategoryId
  DocumentCategory,          // TLiteDocumentCategory.CategoryId by DocumentId
  SubjectCategory,           // TLiteSubjectCategory by SubjectId
  SoftCategory,              // TLiteSoftCategory by SoftId
  ResourcesCategory,         // TLiteResourcesCategory by ResourceId
  CompetenceCategory,        // TLiteCompetenceCategory by CompetenceID
  ProfessionCategory,        // TLiteProfessionCategory by ProfessionID
  PersonalQualityCategory,   // TLitePersonalQualityCategory by PersonalQualityID
  InfoCategory,              // TLiteInfoCategory by InfoId
  EnvironmentCategory,       // TLiteEnvironmentCategory by EnvironmentId
  ResponsibleGroupCategory,  // TLiteResponsibleGroupCategory by ResponsibleGroupId
};

struct TReportGroupRule {
  int RuleCode;  // ElementTypeId
  TReportGroup Group;
};

struct TReportKind {
  int Code;        // ReportObjectCode
  int StoredKind;  // TLiteTemplates.TemplateObject
  // Every offered template is listed; no rule is read.
  bool EveryTemplate = false;
  // The rule naming the element itself (ElementId -1: every element); unused when EveryTemplate.
  int OwnRule = -1;
  std::vector<TReportGroupRule> GroupRules;
};

// The kind that `text` names: "1" to "20" as exact text, or the decimal text of a number above 20 (a user
// reference's elements, reference Id + 21, stored under the same number). Anything else ("0", "05", "abc",
// "-3", " 7") names no kind.
std::optional<TReportKind> ReportKindOf(std::string_view text);

// Kind "20", a function: its element is a function block, its reports carry the function's position.
inline constexpr int FunctionReportKind = 20;
