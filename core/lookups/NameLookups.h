#pragma once
// Names where the database keeps Ids, worker summaries and the walks up the org tree. Every lookup reads by
// primary key and gives the empty text (or -1) when the row is missing. A current post of a worker is a
// TLiteWorkerStaff row of the worker with WorkerStatus 0 (in Id order); its post is the org element of its
// staff row. Summaries join their pieces as "A; B;".
//
// TNameLookups reads at each call. TOrgTreeSnapshot and TWorkerSummaries answer the same questions for one
// page load from one read of the org tree and of the workers' posts and roles.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/session/SessionDatabase.h"

// Joins summary pieces: the first as "name;", each further one as " name;".
void AppendSummaryPiece(std::string& text, const std::string& name);

class TNameLookups {
 public:
  explicit TNameLookups(TSessionDatabase database) : db_(std::move(database)) {}

  std::string GetOrgNameByID(int Id) const;
  std::string GetUserNameByID(int Id) const;
  std::string GetWorkerNameByID(int WorkerId) const;
  std::string GetDocNameByID(int Id) const;
  std::string GetSubjectNameByID(int Id) const;
  std::string GetSoftNameByID(int Id) const;
  std::string GetResourceNameByID(int Id) const;
  // Empty for a role group (RoleType other than 1).
  std::string GetRoleNameByID(int Id) const;
  std::string GetProcessNameByID(int Id) const;
  std::string GetCompetenceNameByID(int Id) const;
  std::string GetInfoNameByID(int Id) const;
  std::string GetExternalEnvironmentNameByID(int Id) const;
  std::string GetResponsibleGroupNameByID(int Id) const;
  std::string GetInteractionNameByID(int Id) const;
  std::string GetMovementNameByID(int Id) const;
  std::string GetOrgChartNameByID(int Id) const;
  std::string GetProfessionNameByID(int Id) const;
  std::string GetPersonalQualityNameByID(int Id) const;
  std::string GetElementNameById(int ElementID) const;
  // The name of the element's stored ElementSubdivisionID / ElementCompanyID (no walk).
  std::string GetPostSubdivisionName(int OrgElementId) const;
  std::string GetPostOrSubdivisionCompanyName(int OrgElementId) const;

  // CategoryId of the process; -1 when there is none.
  int GetProcessCategoryId(int ProcessId) const;
  // The 0-based position, among the process's blocks ordered by FunctionName (then Id), of the last block
  // whose FunctionID equals FunctionId; -1 when none does.
  int GetFunctionOrderId(int ProcessId, const std::string& FunctionId) const;
  // The process and the FunctionID of a function block; nothing when the block is missing or has no FunctionID.
  struct TBlockFunction {
    int ProcessId = -1;
    std::string FunctionID;
  };
  std::optional<TBlockFunction> GetBlockFunction(int BlockId) const;

  std::string GetWorkerFirtsPostName(int WorkerId) const;
  std::string GetWorkerPostsNames(int WorkerId) const;
  std::string GetWorkerRolesNames(int WorkerId) const;
  // Empty names are left out, and so is a name equal to the one piece written so far.
  std::string GetWorkerSubdivisionNames(int WorkerId) const;
  std::string GetWorkerCompanyNames(int WorkerId) const;
  bool IsWorkerInSubdivision(int WorkerId, int SubdivisionId) const;

  // The subdivision of an element by the tree: itself for a subdivision, through posts only; -1 otherwise.
  int GetPostSubdivisionId(int OrgElementId) const;
  // The company above an element (itself for a company), through posts and subdivisions; -1 when none.
  // Both walks end with -1 on an element they have already passed (a damaged tree).
  int GetPostOrSubdivisionCompanyId(int OrgElementId) const;

  const TSessionDatabase& Database() const { return db_; }

 private:
  struct Post {
    bool StaffFound = false;
    std::optional<int> Element;  // the org element, when it exists
    std::string Name;
    int SubdivisionId = -1, CompanyId = -1;
  };
  std::vector<Post> CurrentPosts(int WorkerId) const;

  TSessionDatabase db_;
};

// The kinds of row that the name lookups read.
enum class TNameKind {
  Org, User, Worker, Document, Subject, Soft, Resource, Role, Process, Competence, Info, Environment,
  ResponsibleGroup, Interaction, Movement, OrgChart, Profession, PersonalQuality, Element
};

// The names of many rows of one kind, from one read for a load; the answer of the matching GetXxxNameByID
// (a role group's name is empty). An Id outside the read is answered by a single lookup.
class TNameSnapshot {
 public:
  TNameSnapshot(const TNameLookups& single, TNameKind kind, std::span<const int> ids);
  std::string Name(int Id) const;

 private:
  const TNameLookups& single_;
  TNameKind kind_;
  std::unordered_map<int, std::string> names_;
  std::unordered_set<int> read_;  // every Id asked for at the read, found or not
};

// The name of one row through the single lookup of its kind.
std::string NameByKind(const TNameLookups& lookups, TNameKind kind, int Id);

// The whole org tree, read once for a load.
class TOrgTreeSnapshot {
 public:
  explicit TOrgTreeSnapshot(const TSessionDatabase& database);

  std::string GetOrgNameByID(int Id) const;
  std::string GetPostSubdivisionName(int OrgElementId) const;
  std::string GetPostOrSubdivisionCompanyName(int OrgElementId) const;
  int GetPostSubdivisionId(int OrgElementId) const;
  int GetPostOrSubdivisionCompanyId(int OrgElementId) const;

  struct Element {
    int ParentId = -1, Type = 0, CompanyId = -1, SubdivisionId = -1;
    std::string Name;
  };
  const Element* Find(int Id) const;

 private:
  std::unordered_map<int, Element> elements_;
};

// The summaries of a set of workers, from one read of their current posts, their staff rows, the org tree,
// their role rows and those roles. A worker outside the set is answered by single reads.
class TWorkerSummaries {
 public:
  TWorkerSummaries(const TNameLookups& single, std::span<const int> workerIds);
  // Every worker's posts: the same rows read whole, so no statement binds one value per worker. Role names
  // are answered by single reads.
  explicit TWorkerSummaries(const TNameLookups& single);

  std::string GetWorkerFirtsPostName(int WorkerId) const;
  std::string GetWorkerPostsNames(int WorkerId) const;
  std::string GetWorkerRolesNames(int WorkerId) const;
  std::string GetWorkerSubdivisionNames(int WorkerId) const;
  std::string GetWorkerCompanyNames(int WorkerId) const;
  bool IsWorkerInSubdivision(int WorkerId, int SubdivisionId) const;

  const TOrgTreeSnapshot& OrgTree() const { return tree_; }

 private:
  // The org element of each current post, in order; nullopt when its staff row is missing.
  const std::vector<std::optional<int>>* PostsOf(int WorkerId) const;
  std::string StoredNames(int WorkerId, bool company) const;
  // Reads the posts and roles of `workers`, or the posts of every worker when null.
  void Read(const std::vector<int>* workers);

  const TNameLookups& single_;
  TOrgTreeSnapshot tree_;
  std::unordered_map<int, std::vector<std::optional<int>>> posts_;
  std::unordered_map<int, std::vector<int>> roles_;                 // worker -> RoleId per role row
  std::unordered_map<int, std::string> roleNames_;                  // role -> name (empty for a group)
  bool everyWorker_ = false;                                        // a worker without posts read has none
};
