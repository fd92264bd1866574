/*
 * Answers what access level the current user has to items of several kinds, including org and role
 * tree elements and reference elements. The module level is folded first, and only when it leaves
 * the answer open are the per-item access rows read, the last row by Id winning. TAccessRights
 * queries the database for each question. TAccessSnapshot reads all of a user's rows of a kind
 * once into optional slots and answers later questions from memory. Org and role lookups that find
 * no own row under module level 0 walk up the parent chain to the first ancestor that has a row.
 */
#include "core/access/AccessRights.h"

#include <iterator>
#include <unordered_set>

#include "core/entities/Entities.h"

namespace {

// Calls f with the key member of the access rows of `kind`; f is a generic lambda over the entity type.
template <class F>
decltype(auto) WithAccessTable(TAccessKind kind, F&& f) {
  // Each kind maps to one access entity and its key member. f is instantiated once per entity
  // type, and with decltype(auto) every branch must return the same type.
  switch (kind) {
    case TAccessKind::Process: return f(&TLiteProcessAccess::ProcessId);
    case TAccessKind::Org: return f(&TLiteOrgAccess::OrgElementId);
    case TAccessKind::Template: return f(&TLiteTemplateAccess::TemplateId);
    case TAccessKind::Worker: return f(&TLiteWorkerAccess::WorkerId);
    case TAccessKind::Document: return f(&TLiteDocumentAccess::DocumentId);
    case TAccessKind::Subject: return f(&TLiteSubjectAccess::SubjectId);
    case TAccessKind::Soft: return f(&TLiteSoftAccess::SoftId);
    case TAccessKind::Resource: return f(&TLiteResourcesAccess::ResourceId);
    case TAccessKind::Competence: return f(&TLiteCompetenceAccess::CompetenceID);
    case TAccessKind::Profession: return f(&TLiteProfessionAccess::ProfessionID);
    case TAccessKind::PersonalQuality: return f(&TLitePersonalQualityAccess::PersonalQualityID);
    case TAccessKind::Info: return f(&TLiteInfoAccess::InfoId);
    case TAccessKind::Environment: return f(&TLiteEnvironmentAccess::EnvironmentId);
    case TAccessKind::ResponsibleGroup: return f(&TLiteResponsibleGroupAccess::ResponsibleGroupId);
    case TAccessKind::Interaction: return f(&TLiteInteractionAccess::InteractionId);
    case TAccessKind::Movement: return f(&TLiteMovementAccess::MovementId);
    case TAccessKind::OrgChart: return f(&TLiteOrgChartAccess::OrgChartId);
    case TAccessKind::Role: return f(&TLiteRoleAccess::RoleId);
  }
  return f(&TLiteProcessAccess::ProcessId);  // not reached: every kind is listed above
}

// The AccessId of the last (by Id) of the user's rows for one item.
template <class E>
std::optional<int> LastRow(orm::TObjectManager& m, int E::*key, int itemId, int userId) {
  // Rows are sorted by Id and only AccessId is read, so rows with Id 3 and then 8 give the
  // AccessId of row 8.
  const auto rows = m.Find<E>()
                        .Where(orm::Eq(key, itemId) && orm::Eq(&E::UserId, userId))
                        .Select({"AccessId"})
                        .OrderBy("Id")
                        .List();
  if (rows.empty()) return std::nullopt;
  return rows.back().AccessId;
}

std::optional<int> LastRowOf(orm::TObjectManager& m, TAccessKind kind, int itemId, int userId) {
  return WithAccessTable(kind, [&](auto key) { return LastRow(m, key, itemId, userId); });
}

// Every row of the user of one kind: item -> AccessId of its last row.
std::unordered_map<int, int> AllLastRowsOf(orm::TObjectManager& m, TAccessKind kind, int userId) {
  // Rows come in Id order and each one overwrites its item's entry, so the map ends with the last
  // row per item, as LastRow gives.
  return WithAccessTable(kind, [&]<class E>(int E::*key) {
    std::unordered_map<int, int> out;
    for (const E& r : m.Find<E>()
                          .Where(orm::Eq(&E::UserId, userId))
                          .Select({orm::MemberName(key), "AccessId"})
                          .OrderBy("Id")
                          .List())
      out[r.*key] = r.AccessId;
    return out;
  });
}

// The parent of an element of the org tree or the role tree; nullopt when the element does not exist.
std::optional<int> ParentOf(orm::TObjectManager& m, TAccessKind kind, int element) {
  // Org elements come from TLiteOrgTree and every other kind from TLiteRoles; the callers here
  // pass only Org or Role.
  if (kind == TAccessKind::Org) {
    const auto rows = m.Find<TLiteOrgTree>().Where(orm::Eq("Id", element)).Select({"ElementParentID"}).List();
    if (rows.empty()) return std::nullopt;
    return rows.front().ElementParentID;
  }
  const auto rows = m.Find<TLiteRoles>().Where(orm::Eq("Id", element)).Select({"ParentId"}).List();
  if (rows.empty()) return std::nullopt;
  return rows.front().ParentId;
}

// Maps every element of the tree to its parent, so that walks can be done in memory.
std::unordered_map<int, int> AllParentsOf(orm::TObjectManager& m, TAccessKind kind) {
  std::unordered_map<int, int> out;
  if (kind == TAccessKind::Org) {
    for (const auto& e : m.Find<TLiteOrgTree>().Select({"ElementParentID"}).List()) out[e.Id] = e.ElementParentID;
  } else {
    for (const auto& r : m.Find<TLiteRoles>().Select({"ParentId"}).List()) out[r.Id] = r.ParentId;
  }
  return out;
}

}  // namespace

// Module ids 1 to 29 map in order onto this table, so 6 gives ProcessesAccess; any other id gives
// a null member pointer.
int TModuleAccessLevels::*ModuleLevelField(int moduleId) {
  using L = TModuleAccessLevels;
  static constexpr int L::*fields[] = {
      &L::OrgStructureAccess,   &L::WorkersAccess,          &L::CompetenciesAccess,      &L::InfoAccess,
      &L::EnvironmentsAccess,   &L::ProcessesAccess,        &L::DocumentsAccess,         &L::RolesAccess,
      &L::ResponsibleGroupsAccess, &L::SubjectsAccess,      &L::SoftDBAccess,            &L::ResourcesAccess,
      &L::InteractionsAccess,   &L::LocationsAccess,        &L::ActivitiesAccess,        &L::CurrencyAccess,
      &L::DocumentTypesAccess,  &L::SubjectTypesAccess,     &L::SoftDBTypesAccess,       &L::ResourcesTypesAccess,
      &L::ProcessesTypesAccess, &L::ReportsAccess,          &L::HistoryAccess,           &L::MovementsAccess,
      &L::OrgChartsAccess,      &L::UserFieldsAccess,       &L::ProfessionsAccess,       &L::PersonalQualitiesAccess,
      &L::CandidatesStatusesAccess};
  // Keeps the table length in step with the range check below.
  static_assert(std::size(fields) == 29);
  return moduleId >= 1 && moduleId <= 29 ? fields[moduleId - 1] : nullptr;
}

int ModuleLevelOf(const TModuleAccessLevels& l, TAccessKind kind) {
  switch (kind) {
    case TAccessKind::Process: return l.ProcessesAccess;
    case TAccessKind::Org: return l.OrgStructureAccess;
    case TAccessKind::Template: return l.ReportsAccess;
    case TAccessKind::Worker: return l.WorkersAccess;
    case TAccessKind::Document: return l.DocumentsAccess;
    case TAccessKind::Subject: return l.SubjectsAccess;
    case TAccessKind::Soft: return l.SoftDBAccess;
    case TAccessKind::Resource: return l.ResourcesAccess;
    case TAccessKind::Competence: return l.CompetenciesAccess;
    case TAccessKind::Profession: return l.ProfessionsAccess;
    case TAccessKind::PersonalQuality: return l.PersonalQualitiesAccess;
    case TAccessKind::Info: return l.InfoAccess;
    case TAccessKind::Environment: return l.EnvironmentsAccess;
    case TAccessKind::ResponsibleGroup: return l.ResponsibleGroupsAccess;
    case TAccessKind::Interaction: return l.InteractionsAccess;
    case TAccessKind::Movement: return l.MovementsAccess;
    case TAccessKind::OrgChart: return l.OrgChartsAccess;
    case TAccessKind::Role: return l.RolesAccess;
  }
  // This is reached only for a value outside the listed kinds; FoldLevelWithoutRows then turns -1
  // into -1.
  return -1;
}

// Turns a module level into an answer that needs no rows: 4, 3 and 2 give 2, 1 and 0. Level 1 and
// any unlisted level give -1. Only 0 gives nullopt, which means the item's own rows decide.
std::optional<int> FoldLevelWithoutRows(int level) {
  switch (level) {
    case 4: return 2;
    case 3: return 1;
    case 2: return 0;
    case 0: return std::nullopt;
    default: return -1;
  }
}

// ---- one question at a time ----

int TAccessRights::GetAccess(TAccessKind kind, int itemId) const {
  // For example, ProcessesAccess 3 gives 1 without a query, while ProcessesAccess 0 reads the
  // user's last row for the item, or -1 when there is none.
  if (const auto folded = FoldLevelWithoutRows(ModuleLevelOf(levels_, kind))) return *folded;
  auto m = db_.Manager();
  return LastRowOf(m, kind, itemId, user_.CurrentUserId).value_or(-1);
}

int TAccessRights::GetFullOrgAccess(int OrgElementId) const {
  const int own = GetAccess(TAccessKind::Org, OrgElementId);
  // An own row, or any module level other than 0, settles the answer; only level 0 with no own row
  // looks at the ancestors.
  if (own != -1 || levels_.OrgStructureAccess != 0) return own;
  return WalkUp(TAccessKind::Org, OrgElementId);
}

int TAccessRights::GetFullRoleAccess(int RoleId) const {
  const int own = GetAccess(TAccessKind::Role, RoleId);
  if (own != -1 || levels_.RolesAccess != 0) return own;
  return WalkUp(TAccessKind::Role, RoleId);
}

int TAccessRights::WalkUp(TAccessKind kind, int itemId) const {
  auto m = db_.Manager();
  // A damaged tree may lead back to an element already seen: that walk finds nothing.
  std::unordered_set<int> visited;
  int element = itemId;
  while (visited.insert(element).second) {
    const auto parent = ParentOf(m, kind, element);
    // An element missing from the tree ends the walk with -1, even when that element is the item
    // itself.
    if (!parent) return -1;
    // The item's own rows were read before the walk; its ancestors' rows are read as the walk meets them.
    if (element != itemId) {
      const int access = LastRowOf(m, kind, element, user_.CurrentUserId).value_or(-1);
      if (access != -1) return access;
    }
    element = *parent;
  }
  return -1;
}

int TAccessRights::GetReferenceAccess(int ReferenceId) const {
  // User type 1 gets level 4 on every reference, and types other than 0 and 1 get 0, without
  // reading any rows.
  if (user_.CurrentUserType == 1) return 4;
  if (user_.CurrentUserType != 0) return 0;
  auto m = db_.Manager();
  const auto rows = m.Find<TLiteUserReferencesAccess>()
                        .Where(orm::Eq("ReferenceId", ReferenceId) && orm::Eq("UserId", user_.CurrentUserId))
                        .Select({"AccessId"})
                        .OrderBy("Id")
                        .List();
  // Unlike the other lookups, this takes the first row by Id, and no row means 0 rather than -1.
  return rows.empty() ? 0 : rows.front().AccessId;
}

int TAccessRights::GetElementAccess(int ElementID, int ReferenceId) const {
  // The reference level folds as a module level would, so level 4 makes every element 2 and a type
  // 1 user always gets 2. Only level 0 reads the element's rows, where the last row wins and none
  // gives -1.
  if (const auto folded = FoldLevelWithoutRows(GetReferenceAccess(ReferenceId))) return *folded;
  auto m = db_.Manager();
  const auto rows = m.Find<TLiteUserElementAccess>()
                        .Where(orm::Eq("UserElementId", ElementID) && orm::Eq("UserId", user_.CurrentUserId))
                        .Select({"AccessId"})
                        .OrderBy("Id")
                        .List();
  return rows.empty() ? -1 : rows.back().AccessId;
}

// ---- one page load ----

const TAccessSnapshot::LastRows& TAccessSnapshot::RowsOf(TAccessKind kind) {
  // One slot per kind, indexed by the enum value and filled on first use. Rows written after that
  // first read are not seen by this snapshot.
  auto& slot = rows_[static_cast<std::size_t>(kind)];
  if (!slot) {
    auto m = rights_.Database().Manager();
    slot = AllLastRowsOf(m, kind, rights_.User().CurrentUserId);
  }
  return *slot;
}

const std::unordered_map<int, int>& TAccessSnapshot::ParentsOf(TAccessKind kind) {
  // Org has its own slot, and every other kind shares the role slot.
  auto& slot = kind == TAccessKind::Org ? orgParents_ : roleParents_;
  if (!slot) {
    auto m = rights_.Database().Manager();
    slot = AllParentsOf(m, kind);
  }
  return *slot;
}

int TAccessSnapshot::GetAccess(TAccessKind kind, int itemId) {
  // Same folding as TAccessRights::GetAccess, but the item is looked up in the cached map of last
  // rows.
  if (const auto folded = FoldLevelWithoutRows(ModuleLevelOf(rights_.Levels(), kind))) return *folded;
  const auto& rows = RowsOf(kind);
  const auto it = rows.find(itemId);
  return it == rows.end() ? -1 : it->second;
}

int TAccessSnapshot::Inherited(TAccessKind kind, int itemId) {
  const int own = GetAccess(kind, itemId);
  // Same rule and walk as TAccessRights::WalkUp, over the cached rows and parent map. An element
  // absent from the map, or seen a second time, ends the walk with -1, and an ancestor row holding
  // -1 is passed over.
  if (own != -1 || ModuleLevelOf(rights_.Levels(), kind) != 0) return own;
  const auto& rows = RowsOf(kind);
  const auto& parents = ParentsOf(kind);
  std::unordered_set<int> visited;
  int element = itemId;
  while (visited.insert(element).second) {
    const auto parent = parents.find(element);
    if (parent == parents.end()) return -1;
    if (element != itemId) {
      const auto row = rows.find(element);
      if (row != rows.end() && row->second != -1) return row->second;
    }
    element = parent->second;
  }
  return -1;
}

int TAccessSnapshot::GetFullOrgAccess(int OrgElementId) { return Inherited(TAccessKind::Org, OrgElementId); }
int TAccessSnapshot::GetFullRoleAccess(int RoleId) { return Inherited(TAccessKind::Role, RoleId); }

int TAccessSnapshot::GetReferenceAccess(int ReferenceId) {
  const TAccessUser& user = rights_.User();
  if (user.CurrentUserType == 1) return 4;
  if (user.CurrentUserType != 0) return 0;
  // All of the user's reference rows are read once, and emplace keeps the first row per reference,
  // as TAccessRights::GetReferenceAccess does.
  if (!referenceFirst_) {
    auto m = rights_.Database().Manager();
    referenceFirst_.emplace();
    for (const auto& r : m.Find<TLiteUserReferencesAccess>()
                             .Where(orm::Eq("UserId", user.CurrentUserId))
                             .Select({"ReferenceId", "AccessId"})
                             .OrderBy("Id")
                             .List())
      referenceFirst_->emplace(r.ReferenceId, r.AccessId);  // keeps the first
  }
  const auto it = referenceFirst_->find(ReferenceId);
  return it == referenceFirst_->end() ? 0 : it->second;
}

int TAccessSnapshot::GetElementAccess(int ElementID, int ReferenceId) {
  if (const auto folded = FoldLevelWithoutRows(GetReferenceAccess(ReferenceId))) return *folded;
  // Element rows are cached by element id alone, across all references. Assigning in Id order
  // leaves the last row per element, as in TAccessRights::GetElementAccess.
  if (!elementRows_) {
    auto m = rights_.Database().Manager();
    elementRows_.emplace();
    for (const auto& r : m.Find<TLiteUserElementAccess>()
                             .Where(orm::Eq("UserId", rights_.User().CurrentUserId))
                             .Select({"UserElementId", "AccessId"})
                             .OrderBy("Id")
                             .List())
      (*elementRows_)[r.UserElementId] = r.AccessId;
  }
  const auto it = elementRows_->find(ElementID);
  return it == elementRows_->end() ? -1 : it->second;
}
