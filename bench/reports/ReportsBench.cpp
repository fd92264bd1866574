// reports_bench: each category-tree panel of the reports tab loaded for a level-4 user (every item shown) on
// the generated organisation at its default scale, through the page (the menu click with its answer), through
// the loader alone, and against the bare SQL that reads the same rows, in the same run on the same database.
// The counter "queries" is the number of statements per load, "nodes" the tree's size.
//
//   reports_bench [--org FILE.sqlite] [benchmark options]
//
// Without --org the organisation is generated once into /tmp/kr-reports-bench.sqlite.
#include <benchmark/benchmark.h>


#include "bench/reports/ReportsBenchSupport.h"
#include "core/reports/CategoryTrees.h"
#include "tests/pages/GeneratedOrgSession.h"

namespace {

namespace fs = std::filesystem;
using pages_test::GeneratedOrgSession;

// Replaced by --org inside reports_bench::Main before State first opens it.
fs::path g_org = "/tmp/kr-reports-bench.sqlite";

using reports_bench::Col;
using reports_bench::Table;

// One bare read, run as is by BareSql with its bound parameters.
struct Statement {
  std::string Sql;
  std::vector<db::Param> Params;
};

// Id, parent and name of every category of C, ordered by name and then ID, so equal names keep a
// fixed order.
template <class C>
Statement Categories() {
  return {"SELECT ID, " + Col(&C::CategoryParentID) + ", " + Col(&C::CategoryName) + " FROM " + Table<C>() +
              " ORDER BY " + Col(&C::CategoryName) + ", ID",
          {}};
}
// The `requires` test compiles the category column in only for item types that have CategoryId, so
// Linked can instantiate this for types without one; Scheme passes true and gets "ID, name,
// category".
template <class I>
Statement Items(std::string I::*name, bool ownCategory = false) {
  std::string columns = "ID, " + Col(name);
  if constexpr (requires { &I::CategoryId; })
    if (ownCategory) columns += ", " + Col(&I::CategoryId);
  return {"SELECT " + columns + " FROM " + Table<I>() + " ORDER BY " + Col(name) + ", ID", {}};
}
// The item–category link rows, item column first, in ID order.
template <class L>
Statement Links(int L::*item) {
  return {"SELECT " + Col(item) + ", " + Col(&L::CategoryId) + " FROM " + Table<L>() + " ORDER BY ID", {}};
}
// Three reads for trees whose items reach their categories through a link table.
template <class C, class I, class L>
std::vector<Statement> Linked(std::string I::*name, int L::*item) {
  return {Categories<C>(), Items(name), Links(item)};
}
// Two reads for trees whose items carry their own category column, with no link table.
template <class C, class I>
std::vector<Statement> Scheme(std::string I::*name) {
  return {Categories<C>(), Items(name, true)};
}

// One tree panel: its label, the loader's kind, the menu node Page clicks, and the bare reads that
// match it.
struct Kind {
  const char* Label;
  TCategoryTreeKind Tree;
  int Code;  // -1: the first user reference
  // The statements BareSql runs for this kind, in this order.
  std::vector<Statement> Bare;
};

struct BenchState {
  // Both stay -1 until State resolves them.
  int User = -1, Reference = -1;
  std::vector<Kind> Kinds;
};

// Built on the first call only: generates the organisation if the file is absent, then resolves
// the user and reference and lists the kinds. Main asks for the kinds after reading --org, so the
// chosen file is the one opened here.
BenchState& State() {
  static std::unique_ptr<BenchState> s = [] {
    reports_bench::EnsureOrganisation(g_org);
    auto st = std::make_unique<BenchState>();
    db::Connection c = db::Connection::Open(tools::SqliteParams(g_org, false));
    orm::TObjectManager m(c, "SQLite");
    // The level-4 user whose panels every run loads.
    st->User = pages_test::UserWithModuleLevel(m, 4);
    // The first user reference by ElementOrder and then Id; it filters the user-reference reads
    // below and, in Page, gives that panel's menu code.
    st->Reference = m.Find<TLiteUserReferences>().OrderBy("ElementOrder").OrderBy("Id").List().front().Id;
    using UE = TLiteUserElements;
    using UC = TLiteUserElementCategories;
    // The user-reference panel's four reads: the reference's categories and elements filtered by
    // :r, every element–category link, and the user's reference-access rows filtered by :u.
    const std::vector<Statement> reference = {
        {"SELECT ID, " + Col(&UC::CategoryParentID) + ", " + Col(&UC::CategoryName) + " FROM " + Table<UC>() +
             " WHERE " + Col(&UC::CategoryReferenceId) + " = :r ORDER BY " + Col(&UC::ElementOrder) + ", ID",
         {st->Reference}},
        {"SELECT ID, " + Col(&UE::ElementName) + " FROM " + Table<UE>() + " WHERE " + Col(&UE::ElementReferenceId) +
             " = :r ORDER BY " + Col(&UE::ElementName) + ", ID",
         {st->Reference}},
        Links(&TLiteUserElementCategory::UserElementId),
        {"SELECT " + Col(&TLiteUserReferencesAccess::ReferenceId) + ", " + Col(&TLiteUserReferencesAccess::AccessId) +
             " FROM " + Table<TLiteUserReferencesAccess>() + " WHERE " + Col(&TLiteUserReferencesAccess::UserId) +
             " = :u ORDER BY ID",
         {st->User}},
    };
    using K = TCategoryTreeKind;
    st->Kinds = {
        {"documents", K::Documents, 5,
         Linked<TLiteDocCategories, TLiteDocument, TLiteDocumentCategory>(&TLiteDocument::DocumentName,
                                                                          &TLiteDocumentCategory::DocumentId)},
        {"subjects", K::Subjects, 6,
         Linked<TLiteSubjectCategories, TLiteSubjects, TLiteSubjectCategory>(&TLiteSubjects::SubjectName,
                                                                             &TLiteSubjectCategory::SubjectId)},
        {"soft", K::Soft, 7,
         Linked<TLiteSoftCategories, TLiteSoft, TLiteSoftCategory>(&TLiteSoft::SoftName, &TLiteSoftCategory::SoftId)},
        {"resources", K::Resources, 8,
         Linked<TLiteResourceCategories, TLiteResources, TLiteResourcesCategory>(&TLiteResources::ResourceName,
                                                                                 &TLiteResourcesCategory::ResourceId)},
        {"competencies", K::Competencies, 11,
         Linked<TLiteCompetenceCategories, TLiteCompetencies, TLiteCompetenceCategory>(
             &TLiteCompetencies::CompetenceName, &TLiteCompetenceCategory::CompetenceID)},
        {"professions", K::Professions, 12,
         Linked<TLiteProfessionCategories, TLiteProfessions, TLiteProfessionCategory>(
             &TLiteProfessions::ProfessionName, &TLiteProfessionCategory::ProfessionID)},
        {"personal qualities", K::PersonalQualities, 13,
         Linked<TLitePersonalQualityCategories, TLitePersonalQualities, TLitePersonalQualityCategory>(
             &TLitePersonalQualities::PersonalQualityName, &TLitePersonalQualityCategory::PersonalQualityID)},
        {"infos", K::Infos, 14,
         Linked<TLiteInfoCategories, TLiteInfo, TLiteInfoCategory>(&TLiteInfo::InfoName, &TLiteInfoCategory::InfoId)},
        {"environments", K::Environments, 15,
         Linked<TLiteEnvironmentCategories, TLiteEnvironments, TLiteEnvironmentCategory>(
             &TLiteEnvironments::EnvironmentName, &TLiteEnvironmentCategory::EnvironmentId)},
        {"responsible groups", K::ResponsibleGroups, 16,
         Linked<TLiteResponsibleGroupCategories, TLiteResponsibleGroups, TLiteResponsibleGroupCategory>(
             &TLiteResponsibleGroups::ResponsibleGroupName, &TLiteResponsibleGroupCategory::ResponsibleGroupId)},
        {"interactions", K::Interactions, 17,
         Scheme<TLiteInteractionCategories, TLiteInteractions>(&TLiteInteractions::InteractionName)},
        {"movements", K::Movements, 18, Scheme<TLiteMovementCategories, TLiteMovements>(&TLiteMovements::MovementName)},
        {"org charts", K::OrgCharts, 19,
         Scheme<TLiteOrgChartCategories, TLiteOrgCharts>(&TLiteOrgCharts::OrgChartName)},
        {"user reference", K::UserReference, -1, reference},
    };
    // The static unique_ptr owns the state for the rest of the program.
    return st;
  }();
  return *s;
}

// "queries" is statements per iteration; "nodes" comes from the last iteration alone.
void Report(benchmark::State& state, const db::StatementCounter& q, std::size_t nodes) {
  reports_bench::CountQueries(state, q);
  state.counters["nodes"] = static_cast<double>(nodes);
}

void Page(benchmark::State& state, const Kind& kind) {
  auto& s = State();
  // One fixed home directory under the temp path, shared by every page run and not removed here.
  const fs::path home = fs::temp_directory_path() / "kr-reports-bench-portal";
  // The session and tab switch run once, outside the timed loop; only the clicks are timed.
  GeneratedOrgSession session(g_org, home, s.User);
  session.T().ActivateTab(session.Page().Tab_Reports);
  // The user-reference panel's code follows from the reference id: reference 3 gives code 24.
  const int code = kind.Code >= 0 ? kind.Code : s.Reference + 21;
  // Created after the session is set up, so the counter sees only the clicks' statements.
  db::StatementCounter q(session.Module().UniConnection);
  for (auto _ : state)
    if (!session.ClickMenu(code)) state.SkipWithError("no menu node");
  const TMainForm& p = session.Page();
  // Indexed by the value of TCategoryTreeKind, so this array's order must follow that enum's
  // values.
  const web::TUniTreeView* trees[] = {
      &p.DocumentsTree,    &p.SubjectsTree,          &p.SoftTree,      &p.ResourcesTree,    &p.CompetenciesTree,
      &p.ProfessionsTree,  &p.PersonalQualitiesTree, &p.InfosTree,     &p.EnvironmentsTree, &p.ResponsibleGroupsTree,
      &p.InteractionsTree, &p.MovementsTree,         &p.OrgChartsTree, &p.UserReferenceTree};
  // The size of the panel's tree after the last click.
  Report(state, q, static_cast<std::size_t>(trees[static_cast<std::size_t>(kind.Tree)]->Items.Count()));
}

// Same user, levels and database as the page, but LoadCategoryTree is called directly on its own
// connection, with no session or page.
void Loader(benchmark::State& state, const Kind& kind) {
  auto& s = State();
  db::Connection c = db::Connection::Open(tools::SqliteParams(g_org, false));
  orm::TObjectManager m(c, "SQLite");
  // Built before the counter starts, so any reads made while building the rights are not counted.
  const TAccessRights rights(TSessionDatabase(c, "SQLite"), {s.User, 0}, pages_test::ModuleLevelsOf(m, s.User));
  TCategoryTreeRequest r;
  r.Kind = kind.Tree;
  r.NoCategoryText = "No category";
  r.ReferenceId = s.Reference;
  std::size_t nodes = 0;
  db::StatementCounter q(c);
  // `nodes` keeps only the last iteration's size.
  for (auto _ : state) nodes = LoadCategoryTree(rights, r).size();
  Report(state, q, nodes);
}

// Runs the kind's bare reads on a fresh connection and sums the rows they return.
void BareSql(benchmark::State& state, const Kind& kind) {
  db::Connection c = db::Connection::Open(tools::SqliteParams(g_org, false));
  std::size_t rows = 0;
  db::StatementCounter q(c);
  for (auto _ : state) {
    // Reset on each iteration, so the reported rows are one load's, not a total across iterations.
    rows = 0;
    for (const Statement& st : kind.Bare) rows += c.Query(st.Sql, st.Params).size();
    benchmark::DoNotOptimize(rows);
  }
  Report(state, q, rows);
  // "nodes" set to 0 so a row count never stands in that column as a tree size; the rows go to
  // their own counter.
  state.counters["nodes"] = 0;
  state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

int main(int argc, char** argv) {
  // State, and with it the organisation, is built only when Main calls the lambda, after --org is
  // taken.
  return reports_bench::Main<Kind>(argc, argv, g_org, []() -> const std::vector<Kind>& { return State().Kinds; }, Page,
                                   Loader, BareSql);
}
