/*
 * Resolves Ids to display names and builds the semicolon summaries of a worker's posts, roles,
 * subdivisions and companies. TNameLookups answers each question with its own statements, reading
 * only the members it needs. TNameSnapshot, TOrgTreeSnapshot and TWorkerSummaries load a batch up
 * front and answer from memory, falling back to TNameLookups for any Id outside the batch, so
 * their answers match the single reads. The summaries share AppendSummaryPiece, and the
 * subdivision and company summaries also drop empty and repeated first names through
 * AppendStoredName.
 */
#include "core/lookups/NameLookups.h"

#include <set>
#include <type_traits>
#include <unordered_set>

#include "core/entities/Entities.h"
#include "core/reports/ReportObjectCodes.h"

namespace {

// One text member of the row with that Id, read alone.
template <class E>
std::optional<E> RowById(orm::TObjectManager& m, int id, std::vector<std::string> members) {
  auto rows = m.Find<E>().Where(orm::Eq("Id", id)).Select(std::move(members)).List();
  // An Id with no row gives nullopt, which most callers turn into an empty name or -1.
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// Reads only the name member and returns it, or an empty string when no row has that Id, so a
// missing element and an empty name look alike.
template <class E>
std::string NameById(const TSessionDatabase& db, int id, std::string E::*name) {
  auto m = db.Manager();
  const auto row = RowById<E>(m, id, {orm::MemberName(name)});
  return row ? (*row).*name : std::string();
}

// Ascending and without repeats, so In lists are deduplicated and ordered the same way every time.
template <class T>
std::vector<T> Sorted(std::set<T> s) {
  return std::vector<T>(s.begin(), s.end());
}

// The summary of the stored subdivision or company names: empty names are left out, and a name equal to the
// single piece written so far.
void AppendStoredName(std::string& text, const std::string& name) {
  // Example: after "Sales;" another "Sales" is skipped, but after "Sales; HR;" it is appended
  // again, since only a text of exactly one equal piece matches.
  if (name.empty() || text == name + ";") return;
  AppendSummaryPiece(text, name);
}

}  // namespace

// Each piece ends in ';' and pieces after the first get a leading space, so A then B gives "A;
// B;"; an empty name still adds a bare ';' piece.
void AppendSummaryPiece(std::string& text, const std::string& name) {
  if (!text.empty()) text += ' ';
  text += name;
  text += ';';
}

// ---- single reads ----

std::string TNameLookups::GetOrgNameByID(int Id) const { return NameById(db_, Id, &TLiteOrgTree::ElementName); }
std::string TNameLookups::GetUserNameByID(int Id) const { return NameById(db_, Id, &TLiteUsersList::UserName); }
std::string TNameLookups::GetWorkerNameByID(int WorkerId) const {
  return NameById(db_, WorkerId, &TLiteWorker::WorkerName);
}
std::string TNameLookups::GetDocNameByID(int Id) const { return NameById(db_, Id, &TLiteDocument::DocumentName); }
std::string TNameLookups::GetSubjectNameByID(int Id) const { return NameById(db_, Id, &TLiteSubjects::SubjectName); }
std::string TNameLookups::GetSoftNameByID(int Id) const { return NameById(db_, Id, &TLiteSoft::SoftName); }
std::string TNameLookups::GetResourceNameByID(int Id) const {
  return NameById(db_, Id, &TLiteResources::ResourceName);
}
// Only roles with RoleType 1 have a name; any other type, and a missing role, give an empty
// string. Both members come from one statement.
std::string TNameLookups::GetRoleNameByID(int Id) const {
  auto m = db_.Manager();
  const auto role = RowById<TLiteRoles>(m, Id, {"RoleType", "RoleName"});
  return role && role->RoleType == 1 ? role->RoleName : std::string();
}
std::string TNameLookups::GetProcessNameByID(int Id) const {
  return NameById(db_, Id, &TLiteProcesses::ProcessName);
}
std::string TNameLookups::GetCompetenceNameByID(int Id) const {
  return NameById(db_, Id, &TLiteCompetencies::CompetenceName);
}
std::string TNameLookups::GetInfoNameByID(int Id) const { return NameById(db_, Id, &TLiteInfo::InfoName); }
std::string TNameLookups::GetExternalEnvironmentNameByID(int Id) const {
  return NameById(db_, Id, &TLiteEnvironments::EnvironmentName);
}
std::string TNameLookups::GetResponsibleGroupNameByID(int Id) const {
  return NameById(db_, Id, &TLiteResponsibleGroups::ResponsibleGroupName);
}
std::string TNameLookups::GetInteractionNameByID(int Id) const {
  return NameById(db_, Id, &TLiteInteractions::InteractionName);
}
std::string TNameLookups::GetMovementNameByID(int Id) const {
  return NameById(db_, Id, &TLiteMovements::MovementName);
}
std::string TNameLookups::GetOrgChartNameByID(int Id) const {
  return NameById(db_, Id, &TLiteOrgCharts::OrgChartName);
}
std::string TNameLookups::GetProfessionNameByID(int Id) const {
  return NameById(db_, Id, &TLiteProfessions::ProfessionName);
}
std::string TNameLookups::GetPersonalQualityNameByID(int Id) const {
  return NameById(db_, Id, &TLitePersonalQualities::PersonalQualityName);
}
std::string TNameLookups::GetElementNameById(int ElementID) const {
  return NameById(db_, ElementID, &TLiteUserElements::ElementName);
}

// Uses the element's stored ElementSubdivisionID rather than walking the tree as
// GetPostSubdivisionId does; two statements, and an empty name when either element is missing.
std::string TNameLookups::GetPostSubdivisionName(int OrgElementId) const {
  auto m = db_.Manager();
  const auto e = RowById<TLiteOrgTree>(m, OrgElementId, {"ElementSubdivisionID"});
  return e ? GetOrgNameByID(e->ElementSubdivisionID) : std::string();
}

std::string TNameLookups::GetPostOrSubdivisionCompanyName(int OrgElementId) const {
  auto m = db_.Manager();
  const auto e = RowById<TLiteOrgTree>(m, OrgElementId, {"ElementCompanyID"});
  return e ? GetOrgNameByID(e->ElementCompanyID) : std::string();
}

// A missing process gives -1, the same value as a process without a category.
int TNameLookups::GetProcessCategoryId(int ProcessId) const {
  auto m = db_.Manager();
  const auto p = RowById<TLiteProcesses>(m, ProcessId, {"CategoryId"});
  return p ? p->CategoryId : -1;
}

// Reads the whole block by key; a missing block, or one whose FunctionID is null, gives nullopt.
std::optional<TNameLookups::TBlockFunction> TNameLookups::GetBlockFunction(int BlockId) const {
  const auto block = db_.Manager().Find<TLiteProcessFunctionsBlocks>(BlockId);
  if (!block || !block->FunctionID) return std::nullopt;
  return TBlockFunction{block->ProcessId, *block->FunctionID};
}

// Returns the position of the block with that FunctionID among the process's blocks ordered by
// name then Id, or -1 when none matches. Example: blocks ("A", Id 3, "F2") and ("B", Id 1, "F1")
// give 1 for "F1".
int TNameLookups::GetFunctionOrderId(int ProcessId, const std::string& FunctionId) const {
  auto m = db_.Manager();
  // Id after the name, so that equal names keep one order on every database.
  const auto blocks = m.Find<TLiteProcessFunctionsBlocks>()
                          .Where(orm::Eq("ProcessId", ProcessId))
                          .Select({"FunctionName", "FunctionID"})
                          .OrderBy("FunctionName")
                          .OrderBy("Id")
                          .List();
  int found = -1;
  // The match is exact text, blocks with a null FunctionID never match, and when several blocks
  // share the FunctionID the last position wins.
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].FunctionID && *blocks[i].FunctionID == FunctionId) found = static_cast<int>(i);
  return found;
}

// One Post per active staff link of the worker (WorkerStatus 0), in link Id order, so a post held
// twice appears twice. StaffFound marks an existing TLiteStaff row, and the element members are
// filled only when its org element exists too. Costs one statement plus up to two per link.
std::vector<TNameLookups::Post> TNameLookups::CurrentPosts(int WorkerId) const {
  auto m = db_.Manager();
  std::vector<Post> posts;
  for (const auto& ws : m.Find<TLiteWorkerStaff>()
                            .Where(orm::Eq("WorkerId", WorkerId) && orm::Eq("WorkerStatus", 0))
                            .Select({"StaffId"})
                            .OrderBy("Id")
                            .List()) {
    Post p;
    if (const auto staff = RowById<TLiteStaff>(m, ws.StaffId, {"OrgElementId"})) {
      p.StaffFound = true;
      if (const auto e = RowById<TLiteOrgTree>(m, staff->OrgElementId,
                                               {"ElementName", "ElementCompanyID", "ElementSubdivisionID"})) {
        p.Element = e->Id;
        p.Name = e->ElementName;
        p.SubdivisionId = e->ElementSubdivisionID;
        p.CompanyId = e->ElementCompanyID;
      }
    }
    posts.push_back(std::move(p));
  }
  return posts;
}

// The first found post with a non-empty name; links whose staff row is missing are skipped.
std::string TNameLookups::GetWorkerFirtsPostName(int WorkerId) const {
  for (const Post& p : CurrentPosts(WorkerId))
    if (p.StaffFound && !p.Name.empty()) return p.Name;
  return {};
}

// A found staff row whose org element is missing still adds an empty ';' piece, while a missing
// staff row adds nothing.
std::string TNameLookups::GetWorkerPostsNames(int WorkerId) const {
  std::string text;
  for (const Post& p : CurrentPosts(WorkerId))
    if (p.StaffFound) AppendSummaryPiece(text, p.Name);
  return text;
}

// Each role row adds a piece through GetRoleNameByID, one statement per role, so role groups and
// missing roles add empty pieces.
std::string TNameLookups::GetWorkerRolesNames(int WorkerId) const {
  auto m = db_.Manager();
  std::string text;
  for (const auto& r : m.Find<TLiteRoleResponsible>()
                           .Where(orm::Eq("WorkerId", WorkerId))
                           .Select({"RoleId"})
                           .OrderBy("Id")
                           .List())
    AppendSummaryPiece(text, GetRoleNameByID(r.RoleId));
  return text;
}

// Uses each post's stored subdivision Id; posts without an org element add nothing, and
// AppendStoredName drops empty names.
std::string TNameLookups::GetWorkerSubdivisionNames(int WorkerId) const {
  std::string text;
  for (const Post& p : CurrentPosts(WorkerId))
    if (p.Element) AppendStoredName(text, GetOrgNameByID(p.SubdivisionId));
  return text;
}

std::string TNameLookups::GetWorkerCompanyNames(int WorkerId) const {
  std::string text;
  for (const Post& p : CurrentPosts(WorkerId))
    if (p.Element) AppendStoredName(text, GetOrgNameByID(p.CompanyId));
  return text;
}

// Compares the stored ElementSubdivisionID of each held post's element, not the subdivision found
// by walking the tree.
bool TNameLookups::IsWorkerInSubdivision(int WorkerId, int SubdivisionId) const {
  for (const Post& p : CurrentPosts(WorkerId))
    if (p.Element && p.SubdivisionId == SubdivisionId) return true;
  return false;
}

// Walks up through posts until a subdivision and returns its Id. Gives -1 for a missing element,
// for any other element type on the way, and for a cycle, which the visited set stops when an Id
// comes round again.
int TNameLookups::GetPostSubdivisionId(int OrgElementId) const {
  auto m = db_.Manager();
  std::unordered_set<int> visited;
  for (int id = OrgElementId; visited.insert(id).second;) {
    const auto e = RowById<TLiteOrgTree>(m, id, {"ElementParentID", "ElementType"});
    if (!e) return -1;
    if (e->ElementType == Code(TOrgElementType::Subdivision)) return e->Id;
    if (e->ElementType != Code(TOrgElementType::Post)) return -1;
    id = e->ElementParentID;
  }
  return -1;
}

// Walks up through elements of any type until a company; -1 for a missing element or a cycle.
int TNameLookups::GetPostOrSubdivisionCompanyId(int OrgElementId) const {
  auto m = db_.Manager();
  std::unordered_set<int> visited;
  for (int id = OrgElementId; visited.insert(id).second;) {
    const auto e = RowById<TLiteOrgTree>(m, id, {"ElementParentID", "ElementType"});
    if (!e) return -1;
    if (e->ElementType == Code(TOrgElementType::Company)) return e->Id;
    id = e->ElementParentID;
  }
  return -1;
}

// ---- names of one load ----

namespace {

// Calls f with the name member of the entity of `kind`.
template <class F>
decltype(auto) WithNameMember(TNameKind kind, F&& f) {
  // Each case passes a different member-pointer type, so f must be generic over the entity, and
  // every branch must return the same type.
  switch (kind) {
    case TNameKind::Org: return f(&TLiteOrgTree::ElementName);
    case TNameKind::User: return f(&TLiteUsersList::UserName);
    case TNameKind::Worker: return f(&TLiteWorker::WorkerName);
    case TNameKind::Document: return f(&TLiteDocument::DocumentName);
    case TNameKind::Subject: return f(&TLiteSubjects::SubjectName);
    case TNameKind::Soft: return f(&TLiteSoft::SoftName);
    case TNameKind::Resource: return f(&TLiteResources::ResourceName);
    case TNameKind::Role: return f(&TLiteRoles::RoleName);
    case TNameKind::Process: return f(&TLiteProcesses::ProcessName);
    case TNameKind::Competence: return f(&TLiteCompetencies::CompetenceName);
    case TNameKind::Info: return f(&TLiteInfo::InfoName);
    case TNameKind::Environment: return f(&TLiteEnvironments::EnvironmentName);
    case TNameKind::ResponsibleGroup: return f(&TLiteResponsibleGroups::ResponsibleGroupName);
    case TNameKind::Interaction: return f(&TLiteInteractions::InteractionName);
    case TNameKind::Movement: return f(&TLiteMovements::MovementName);
    case TNameKind::OrgChart: return f(&TLiteOrgCharts::OrgChartName);
    case TNameKind::Profession: return f(&TLiteProfessions::ProfessionName);
    case TNameKind::PersonalQuality: return f(&TLitePersonalQualities::PersonalQualityName);
    case TNameKind::Element: return f(&TLiteUserElements::ElementName);
  }
  return f(&TLiteOrgTree::ElementName);  // not reached: every kind is listed above
}

}  // namespace

// Dispatches to the single read of the kind, so TNameSnapshot falls back to exactly what
// TNameLookups returns, including the RoleType rule for roles.
std::string NameByKind(const TNameLookups& n, TNameKind kind, int Id) {
  switch (kind) {
    case TNameKind::Org: return n.GetOrgNameByID(Id);
    case TNameKind::User: return n.GetUserNameByID(Id);
    case TNameKind::Worker: return n.GetWorkerNameByID(Id);
    case TNameKind::Document: return n.GetDocNameByID(Id);
    case TNameKind::Subject: return n.GetSubjectNameByID(Id);
    case TNameKind::Soft: return n.GetSoftNameByID(Id);
    case TNameKind::Resource: return n.GetResourceNameByID(Id);
    case TNameKind::Role: return n.GetRoleNameByID(Id);
    case TNameKind::Process: return n.GetProcessNameByID(Id);
    case TNameKind::Competence: return n.GetCompetenceNameByID(Id);
    case TNameKind::Info: return n.GetInfoNameByID(Id);
    case TNameKind::Environment: return n.GetExternalEnvironmentNameByID(Id);
    case TNameKind::ResponsibleGroup: return n.GetResponsibleGroupNameByID(Id);
    case TNameKind::Interaction: return n.GetInteractionNameByID(Id);
    case TNameKind::Movement: return n.GetMovementNameByID(Id);
    case TNameKind::OrgChart: return n.GetOrgChartNameByID(Id);
    case TNameKind::Profession: return n.GetProfessionNameByID(Id);
    case TNameKind::PersonalQuality: return n.GetPersonalQualityNameByID(Id);
    case TNameKind::Element: return n.GetElementNameById(Id);
  }
  return {};
}

TNameSnapshot::TNameSnapshot(const TNameLookups& single, TNameKind kind, std::span<const int> ids)
    : single_(single), kind_(kind) {
  const std::vector<int> wanted = Sorted(std::set<int>(ids.begin(), ids.end()));
  // Every wanted Id is marked read, found or not, so an Id without a row later answers empty
  // instead of costing another statement.
  read_.insert(wanted.begin(), wanted.end());
  auto m = single.Database().Manager();
  WithNameMember(kind, [&]<class E>(std::string E::*name) {
    std::vector<std::string> members = {orm::MemberName(name)};
    // Roles also need RoleType to apply the same rule as GetRoleNameByID.
    if constexpr (std::is_same_v<E, TLiteRoles>) members.push_back("RoleType");
    for (auto& row : m.Find<E>().Where(orm::In("Id", wanted)).Select(members).List()) {
      if constexpr (std::is_same_v<E, TLiteRoles>)
        if (row.RoleType != 1) row.*name = std::string();  // a role group has no name here
      names_[row.Id] = std::move(row.*name);
    }
  });
}

std::string TNameSnapshot::Name(int Id) const {
  // Ids outside the constructor's list cost one single read each.
  if (!read_.contains(Id)) return NameByKind(single_, kind_, Id);
  const auto it = names_.find(Id);
  return it == names_.end() ? std::string() : it->second;
}

// ---- the org tree of one load ----

TOrgTreeSnapshot::TOrgTreeSnapshot(const TSessionDatabase& database) {
  // Loads the whole org tree in one statement, keyed by Id, so every later answer is a map lookup.
  auto m = database.Manager();
  for (auto& e : m.Find<TLiteOrgTree>()
                     .Select({"ElementParentID", "ElementType", "ElementName", "ElementCompanyID",
                              "ElementSubdivisionID"})
                     .List())
    elements_[e.Id] = Element{e.ElementParentID, e.ElementType, e.ElementCompanyID, e.ElementSubdivisionID,
                              std::move(e.ElementName)};
}

// Returns a pointer into elements_, valid as long as the snapshot lives.
const TOrgTreeSnapshot::Element* TOrgTreeSnapshot::Find(int Id) const {
  const auto it = elements_.find(Id);
  return it == elements_.end() ? nullptr : &it->second;
}

std::string TOrgTreeSnapshot::GetOrgNameByID(int Id) const {
  const Element* e = Find(Id);
  return e ? e->Name : std::string();
}

std::string TOrgTreeSnapshot::GetPostSubdivisionName(int OrgElementId) const {
  const Element* e = Find(OrgElementId);
  return e ? GetOrgNameByID(e->SubdivisionId) : std::string();
}

std::string TOrgTreeSnapshot::GetPostOrSubdivisionCompanyName(int OrgElementId) const {
  const Element* e = Find(OrgElementId);
  return e ? GetOrgNameByID(e->CompanyId) : std::string();
}

// Same walk and the same -1 cases as TNameLookups::GetPostSubdivisionId, over the loaded elements.
int TOrgTreeSnapshot::GetPostSubdivisionId(int OrgElementId) const {
  std::unordered_set<int> visited;
  for (int id = OrgElementId; visited.insert(id).second;) {
    const Element* e = Find(id);
    if (!e) return -1;
    if (e->Type == Code(TOrgElementType::Subdivision)) return id;
    if (e->Type != Code(TOrgElementType::Post)) return -1;
    id = e->ParentId;
  }
  return -1;
}

// Same walk and the same -1 cases as TNameLookups::GetPostOrSubdivisionCompanyId, over the loaded
// elements.
int TOrgTreeSnapshot::GetPostOrSubdivisionCompanyId(int OrgElementId) const {
  std::unordered_set<int> visited;
  for (int id = OrgElementId; visited.insert(id).second;) {
    const Element* e = Find(id);
    if (!e) return -1;
    if (e->Type == Code(TOrgElementType::Company)) return id;
    id = e->ParentId;
  }
  return -1;
}

// ---- the summaries of one load ----

TWorkerSummaries::TWorkerSummaries(const TNameLookups& single, std::span<const int> workerIds)
    : single_(single), tree_(single.Database()) {
  const std::vector<int> workers = Sorted(std::set<int>(workerIds.begin(), workerIds.end()));
  // Each listed worker gets empty post and role entries first, so a worker with no rows is
  // answered from memory with empty results instead of falling back to single reads.
  for (int w : workers) {
    posts_[w];
    roles_[w];
  }
  Read(&workers);
}

// Reads every active staff link and every staff row but no roles, so role summaries fall back to
// one read per worker, and a worker with no active link is answered as holding no posts.
TWorkerSummaries::TWorkerSummaries(const TNameLookups& single)
    : single_(single), tree_(single.Database()), everyWorker_(true) {
  Read(nullptr);
}

void TWorkerSummaries::Read(const std::vector<int>* workers) {
  auto m = single_.Database().Manager();
  auto holdsQuery = m.Find<TLiteWorkerStaff>().Where(orm::Eq("WorkerStatus", 0));
  if (workers) holdsQuery.Where(orm::In("WorkerId", *workers));
  // Links come in Id order, so each worker's posts keep the order CurrentPosts uses.
  const auto holds = holdsQuery.Select({"WorkerId", "StaffId"}).OrderBy("Id").List();
  std::set<int> staffIds;
  for (const auto& h : holds) staffIds.insert(h.StaffId);
  auto staffQuery = m.Find<TLiteStaff>();
  // Only the list form narrows staff rows to the linked ones; the every-worker form reads them
  // all.
  if (workers) staffQuery.Where(orm::In("Id", Sorted(staffIds)));
  std::unordered_map<int, int> postOfStaff;
  for (const auto& s : staffQuery.Select({"OrgElementId"}).List()) postOfStaff[s.Id] = s.OrgElementId;
  for (const auto& h : holds) {
    const auto it = postOfStaff.find(h.StaffId);
    auto& posts = posts_[h.WorkerId];
    // nullopt marks a link whose staff row is missing, the case CurrentPosts marks with StaffFound
    // false.
    posts.push_back(it == postOfStaff.end() ? std::nullopt : std::optional<int>(it->second));
  }

  if (!workers) return;  // role names of every worker are asked one by one
  const auto roleRows =
      m.Find<TLiteRoleResponsible>().Where(orm::In("WorkerId", *workers)).Select({"WorkerId", "RoleId"}).OrderBy("Id").List();
  std::set<int> roleIds;
  for (const auto& r : roleRows) {
    roles_[r.WorkerId].push_back(r.RoleId);
    roleIds.insert(r.RoleId);
  }
  // Role groups get an empty name, as in GetRoleNameByID; a role with no row is absent from
  // roleNames_ and likewise yields an empty piece.
  for (const auto& r : m.Find<TLiteRoles>().Where(orm::In("Id", Sorted(roleIds))).Select({"RoleType", "RoleName"}).List())
    roleNames_[r.Id] = r.RoleType == 1 ? r.RoleName : std::string();
}

// nullptr means the worker was not loaded, and callers fall back to single reads; in the
// every-worker form an unknown worker holds no active post, so the static empty list answers
// instead.
const std::vector<std::optional<int>>* TWorkerSummaries::PostsOf(int WorkerId) const {
  static const std::vector<std::optional<int>> none;
  const auto it = posts_.find(WorkerId);
  if (it == posts_.end()) return everyWorker_ ? &none : nullptr;
  return &it->second;
}

// Matches the single form: the first post with a staff row whose org name is non-empty.
std::string TWorkerSummaries::GetWorkerFirtsPostName(int WorkerId) const {
  const auto* posts = PostsOf(WorkerId);
  if (!posts) return single_.GetWorkerFirtsPostName(WorkerId);
  for (const auto& post : *posts)
    if (post) {
      const std::string name = tree_.GetOrgNameByID(*post);
      if (!name.empty()) return name;
    }
  return {};
}

// A post whose org element is missing adds an empty piece, as in the single form.
std::string TWorkerSummaries::GetWorkerPostsNames(int WorkerId) const {
  const auto* posts = PostsOf(WorkerId);
  if (!posts) return single_.GetWorkerPostsNames(WorkerId);
  std::string text;
  for (const auto& post : *posts)
    if (post) AppendSummaryPiece(text, tree_.GetOrgNameByID(*post));
  return text;
}

std::string TWorkerSummaries::GetWorkerRolesNames(int WorkerId) const {
  const auto it = roles_.find(WorkerId);
  if (it == roles_.end()) return single_.GetWorkerRolesNames(WorkerId);
  std::string text;
  for (int role : it->second) {
    const auto name = roleNames_.find(role);
    AppendSummaryPiece(text, name == roleNames_.end() ? std::string() : name->second);
  }
  return text;
}

// Dereferences PostsOf directly, so callers check it is non-null first. company picks the company
// Id over the subdivision Id, and posts without a loaded element add nothing.
std::string TWorkerSummaries::StoredNames(int WorkerId, bool company) const {
  std::string text;
  for (const auto& post : *PostsOf(WorkerId))
    if (post)
      if (const auto* e = tree_.Find(*post)) AppendStoredName(text, tree_.GetOrgNameByID(company ? e->CompanyId : e->SubdivisionId));
  return text;
}

std::string TWorkerSummaries::GetWorkerSubdivisionNames(int WorkerId) const {
  if (!PostsOf(WorkerId)) return single_.GetWorkerSubdivisionNames(WorkerId);
  return StoredNames(WorkerId, false);
}

std::string TWorkerSummaries::GetWorkerCompanyNames(int WorkerId) const {
  if (!PostsOf(WorkerId)) return single_.GetWorkerCompanyNames(WorkerId);
  return StoredNames(WorkerId, true);
}

// Compares the stored subdivision Id of each held post's loaded element.
bool TWorkerSummaries::IsWorkerInSubdivision(int WorkerId, int SubdivisionId) const {
  const auto* posts = PostsOf(WorkerId);
  if (!posts) return single_.IsWorkerInSubdivision(WorkerId, SubdivisionId);
  for (const auto& post : *posts)
    if (post)
      if (const auto* e = tree_.Find(*post); e && e->SubdivisionId == SubdivisionId) return true;
  return false;
}
