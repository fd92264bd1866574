#pragma once
// The process organisation with documents, for the documents tab. Anna (see ProcessOrganisation.h) holds the
// posts Manager (twice), Deputy, Helper and Consultant and plays Auditor; her functions are f1, f2, f4, f6 and
// "nothing". Her documents module is at level 0 with a row for every document she may see.
//
//   Categories: Policies > HR > Forms > Templates; Archive > Old; Zeta; Loop X and Loop Y each the other's
//   parent; Stray under a missing parent.
//   Documents (categories; how they concern Anna):
//     Handbook (Policies): named as her worker and through Deputy, used through document block "db1" (f1)
//     Contract (HR, Zeta): named through Manager, held twice; HR is the category of group block "gb1" (f4)
//     Form A (Forms), Template B (Templates): below HR
//     Loop doc (Loop X, Zeta): Loop Y is the category of group block "gb2" (f6)
//     Role memo (none): named through the role Auditor
//     Secret (none), Secret policy (Policies): named as her worker, but without an access row
//     Old letter (Old), Unconcerned (none), Stray doc (Stray): nothing of hers ("db9" belongs to f9)
//     Clerk memo (Zeta): named through the role Clerk, whose row has WorkerId -1; Vacant (Zeta): a worker row
//     naming -1
#include <string>

#include "core/entities/Entities.h"
#include "platform/orm/ObjectManager.h"
#include "tests/support/ProcessOrganisation.h"

namespace org_test {

struct DocumentOrg {
  int Policies = 0, HR = 0, Forms = 0, Templates = 0, Archive = 0, Old = 0, Zeta = 0, LoopX = 0, LoopY = 0;
  int Handbook = 0, Contract = 0, FormA = 0, TemplateB = 0, LoopDoc = 0, RoleMemo = 0, Secret = 0,
      SecretPolicy = 0, OldLetter = 0, Unconcerned = 0, StrayDoc = 0, ClerkMemo = 0, Vacant = 0;
};

inline DocumentOrg FillDocuments(orm::TObjectManager& m, const Org& o, const ProcessOrg& p) {
  DocumentOrg d;
  auto category = [&](int parent, const std::string& name) {
    TLiteDocCategories c;
    c.CategoryParentID = parent;
    c.CategoryName = name;
    m.Save(c);
    return c.Id;
  };
  d.Zeta = category(-1, "Zeta");
  d.Policies = category(-1, "Policies");
  d.Archive = category(-1, "Archive");
  d.HR = category(d.Policies, "HR");
  d.Forms = category(d.HR, "Forms");
  d.Templates = category(d.Forms, "Templates");
  d.Old = category(d.Archive, "Old");
  d.LoopX = category(-1, "Loop X");
  d.LoopY = category(d.LoopX, "Loop Y");
  auto x = *m.Find<TLiteDocCategories>(d.LoopX);
  x.CategoryParentID = d.LoopY;
  m.Update(x);
  const int stray = category(99999, "Stray");

  auto document = [&](const std::string& name, std::initializer_list<int> categories, bool visible = true) {
    TLiteDocument doc;
    doc.DocumentName = name;
    m.Save(doc);
    for (int c : categories) {
      TLiteDocumentCategory l;
      l.DocumentId = doc.Id;
      l.CategoryId = c;
      m.Save(l);
    }
    if (visible) {
      TLiteDocumentAccess a;
      a.DocumentId = doc.Id;
      a.UserId = o.Anna;
      a.AccessId = 1;
      m.Save(a);
    }
    return doc.Id;
  };
  d.Unconcerned = document("Unconcerned", {});
  d.Handbook = document("Handbook", {d.Policies});
  d.Contract = document("Contract", {d.HR, d.Zeta, d.HR});
  d.FormA = document("Form A", {d.Forms});
  d.TemplateB = document("Template B", {d.Templates});
  d.LoopDoc = document("Loop doc", {d.LoopX, d.Zeta});
  d.RoleMemo = document("Role memo", {});
  d.Secret = document("Secret", {}, false);
  d.SecretPolicy = document("Secret policy", {d.Policies}, false);
  d.OldLetter = document("Old letter", {d.Old});
  d.StrayDoc = document("Stray doc", {stray});
  d.ClerkMemo = document("Clerk memo", {d.Zeta});
  d.Vacant = document("Vacant", {d.Zeta});

  auto responsible = [&](int document, int element, int type) {
    TLiteDocumentResponsible r;
    r.DocumentId = document;
    r.ElementId = element;
    r.ElementTypeId = type;
    m.Save(r);
  };
  responsible(d.Handbook, o.AnnaWorker, 0);
  responsible(d.Handbook, p.Deputy, 1);
  responsible(d.Contract, o.Manager, 1);
  responsible(d.RoleMemo, p.Auditor, 2);
  responsible(d.Secret, o.AnnaWorker, 0);
  responsible(d.SecretPolicy, o.AnnaWorker, 0);
  responsible(d.OldLetter, o.Engineer, 1);  // a post Anna does not hold
  responsible(d.ClerkMemo, p.Clerk, 2);
  responsible(d.Vacant, -1, 0);
  TLiteRoleResponsible vacantRole;
  vacantRole.RoleId = p.Clerk;
  vacantRole.WorkerId = -1;
  m.Save(vacantRole);

  auto documentLink = [&](const std::string& function, const std::string& block) {
    TLiteProcessDocumentIDFunctionIDBlocks l;
    l.ProcessId = p.Budget;
    l.FunctionID = function;
    l.DocumentBlockID = block;
    m.Save(l);
  };
  auto documentBlock = [&](const std::string& block, int document) {
    TLiteProcessDocumentsBlocks b;
    b.ProcessId = p.Budget;
    b.BlockID = block;
    b.DocumentId = document;
    m.Save(b);
  };
  documentLink("f1", "db1");
  documentBlock("db1", d.Handbook);
  documentBlock("db1", -1);
  documentLink("f9", "db9");
  documentBlock("db9", d.Unconcerned);
  auto groupLink = [&](const std::string& function, const std::string& block) {
    TLiteProcessDocumentGroupIDFunctionIDBlocks l;
    l.ProcessId = p.Budget;
    l.FunctionID = function;
    l.DocumentGroupBlockID = block;
    m.Save(l);
  };
  auto groupBlock = [&](const std::string& block, int category) {
    TLiteProcessDocumentGroupsBlocks b;
    b.ProcessId = p.Budget;
    b.BlockID = block;
    b.DocumentGroupID = category;
    m.Save(b);
  };
  groupLink("f4", "gb1");
  groupBlock("gb1", d.HR);
  groupLink("f6", "gb2");
  groupBlock("gb2", d.LoopY);
  groupLink("f2", "gb3");
  groupBlock("gb3", -1);

  // Anna's documents module at level 0: the access rows above decide.
  for (auto& a : m.Find<TLiteUsersAccess>().Where(orm::Eq("UserId", o.Anna) && orm::Eq("ModuleID", 7)).List()) {
    a.AccessId = 0;
    m.Update(a);
  }
  return d;
}

}  // namespace org_test
