#pragma once
// A small organisation for the session read services, built once per test program on SQLite (a temporary
// file) or on the PostgreSQL test server (a scratch schema), and a counter of the statements a service sends.
// The tests only read it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <soci/soci.h>

#include "core/entities/Entities.h"
#include "core/session/SessionDatabase.h"
#include "platform/datetime/DateTime.h"
#include "platform/db/Connection.h"
#include "platform/db/TestServers.h"
#include "platform/orm/ObjectManager.h"
#include "tests/support/TempFolder.h"
#include "tools/OrganisationDatabase.h"

using QueryCounter = db::StatementCounter;

// Ids of the fixture organisation.
struct SmallOrganisation {
  // org tree: Company > Sales > Clerk > Junior clerk; Sales > Driver; Sales > Sales east > Courier;
  // Company > Stock > Keeper; Company > Director (a post right under the company); Top (a subdivision with no
  // company); Loop A <-> Loop B (a damaged tree)
  int Company, Sales, Clerk, JuniorClerk, Driver, SalesEast, Courier, Stock, Keeper, Director, Top, LoopA, LoopB;
  // roles: Managers (a group) > Manager > Lead; Cycle A <-> Cycle B
  int Managers, Manager, Lead, CycleA, CycleB;
  // workers: Anna (Clerk, Driver; roles Manager and Managers), Boris (Sales, Stock, Sales), Clara (no current
  // post), Dora (a missing staff row, a post whose element is missing, Driver)
  int Anna, Boris, Clara, Dora;
  // users: the administrator, Ulla (linked to Anna), Ivan (no worker), Petra (UserType 2)
  int Admin, Ulla, Ivan, Petra;
  // processes: Alpha (blocks C, A, B), Beta (two blocks with the same FunctionID), Gamma (no blocks)
  int Alpha, Beta, Gamma;
  // user references and their elements
  int RefOne, RefTwo, ElemOne, ElemTwo;
  // metrics of each kind, and one of a kind without a value table
  int Real, Text, YesNo, File, Odd;
  datetime::TDateTime Slot;  // 1 April 2024 09:00:00
};

struct ServicesDatabase {
  db::Connection Connection;
  std::string Dialect;
  SmallOrganisation Org{};
  TSessionDatabase Session() { return TSessionDatabase(Connection, Dialect); }
};

namespace services_test {

template <class E>
int Put(orm::TObjectManager& m, E e) {
  m.Save(e);
  return e.Id;
}

inline TLiteOrgTree Node(int parent, int type, std::string name, int company, int subdivision) {
  return TLiteOrgTree{0, parent, type, std::move(name), 0, company, subdivision, 0};
}

inline int AddWorker(orm::TObjectManager& m, const std::string& name, int userId) {
  TLiteWorker w;
  w.WorkerName = name;
  w.WorkerUserId = userId;
  return Put(m, w);
}

inline int AddStaff(orm::TObjectManager& m, int orgElement) {
  TLiteStaff s;
  s.StaffName = "staff";
  s.OrgElementId = orgElement;
  return Put(m, s);
}

// Writes the same access rows into every per-item access table: item 1010 has rows of another user (2) and
// of `user` (1, then 0), item 1011 only another user's row, item 1012 none.
template <class E>
void AccessRows(orm::TObjectManager& m, int E::*key, int user, int other) {
  auto row = [&](int item, int u, int access) {
    E e{};
    e.*key = item;
    e.UserId = u;
    e.AccessId = access;
    m.Save(e);
  };
  row(1010, other, 2);
  row(1010, user, 1);
  row(1010, user, 0);
  row(1011, other, 1);
}

inline void FillSmallOrganisation(orm::TObjectManager& m, SmallOrganisation& o) {
  // Ids that are not 1, 2, 3 in every table, so a lookup in the wrong table shows.
  o.Company = Put(m, Node(-1, 2, "Company", -1, -1));
  auto& c = o.Company;
  o.Sales = Put(m, Node(c, 1, "Sales", c, -1));
  o.Clerk = Put(m, Node(o.Sales, 0, "Clerk", c, o.Sales));
  o.JuniorClerk = Put(m, Node(o.Clerk, 0, "Junior clerk", c, o.Sales));
  o.Driver = Put(m, Node(o.Sales, 0, "Driver", c, o.Sales));
  o.SalesEast = Put(m, Node(o.Sales, 1, "Sales east", c, o.Sales));
  o.Courier = Put(m, Node(o.SalesEast, 0, "Courier", c, o.SalesEast));
  o.Stock = Put(m, Node(c, 1, "Stock", c, -1));
  o.Keeper = Put(m, Node(o.Stock, 0, "Keeper", c, o.Stock));
  o.Director = Put(m, Node(c, 0, "Director", c, -1));
  o.Top = Put(m, Node(-1, 1, "Top", -1, -1));
  o.LoopA = Put(m, Node(-1, 0, "Loop A", -1, -1));
  o.LoopB = Put(m, Node(o.LoopA, 0, "Loop B", -1, -1));
  TLiteOrgTree loopA{o.LoopA, o.LoopB, 0, "Loop A", 0, -1, -1, 0};
  m.Update(loopA);

  auto role = [&](int parent, int type, std::string name) {
    TLiteRoles r;
    r.ParentId = parent;
    r.RoleType = type;
    r.RoleName = std::move(name);
    return Put(m, r);
  };
  o.Managers = role(-1, 0, "Managers");
  o.Manager = role(o.Managers, 1, "Manager");
  o.Lead = role(o.Manager, 1, "Lead");
  o.CycleA = role(-1, 1, "Cycle A");
  o.CycleB = role(o.CycleA, 1, "Cycle B");
  TLiteRoles cycleA;
  cycleA.Id = o.CycleA;
  cycleA.ParentId = o.CycleB;
  cycleA.RoleType = 1;
  cycleA.RoleName = "Cycle A";
  m.Update(cycleA);

  auto user = [&](std::string name, int type) {
    TLiteUsersList u;
    u.UserName = std::move(name);
    u.UserType = type;
    u.ActionDateTime = datetime::EncodeDate(2024, 1, 1);
    return Put(m, u);
  };
  o.Admin = user("Administrator", 1);
  o.Ulla = user("Ulla", 0);
  o.Ivan = user("Ivan", 0);
  o.Petra = user("Petra", 2);

  o.Anna = AddWorker(m, "Anna", o.Ulla);
  o.Boris = AddWorker(m, "Boris", -1);
  o.Clara = AddWorker(m, "Clara", -1);
  o.Dora = AddWorker(m, "Dora", -1);
  auto hold = [&](int worker, int staff, int status) { Put(m, TLiteWorkerStaff{0, worker, staff, status, 0, std::nullopt}); };
  const int clerkStaff = AddStaff(m, o.Clerk), driverStaff = AddStaff(m, o.Driver), keeperStaff = AddStaff(m, o.Keeper);
  const int lostElementStaff = AddStaff(m, 9999);
  hold(o.Anna, clerkStaff, 0);
  hold(o.Anna, keeperStaff, 1);  // held once, not now
  hold(o.Anna, driverStaff, 0);
  hold(o.Boris, clerkStaff, 0);
  hold(o.Boris, keeperStaff, 0);
  hold(o.Boris, driverStaff, 0);
  hold(o.Clara, clerkStaff, 1);
  hold(o.Dora, 8888, 0);  // no such staff row
  hold(o.Dora, lostElementStaff, 0);
  hold(o.Dora, driverStaff, 0);
  Put(m, TLiteRoleResponsible{0, o.Manager, o.Anna, 0, 0});
  Put(m, TLiteRoleResponsible{0, o.Managers, o.Anna, 0, 0});

  auto process = [&](std::string name, int category) {
    TLiteProcesses p;
    p.ProcessName = std::move(name);
    p.CategoryId = category;
    return Put(m, p);
  };
  o.Alpha = process("Alpha", 5);
  o.Beta = process("Beta", -1);
  o.Gamma = process("Gamma", 7);
  auto block = [&](int processId, std::string name, std::optional<std::string> functionId) {
    TLiteProcessFunctionsBlocks b;
    b.ProcessId = processId;
    b.FunctionName = std::move(name);
    b.FunctionID = std::move(functionId);
    Put(m, b);
  };
  block(o.Alpha, "C", "wanted");
  block(o.Alpha, "A", "a");
  block(o.Alpha, "B", std::nullopt);
  block(o.Beta, "Y", "twice");
  block(o.Beta, "X", "twice");
  block(o.Beta, "Z", "other");

  auto reference = [&](std::string name) {
    TLiteUserReferences r;
    r.ReferenceName = std::move(name);
    return Put(m, r);
  };
  o.RefOne = reference("Vehicles");
  o.RefTwo = reference("Tools");
  auto element = [&](std::string name, int ref) {
    TLiteUserElements e;
    e.ElementName = std::move(name);
    e.ElementReferenceId = ref;
    e.ElementParent = -1;
    return Put(m, e);
  };
  o.ElemOne = element("Truck", o.RefOne);
  o.ElemTwo = element("Van", o.RefOne);

  // Access rows of Ulla (and of Ivan as the other user) in every per-item table.
  AccessRows(m, &TLiteProcessAccess::ProcessId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteOrgAccess::OrgElementId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteTemplateAccess::TemplateId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteWorkerAccess::WorkerId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteDocumentAccess::DocumentId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteSubjectAccess::SubjectId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteSoftAccess::SoftId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteResourcesAccess::ResourceId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteCompetenceAccess::CompetenceID, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteProfessionAccess::ProfessionID, o.Ulla, o.Ivan);
  AccessRows(m, &TLitePersonalQualityAccess::PersonalQualityID, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteInfoAccess::InfoId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteEnvironmentAccess::EnvironmentId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteResponsibleGroupAccess::ResponsibleGroupId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteInteractionAccess::InteractionId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteMovementAccess::MovementId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteOrgChartAccess::OrgChartId, o.Ulla, o.Ivan);
  AccessRows(m, &TLiteRoleAccess::RoleId, o.Ulla, o.Ivan);
  // Inheritance: Company 1; Clerk -1 (counts as none); Stock 2; the role group Managers 2.
  Put(m, TLiteOrgAccess{0, o.Company, o.Ulla, 1});
  Put(m, TLiteOrgAccess{0, o.Clerk, o.Ulla, -1});
  Put(m, TLiteOrgAccess{0, o.Stock, o.Ulla, 2});
  Put(m, TLiteOrgAccess{0, o.Top, o.Ivan, 2});
  Put(m, TLiteOrgAccess{0, o.LoopB, o.Ivan, 1});
  Put(m, TLiteRoleAccess{0, o.Managers, o.Ulla, 2});
  Put(m, TLiteRoleAccess{0, o.CycleB, o.Ivan, 1});
  // References: Ulla has rows 3 then 2 on RefOne; Ivan 2 on RefTwo and an element row 1 on ElemOne.
  Put(m, TLiteUserReferencesAccess{0, o.RefOne, o.Ulla, 3});
  Put(m, TLiteUserReferencesAccess{0, o.RefOne, o.Ulla, 2});
  Put(m, TLiteUserReferencesAccess{0, o.RefTwo, o.Ivan, 2});
  Put(m, TLiteUserElementAccess{0, o.ElemOne, o.Ivan, 1});
  Put(m, TLiteUserElementAccess{0, o.ElemTwo, o.Petra, 0});
  Put(m, TLiteUserElementAccess{0, o.ElemTwo, o.Petra, 1});

  // Metrics and their values for Ulla at the slot, object kind 3, element 7.
  auto field = [&](int kind, std::optional<std::string> mask) {
    return Put(m, TLiteUserFields{0, "metric " + std::to_string(kind), 3, kind, std::move(mask), 0});
  };
  o.Real = field(48, "0.00");
  o.Text = field(49, std::nullopt);
  o.YesNo = field(50, std::nullopt);
  o.File = field(51, std::nullopt);
  o.Odd = field(47, std::nullopt);
  o.Slot = datetime::EncodeDateTime(2024, 4, 1, 9, 0, 0);
  const auto day2 = datetime::IncDay(o.Slot, 1), day3 = datetime::IncDay(o.Slot, 2);
  const int u = o.Ulla;
  Put(m, TLiteUserFieldMetricDataReal{0, o.Slot, u, 12.5, 0, 0, 0, o.Real, 3, 7});
  Put(m, TLiteUserFieldMetricDataReal{0, o.Slot, u, 99, 0, 0, 0, o.Real, 3, 7});  // a second row: the first counts
  Put(m, TLiteUserFieldMetricDataReal{0, day2, u, 3, 0, 0, 0, o.Real, 3, 7});
  Put(m, TLiteUserFieldMetricDataReal{0, datetime::IncMilliSecond(day3, 500), u, 1e20, 0, 0, 0, o.Real, 3, 7});
  Put(m, TLiteUserFieldMetricDataReal{0, o.Slot, u, 7, 0, 0, 0, o.Real, 3, 8});  // another element
  Put(m, TLiteUserFieldMetricDataString{0, o.Slot, u, std::nullopt, o.Text, 3, 7});
  Put(m, TLiteUserFieldMetricDataString{0, day2, u, std::string("Привет"), o.Text, 3, 7});
  Put(m, TLiteUserFieldMetricDataBoolean{0, o.Slot, u, false, o.YesNo, 3, 7});
  Put(m, TLiteUserFieldMetricDataBoolean{0, day2, u, true, o.YesNo, 3, 7});
  Put(m, TLiteUserFieldMetricDataFile{0, o.Slot, u, std::string("report.txt"), orm::TBlob{"bytes"}, o.File, 3, 7});
  Put(m, TLiteUserFieldMetricDataFile{0, day2, u, std::nullopt, orm::TBlob{}, o.File, 3, 7});
}

// A file in a folder of its own, removed with the folder when the test program ends.
inline std::filesystem::path TempFile(const std::string& name) {
  static std::vector<std::unique_ptr<TempFolder>> folders;
  return folders.emplace_back(std::make_unique<TempFolder>("kr-services"))->path() / name;
}

// The fixture database of this test program on `provider`, built at first use; nullptr when the provider's
// test server was not started.
inline ServicesDatabase* SharedDatabase(db::Provider provider) {
  static std::unique_ptr<ServicesDatabase> sqlite, postgres;
  auto& slot = provider == db::Provider::SQLite ? sqlite : postgres;
  if (slot) return slot.get();
  db::ConnectionParams params;
  if (provider == db::Provider::SQLite) {
    static const std::filesystem::path file = TempFile("services.sqlite");
    params = tools::SqliteParams(file, true);
    // A scratch file: no syncs.
    params.Options["Synchronous"] = "smOff";
    params.Options["JournalMode"] = "jmMemory";
  } else {
    auto scratch = db::TestScratchDatabase(provider, "kr_services_test");
    if (!scratch) return nullptr;
    params = *scratch;
  }
  auto d = std::make_unique<ServicesDatabase>(ServicesDatabase{db::Connection::Open(params), db::ProviderName(provider)});
  orm::TObjectManager m(d->Connection, d->Dialect);
  tools::CreateOrganisationSchema(m);
  {
    db::Transaction t(d->Connection);
    FillSmallOrganisation(m, d->Org);
    t.Commit();
  }
  slot = std::move(d);
  return slot.get();
}

}  // namespace services_test

// Every case runs on each provider that the test program instantiates it with.
class ServicesCase : public ::testing::TestWithParam<db::Provider> {
 protected:
  void SetUp() override {
    db_ = services_test::SharedDatabase(GetParam());
    if (!db_) {
      if (db::TestServersRequired()) FAIL() << "the " << db::ProviderName(GetParam()) << " test server is not running";
      GTEST_SKIP() << "no " << db::ProviderName(GetParam()) << " test server (KR_TEST_PG unset)";
    }
  }
  ServicesDatabase& Db() { return *db_; }
  const SmallOrganisation& Org() { return db_->Org; }

 private:
  ServicesDatabase* db_ = nullptr;
};

inline std::string ProviderTestName(const ::testing::TestParamInfo<db::Provider>& info) {
  return info.param == db::Provider::SQLite ? "SQLite" : "PostgreSQL";
}
