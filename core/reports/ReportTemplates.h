#pragma once
// The report templates offered to the signed-in user, for the reports menu and the record cards.
//
// Offered: the TLiteTemplates rows of one stored kind with TemplateStatus 0 whose template access
// (GetTemplateAccess) is 0 or more, by TemplateName then Id. TemplateData is never read.
//
// Applicable to an element: the offered templates of the kind's stored kind; for a kind with rules only those
// with at least one matching TLiteTemplateApplyList row:
// - an own-rule row matches when its ElementId is the element's Id or -1;
// - a group-rule row matches when its ElementId is the element's group (the lookup's single value, or any of the
//   element's category links); -1 matches there only a lookup that itself yields -1;
// - rows of other codes are ignored, and a template without rows is not listed.
// Each call reads the database afresh (the rules and the category links once per call); nothing is kept.
#include <string>
#include <vector>

#include "core/access/AccessRights.h"
#include "core/reports/ReportKinds.h"
#include "core/session/SessionDatabase.h"

struct TReportTemplate {
  int Id = 0;
  std::string TemplateName;
  bool operator==(const TReportTemplate&) const = default;
};

class TReportTemplates {
 public:
  explicit TReportTemplates(TAccessRights rights) : rights_(std::move(rights)) {}

  std::vector<TReportTemplate> OfferedTemplates(int storedKind) const;
  std::vector<TReportTemplate> ApplicableTemplates(const TReportKind& kind, int elementId) const;

 private:
  // The element's groups for one group rule.
  std::vector<int> GroupsOf(TReportGroup group, int elementId) const;

  TAccessRights rights_;
};
