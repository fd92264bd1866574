/*
 * Answers the template lists for a kind and an element. OfferedTemplates reads the active
 * templates of a stored kind that the user's access allows, and ApplicableTemplates narrows that
 * list by the TLiteTemplateApplyList rows. GroupsOf supplies the element's groups for each group
 * rule, from a name lookup or, through CategoriesOf, from a category link table. Each call opens
 * its own manager from the held rights, and the offered name order carries through to the result.
 */
#include "core/reports/ReportTemplates.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/entities/Entities.h"
#include "core/lookups/NameLookups.h"

namespace {

// A batch of Ids per IN list, so that no statement grows without bound.
constexpr std::size_t IdsPerRead = 500;

// Every CategoryId linked to the element in link table E, in link Id order; empty when there is no
// link, repeated when a category is linked twice.
template <class E, class M>
std::vector<int> CategoriesOf(orm::TObjectManager& m, M E::*element, int elementId) {
  std::vector<int> out;
  for (const E& row : m.Find<E>().Where(orm::Eq(element, elementId)).Select({"CategoryId"}).OrderBy("Id").List())
    out.push_back(row.CategoryId);
  return out;
}

}  // namespace

std::vector<TReportTemplate> TReportTemplates::OfferedTemplates(int storedKind) const {
  auto m = rights_.Database().Manager();
  TAccessSnapshot access(rights_);
  std::vector<TReportTemplate> out;
  // A template whose GetTemplateAccess is negative is dropped; Id breaks ties between equal names.
  for (const TLiteTemplates& t : m.Find<TLiteTemplates>()
                                     .Where(orm::Eq("TemplateObject", storedKind) && orm::Eq("TemplateStatus", 0))
                                     .Select({"TemplateName"})
                                     .OrderBy("TemplateName")
                                     .OrderBy("Id")
                                     .List())
    if (access.GetTemplateAccess(t.Id) >= 0) out.push_back({t.Id, t.TemplateName});
  return out;
}

std::vector<int> TReportTemplates::GroupsOf(TReportGroup group, int elementId) const {
  const TNameLookups lookups(rights_.Database());
  auto m = rights_.Database().Manager();
  switch (group) {
    // The three lookups yield one group each, possibly -1, which then matches a -1 row.
    case TReportGroup::PostSubdivision: return {lookups.GetPostSubdivisionId(elementId)};
    case TReportGroup::PostOrSubdivisionCompany: return {lookups.GetPostOrSubdivisionCompanyId(elementId)};
    case TReportGroup::ProcessCategory: return {lookups.GetProcessCategoryId(elementId)};
    case TReportGroup::DocumentCategory: return CategoriesOf(m, &TLiteDocumentCategory::DocumentId, elementId);
    case TReportGroup::SubjectCategory: return CategoriesOf(m, &TLiteSubjectCategory::SubjectId, elementId);
    case TReportGroup::SoftCategory: return CategoriesOf(m, &TLiteSoftCategory::SoftId, elementId);
    case TReportGroup::ResourcesCategory: return CategoriesOf(m, &TLiteResourcesCategory::ResourceId, elementId);
    case TReportGroup::CompetenceCategory:
      return CategoriesOf(m, &TLiteCompetenceCategory::CompetenceID, elementId);
    case TReportGroup::ProfessionCategory:
      return CategoriesOf(m, &TLiteProfessionCategory::ProfessionID, elementId);
    case TReportGroup::PersonalQualityCategory:
      return CategoriesOf(m, &TLitePersonalQualityCategory::PersonalQualityID, elementId);
    case TReportGroup::InfoCategory: return CategoriesOf(m, &TLiteInfoCategory::InfoId, elementId);
    case TReportGroup::EnvironmentCategory:
      return CategoriesOf(m, &TLiteEnvironmentCategory::EnvironmentId, elementId);
    case TReportGroup::ResponsibleGroupCategory:
      return CategoriesOf(m, &TLiteResponsibleGroupCategory::ResponsibleGroupId, elementId);
  }
  // Reached only for a value outside the enumeration.
  return {};
}

std::vector<TReportTemplate> TReportTemplates::ApplicableTemplates(const TReportKind& kind, int elementId) const {
  std::vector<TReportTemplate> offered = OfferedTemplates(kind.StoredKind);
  // A kind with EveryTemplate needs no rules, and an empty list needs no read.
  if (kind.EveryTemplate || offered.empty()) return offered;

  // The element's groups, per rule code, read once for the whole list.
  std::map<int, std::vector<int>> groups;
  // Each rule's groups are read once, before any row is checked.
  for (const TReportGroupRule& rule : kind.GroupRules) groups[rule.RuleCode] = GroupsOf(rule.Group, elementId);
  auto matches = [&](const TLiteTemplateApplyList& row) {
    // The own rule is tried first; with OwnRule 0 and element 7, rows (0, 7) and (0, -1) match,
    // while (0, 8) does not.
    if (row.ElementTypeId == kind.OwnRule) return row.ElementId == elementId || row.ElementId == -1;
    // Other codes match only through a rule's groups: for a post in subdivision 3, row (1, 3)
    // matches, and a code with no rule matches nothing.
    const auto g = groups.find(row.ElementTypeId);
    return g != groups.end() && std::find(g->second.begin(), g->second.end(), row.ElementId) != g->second.end();
  };

  // Holds the Ids of templates with at least one matching row; a second match only sets the flag
  // again.
  std::unordered_map<int, bool> listed;
  auto m = rights_.Database().Manager();
  // Batches of IdsPerRead: 1200 offered templates take three reads, of 500, 500 and 200 Ids.
  for (std::size_t from = 0; from < offered.size(); from += IdsPerRead) {
    std::vector<int> ids;
    for (std::size_t i = from; i < std::min(offered.size(), from + IdsPerRead); ++i) ids.push_back(offered[i].Id);
    for (const TLiteTemplateApplyList& row :
         m.Find<TLiteTemplateApplyList>().Where(orm::In("TemplateId", ids)).OrderBy("Id").List())
      if (matches(row)) listed[row.TemplateId] = true;
  }
  // Drops the unlisted templates while keeping the offered name order.
  std::erase_if(offered, [&](const TReportTemplate& t) { return !listed.contains(t.Id); });
  return offered;
}
