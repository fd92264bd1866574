#pragma once
// Access rights: the signed-in user's module levels folded with the per-item access rows into one value per
// item: 2, 1 or 0 for the module levels 4, 3 or 2; at level 0 the AccessId of the last (by Id) of the user's
// rows for the item, -1 when there is none; -1 for any other level. The org-tree and role variants inherit from
// the nearest ancestor that has a row.
//
// TAccessRights reads what it needs at each call (one query per call at level 0, two more per ancestor of an
// inherited walk). TAccessSnapshot answers the same questions for a whole page load from one read per kind of
// item; it lives no longer than the load that made it.
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/session/SessionDatabase.h"

// The 29 module levels of the signed-in user, 0 until sign-in.
struct TModuleAccessLevels {
  int OrgStructureAccess = 0;
  int WorkersAccess = 0;
  int CompetenciesAccess = 0;
  int ProfessionsAccess = 0;
  int PersonalQualitiesAccess = 0;
  int CandidatesStatusesAccess = 0;
  int LocationsAccess = 0;
  int ActivitiesAccess = 0;
  int InfoAccess = 0;
  int EnvironmentsAccess = 0;
  int ResponsibleGroupsAccess = 0;
  int ProcessesAccess = 0;
  int InteractionsAccess = 0;
  int MovementsAccess = 0;
  int OrgChartsAccess = 0;
  int DocumentsAccess = 0;
  int RolesAccess = 0;
  int SubjectsAccess = 0;
  int SoftDBAccess = 0;
  int ResourcesAccess = 0;
  int CurrencyAccess = 0;
  int DocumentTypesAccess = 0;
  int SubjectTypesAccess = 0;
  int SoftDBTypesAccess = 0;
  int ResourcesTypesAccess = 0;
  int ProcessesTypesAccess = 0;
  int ReportsAccess = 0;
  int HistoryAccess = 0;
  int UserFieldsAccess = 0;
};

// The session field of a module number (TLiteUsersAccess.ModuleID, 1 to 29); nullptr for any other number.
int TModuleAccessLevels::*ModuleLevelField(int moduleId);

// The signed-in user as the access functions see it; -1 until sign-in. UserType 1 is the administrator.
struct TAccessUser {
  int CurrentUserId = -1;
  int CurrentUserType = -1;
};

// The kinds of item that have per-item access rows under a module level.
enum class TAccessKind {
  Process,           // ProcessesAccess, TLiteProcessAccess.ProcessId
  Org,               // OrgStructureAccess, TLiteOrgAccess.OrgElementId
  Template,          // ReportsAccess, TLiteTemplateAccess.TemplateId
  Worker,            // WorkersAccess, TLiteWorkerAccess.WorkerId
  Document,          // DocumentsAccess, TLiteDocumentAccess.DocumentId
  Subject,           // SubjectsAccess, TLiteSubjectAccess.SubjectId
  Soft,              // SoftDBAccess, TLiteSoftAccess.SoftId
  Resource,          // ResourcesAccess, TLiteResourcesAccess.ResourceId
  Competence,        // CompetenciesAccess, TLiteCompetenceAccess.CompetenceID
  Profession,        // ProfessionsAccess, TLiteProfessionAccess.ProfessionID
  PersonalQuality,   // PersonalQualitiesAccess, TLitePersonalQualityAccess.PersonalQualityID
  Info,              // InfoAccess, TLiteInfoAccess.InfoId
  Environment,       // EnvironmentsAccess, TLiteEnvironmentAccess.EnvironmentId
  ResponsibleGroup,  // ResponsibleGroupsAccess, TLiteResponsibleGroupAccess.ResponsibleGroupId
  Interaction,       // InteractionsAccess, TLiteInteractionAccess.InteractionId
  Movement,          // MovementsAccess, TLiteMovementAccess.MovementId
  OrgChart,          // OrgChartsAccess, TLiteOrgChartAccess.OrgChartId
  Role,              // RolesAccess, TLiteRoleAccess.RoleId
};
inline constexpr int AccessKindCount = 18;

// The module level that governs a kind of item.
int ModuleLevelOf(const TModuleAccessLevels& levels, TAccessKind kind);

// The fold of a module (or user-reference) level without rows: 4 -> 2, 3 -> 1, 2 -> 0; nullopt for 0 (the
// item's rows decide); -1 for any other level.
std::optional<int> FoldLevelWithoutRows(int level);

class TAccessRights {
 public:
  TAccessRights(TSessionDatabase database, TAccessUser user, TModuleAccessLevels levels)
      : db_(std::move(database)), user_(user), levels_(levels) {}

  int GetProcessAccess(int ProcessId) const { return GetAccess(TAccessKind::Process, ProcessId); }
  int GetOrgAccess(int OrgElementId) const { return GetAccess(TAccessKind::Org, OrgElementId); }
  int GetTemplateAccess(int TemplateId) const { return GetAccess(TAccessKind::Template, TemplateId); }
  int GetWorkerAccess(int WorkerId) const { return GetAccess(TAccessKind::Worker, WorkerId); }
  int GetDocAccess(int DocID) const { return GetAccess(TAccessKind::Document, DocID); }
  int GetSubjectAccess(int SubjectId) const { return GetAccess(TAccessKind::Subject, SubjectId); }
  int GetSoftAccess(int SoftId) const { return GetAccess(TAccessKind::Soft, SoftId); }
  int GetResourceAccess(int ResourceId) const { return GetAccess(TAccessKind::Resource, ResourceId); }
  int GetCompetenceAccess(int CompetenceID) const { return GetAccess(TAccessKind::Competence, CompetenceID); }
  int GetProfessionAccess(int ProfessionID) const { return GetAccess(TAccessKind::Profession, ProfessionID); }
  int GetPersonalQualityAccess(int PersonalQualityID) const {
    return GetAccess(TAccessKind::PersonalQuality, PersonalQualityID);
  }
  int GetInfoAccess(int InfoId) const { return GetAccess(TAccessKind::Info, InfoId); }
  int GetEnvironmentAccess(int EnvironmentId) const { return GetAccess(TAccessKind::Environment, EnvironmentId); }
  int GetResponsibleGroupAccess(int ResponsibleGroupId) const {
    return GetAccess(TAccessKind::ResponsibleGroup, ResponsibleGroupId);
  }
  int GetInteractionAccess(int InteractionId) const { return GetAccess(TAccessKind::Interaction, InteractionId); }
  int GetMovementAccess(int MovementId) const { return GetAccess(TAccessKind::Movement, MovementId); }
  int GetOrgChartAccess(int OrgChartId) const { return GetAccess(TAccessKind::OrgChart, OrgChartId); }

  // Inherited from the nearest ancestor (ElementParentID, ParentId) whose last row of the user is not -1.
  int GetFullOrgAccess(int OrgElementId) const;
  int GetFullRoleAccess(int RoleId) const;

  // The user's level of a user-defined reference, on the module scale: 4 for the administrator, the AccessId
  // of the first of an ordinary user's (UserType 0) rows, else 0.
  int GetReferenceAccess(int ReferenceId) const;
  // The reference level folded like a module level; at 0 the last of the user's rows for the element.
  int GetElementAccess(int ElementID, int ReferenceId) const;

  // The folded value of any kind without inheritance (the family above).
  int GetAccess(TAccessKind kind, int itemId) const;

  const TAccessUser& User() const { return user_; }
  const TModuleAccessLevels& Levels() const { return levels_; }
  const TSessionDatabase& Database() const { return db_; }

 private:
  // The walk of the inherited variants above an item that has no row of its own.
  int WalkUp(TAccessKind kind, int itemId) const;

  TSessionDatabase db_;
  TAccessUser user_;
  TModuleAccessLevels levels_;
};

// The same answers for one page load: every row of the user of a kind is read once, on the first question
// about that kind (none at the levels that need no rows), and the org tree and the role tree once for the
// inherited variants. Nothing is shared with other loads.
class TAccessSnapshot {
 public:
  explicit TAccessSnapshot(const TAccessRights& rights) : rights_(rights) {}

  int GetProcessAccess(int ProcessId) { return GetAccess(TAccessKind::Process, ProcessId); }
  int GetOrgAccess(int OrgElementId) { return GetAccess(TAccessKind::Org, OrgElementId); }
  int GetTemplateAccess(int TemplateId) { return GetAccess(TAccessKind::Template, TemplateId); }
  int GetWorkerAccess(int WorkerId) { return GetAccess(TAccessKind::Worker, WorkerId); }
  int GetDocAccess(int DocID) { return GetAccess(TAccessKind::Document, DocID); }
  int GetSubjectAccess(int SubjectId) { return GetAccess(TAccessKind::Subject, SubjectId); }
  int GetSoftAccess(int SoftId) { return GetAccess(TAccessKind::Soft, SoftId); }
  int GetResourceAccess(int ResourceId) { return GetAccess(TAccessKind::Resource, ResourceId); }
  int GetCompetenceAccess(int CompetenceID) { return GetAccess(TAccessKind::Competence, CompetenceID); }
  int GetProfessionAccess(int ProfessionID) { return GetAccess(TAccessKind::Profession, ProfessionID); }
  int GetPersonalQualityAccess(int PersonalQualityID) {
    return GetAccess(TAccessKind::PersonalQuality, PersonalQualityID);
  }
  int GetInfoAccess(int InfoId) { return GetAccess(TAccessKind::Info, InfoId); }
  int GetEnvironmentAccess(int EnvironmentId) { return GetAccess(TAccessKind::Environment, EnvironmentId); }
  int GetResponsibleGroupAccess(int ResponsibleGroupId) {
    return GetAccess(TAccessKind::ResponsibleGroup, ResponsibleGroupId);
  }
  int GetInteractionAccess(int InteractionId) { return GetAccess(TAccessKind::Interaction, InteractionId); }
  int GetMovementAccess(int MovementId) { return GetAccess(TAccessKind::Movement, MovementId); }
  int GetOrgChartAccess(int OrgChartId) { return GetAccess(TAccessKind::OrgChart, OrgChartId); }
  int GetFullOrgAccess(int OrgElementId);
  int GetFullRoleAccess(int RoleId);
  int GetReferenceAccess(int ReferenceId);
  int GetElementAccess(int ElementID, int ReferenceId);

  int GetAccess(TAccessKind kind, int itemId);

 private:
  using LastRows = std::unordered_map<int, int>;  // item -> AccessId of the user's last row
  const LastRows& RowsOf(TAccessKind kind);
  const std::unordered_map<int, int>& ParentsOf(TAccessKind kind);  // element -> parent (org tree, roles)
  int Inherited(TAccessKind kind, int itemId);

  const TAccessRights& rights_;
  std::array<std::optional<LastRows>, AccessKindCount> rows_;
  std::optional<std::unordered_map<int, int>> orgParents_, roleParents_;
  std::optional<std::unordered_map<int, int>> referenceFirst_;  // reference -> AccessId of the first row
  std::optional<LastRows> elementRows_;
};
