#pragma once
// The small organisation of the page tests with processes: Anna's worker gets more posts, roles and responsible
// groups, and the database gets process categories, processes, function blocks and their links.
//
//   Anna's staff rows, in Id order: Manager (Sales, from the base), Helper (under the post Engineer, in Support),
//   Deputy (under Manager, in Sales), Manager once more, Consultant (under the company, no subdivision), Engineer
//   with WorkerStatus 1 (not held), and one whose staff row is missing. Roles: Auditor, the role group Auditors
//   (RoleType 0), a missing role. The vacant staff row of the post Engineer has WorkerId -1.
//   Groups: G1 with Manager, Deputy and Auditor as members; G2 with Engineer; G3 with the role Clerk.
//
//   Categories (ElementOrder): Finance (1, role Clerk responsible), Operations (2, post Manager), Archive (3,
//   responsible code 2), Planning under Operations (group G1); Orphan under a missing parent; Loop A and B each
//   the other's parent.
//   Processes: Budget (Operations, post Engineer responsible) with blocks "Plan\r\n  budget" f1, "Approve" f2,
//   "Archive old" f3, "Note" (no FunctionID), a nameless f1 and "Bad code" f5 (ControllerType "2");
//   Shared (Operations) with "Shared plan" f1; Hiring (Planning, G1 responsible) without blocks; Reporting
//   (Finance) with "Report" f4; Idle (Archive) with "Idle" f9; Lost (Orphan) with "Lost" f1; Payroll (no
//   category) with "Pay" f6; Misc (no category) with "Unlinked" f9.
//   Links: posts Manager and Deputy execute f1, Manager "nothing" and a null; G1 blocks "g1blk" (executes f2) and
//   a null BlockID, with a null-block link executing f3; Manager controls f2 (code "0"), Auditor f6 (code "1"),
//   G1 f4 (code "3"), Manager f5 under code "2"; Engineer executes f3 and G2's block "g2blk" executes f9.
#include <stdexcept>
#include <string>

#include "core/entities/Entities.h"
#include "platform/orm/ObjectManager.h"
#include "tests/support/SmallOrganisation.h"

namespace org_test {

struct ProcessOrg {
  int Helper = 0, Deputy = 0, Consultant = 0;
  int Auditor = 0, Auditors = 0, Clerk = 0;
  int G1 = 0, G2 = 0, G3 = 0;
  int Finance = 0, Operations = 0, Archive = 0, Planning = 0, Orphan = 0;
  int Budget = 0, Shared = 0, Hiring = 0, Reporting = 0, Idle = 0, Lost = 0, Payroll = 0, Misc = 0;
  // Function blocks.
  int PlanBudget = 0, Approve = 0, ArchiveOld = 0, Note = 0, BadCode = 0, SharedPlan = 0, Report = 0, Pay = 0;
};

inline ProcessOrg FillProcesses(orm::TObjectManager& m, const Org& o) {
  ProcessOrg p;
  auto element = [&](int parent, const std::string& name, int subdivision) {
    TLiteOrgTree e;
    e.ElementParentID = parent;
    e.ElementType = 0;
    e.ElementName = name;
    e.ElementCompanyID = o.Company;
    e.ElementSubdivisionID = subdivision;
    m.Save(e);
    return e.Id;
  };
  p.Helper = element(o.Engineer, "Helper", o.Support);
  p.Deputy = element(o.Manager, "Deputy", o.Sales);
  p.Consultant = element(o.Company, "Consultant", -1);
  auto staff = [&](int worker, int post, int status = 0) {
    TLiteStaff s;
    s.StaffName = "staff";
    s.OrgElementId = post;
    m.Save(s);
    TLiteWorkerStaff ws;
    ws.WorkerId = worker;
    ws.StaffId = post < 0 ? 99999 : s.Id;
    ws.WorkerStatus = status;
    m.Save(ws);
  };
  for (int post : {p.Helper, p.Deputy, o.Manager, p.Consultant}) staff(o.AnnaWorker, post);
  staff(o.AnnaWorker, o.Engineer, 1);
  staff(o.AnnaWorker, -1);  // its staff row is missing
  staff(-1, o.Engineer);    // a vacant position

  auto role = [&](const std::string& name, int type) {
    TLiteRoles r;
    r.ParentId = -1;
    r.RoleType = type;
    r.RoleName = name;
    m.Save(r);
    return r.Id;
  };
  p.Auditor = role("Auditor", 1);
  p.Auditors = role("Auditors", 0);
  p.Clerk = role("Clerk", 1);
  for (int r : {p.Auditor, p.Auditors, 99999}) {
    TLiteRoleResponsible rr;
    rr.RoleId = r;
    rr.WorkerId = o.AnnaWorker;
    m.Save(rr);
  }

  p.G1 = 501, p.G2 = 502, p.G3 = 503;
  auto member = [&](int group, int element, int type) {
    TLiteResponsibleGroupMembers g;
    g.ResponsibleGroupId = group;
    g.ElementId = element;
    g.ElementTypeId = type;
    m.Save(g);
  };
  member(p.G1, o.Manager, 0);
  member(p.G1, p.Deputy, 0);
  member(p.G1, p.Auditor, 1);
  member(p.G2, o.Engineer, 0);
  member(p.G3, p.Clerk, 1);

  auto category = [&](int parent, const std::string& name, int order, int responsible, int type) {
    TLiteProcessCategories c;
    c.CategoryParentID = parent;
    c.CategoryName = name;
    c.ElementOrder = order;
    c.CategoryResponsible = responsible;
    c.CategoryResposponsibleType = type;
    m.Save(c);
    return c.Id;
  };
  p.Operations = category(-1, "Operations", 2, o.Manager, 0);
  p.Finance = category(-1, "Finance", 1, p.Clerk, 1);
  p.Archive = category(-1, "Archive", 3, o.Manager, 2);
  p.Planning = category(p.Operations, "Planning", 1, p.G1, 3);
  p.Orphan = category(99999, "Orphan", 1, o.Manager, 0);
  const int loopA = category(-1, "Loop A", 1, o.Manager, 0);
  const int loopB = category(loopA, "Loop B", 1, o.Manager, 0);
  auto a = *m.Find<TLiteProcessCategories>(loopA);
  a.CategoryParentID = loopB;
  m.Update(a);

  auto process = [&](int categoryId, const std::string& name, int order, int responsible, int type) {
    TLiteProcesses pr;
    pr.ProcessName = name;
    pr.CategoryId = categoryId;
    pr.ElementOrder = order;
    pr.ProcessResposponsible = responsible;
    pr.ProcessResposponsibleType = type;
    m.Save(pr);
    return pr.Id;
  };
  p.Shared = process(p.Operations, "Shared", 2, o.Engineer, 0);
  p.Budget = process(p.Operations, "Budget", 1, o.Engineer, 0);
  p.Hiring = process(p.Planning, "Hiring", 1, p.G1, 3);
  p.Reporting = process(p.Finance, "Reporting", 1, p.G2, 3);
  p.Idle = process(p.Archive, "Idle", 1, o.Manager, 7);
  p.Lost = process(p.Orphan, "Lost", 1, o.Manager, 0);
  p.Payroll = process(-1, "Payroll", 1, p.Clerk, 1);
  p.Misc = process(-1, "Misc", 2, o.Engineer, 0);

  auto block = [&](int processId, std::optional<std::string> name, std::optional<std::string> functionId,
                   std::optional<std::string> controllerType = std::nullopt, int controller = 0) {
    TLiteProcessFunctionsBlocks b;
    b.ProcessId = processId;
    b.FunctionName = std::move(name);
    b.FunctionID = std::move(functionId);
    b.ControllerType = std::move(controllerType);
    b.ControllerID = controller;
    m.Save(b);
    return b.Id;
  };
  p.PlanBudget = block(p.Budget, "Plan\r\n  budget", "f1");
  p.Approve = block(p.Budget, "Approve", "f2", "0", o.Manager);
  p.ArchiveOld = block(p.Budget, "Archive old", "f3");
  p.Note = block(p.Budget, "Note", std::nullopt);
  block(p.Budget, std::nullopt, "f1");
  p.BadCode = block(p.Budget, "Bad code", "f5", "2", o.Manager);
  p.SharedPlan = block(p.Shared, "Shared plan", "f1");
  p.Report = block(p.Reporting, "Report", "f4", "3", p.G1);
  block(p.Idle, "Idle", "f9");
  block(p.Lost, "Lost", "f1");
  p.Pay = block(p.Payroll, "Pay", "f6", "1", p.Auditor);
  block(p.Misc, "Unlinked", "f9");

  auto postLink = [&](int post, std::optional<std::string> functionId) {
    TLiteProcessPostIDFunctionIDBlocks l;
    l.ProcessId = p.Budget;
    l.PostId = post;
    l.FunctionID = std::move(functionId);
    m.Save(l);
  };
  postLink(o.Manager, "f1");
  postLink(p.Deputy, "f1");
  postLink(o.Manager, "nothing");
  postLink(o.Manager, std::nullopt);
  postLink(o.Engineer, "f3");
  auto groupBlock = [&](int group, std::optional<std::string> blockId) {
    TLiteProcessResponsibleGroupsBlocks g;
    g.ProcessId = p.Budget;
    g.ResponsibleGroupId = group;
    g.BlockID = std::move(blockId);
    m.Save(g);
  };
  groupBlock(p.G1, "g1blk");
  groupBlock(p.G1, std::nullopt);
  groupBlock(p.G2, "g2blk");
  auto groupLink = [&](std::optional<std::string> blockId, std::optional<std::string> functionId) {
    TLiteProcessResponsibleGroupIDFunctionIDBlocks l;
    l.ProcessId = p.Budget;
    l.ResponsibleGroupBlockId = std::move(blockId);
    l.FunctionID = std::move(functionId);
    m.Save(l);
  };
  groupLink("g1blk", "f2");
  groupLink(std::nullopt, "f3");
  groupLink("g2blk", "f9");
  return p;
}

// Declares text columns of a table case-insensitive (COLLATE NOCASE), as a server collation that ignores letter
// case would compare them, keeping the rows.
inline void DeclareCaseInsensitive(db::Connection& c, const std::string& table, std::initializer_list<const char*> columns) {
  std::string ddl = db::AsText(*c.QueryValue("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :n",
                                             {table}));
  for (const char* column : columns) {
    // Each column is written as "\n  NAME TYPE", up to the next "," or line break.
    const std::string name = "\n  " + std::string(column) + " ";
    const size_t at = ddl.find(name);
    if (at == std::string::npos) throw std::logic_error(table + " has no column " + column);
    ddl.insert(ddl.find_first_of(",\n", at + name.size()), " COLLATE NOCASE");
  }
  c.Execute("ALTER TABLE " + table + " RENAME TO OLD_" + table);
  c.Execute(ddl);
  c.Execute("INSERT INTO " + table + " SELECT * FROM OLD_" + table);
  c.Execute("DROP TABLE OLD_" + table);
}

}  // namespace org_test
