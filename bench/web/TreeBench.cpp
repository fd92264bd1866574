// tree_bench: what the large trees of the main page cost a session, on a generated organisation: the bytes of the
// answer that shows the functions tab, the documents tab and the reports tab's functions panel (as sent, and
// gzipped as the server would), the heap a signed-in session holds with the functions tab open, and the time of
// opening the node with the most children (the answer with its rows).
//
//   tree_bench --org FILE.sqlite [--portal DIR] [--user user189]
#include <malloc.h>

#include <Poco/DeflatingStream.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "bench/sessions/BenchPortal.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/session/UserAccounts.h"
#include "platform/db/Connection.h"
#include "tools/OrganisationDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

double MiB(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
std::size_t Heap() { return mallinfo2().uordblks; }
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::size_t Gzipped(const std::string& bytes) {
  std::ostringstream out;
  Poco::DeflatingOutputStream z(out, Poco::DeflatingStreamBuf::STREAM_GZIP);
  z << bytes;
  z.close();
  return out.str().size();
}

void Row(const char* what, const std::string& answer, double ms, int nodes) {
  std::printf("%-34s %10.2f MB %10.1f KB %9.1f ms %9d nodes\n", what, static_cast<double>(answer.size()) / 1e6,
              static_cast<double>(Gzipped(answer)) / 1e3, ms, nodes);
}

// Opens the ancestors of `n` as the user would, then `n` itself; the time and bytes of that last answer.
void OpenAsTheUser(web::TestSession& t, web::TUniTreeView& tree, web::TUniTreeNode* n) {
  std::vector<web::TUniTreeNode*> path;
  for (auto* p = n->Parent(); p; p = p->Parent()) path.push_back(p);
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    if (!(*it)->Expanded()) t.OpenNode(tree, (*it)->AbsoluteIndex());
  const auto start = Clock::now();
  t.OpenNode(tree, n->AbsoluteIndex());
  const double ms = Ms(start);
  std::printf("%-34s %10.2f MB %10.1f KB %9.1f ms %9d children\n", "open the node with most children",
              static_cast<double>(t.LastAnswer().size()) / 1e6, static_cast<double>(Gzipped(t.LastAnswer())) / 1e3,
              ms, n->Count());
}

web::TUniTreeNode* MostChildren(web::TUniTreeView& tree) {
  web::TUniTreeNode* best = nullptr;
  for (int i = 0; i < tree.Items.Count(); ++i)
    if (!best || tree.Items[i]->Count() > best->Count()) best = tree.Items[i];
  return best;
}

// A tree of the functions tab's size whose first root holds 1,000 processes' worth of rows, for the opening of a
// node of exactly 1,000 children.
struct TThousandForm : web::TUniForm {
  static constexpr const char* FormName = "ThousandForm";
  TThousandForm() {
    OnCreate = [this] {
      web::TUniTreeNode* wide = Tree.Items.AddChild(nullptr, "Folder of a thousand processes [Takes part]");
      for (int i = 0; i < 1000; ++i) {
        auto* p = Tree.Items.AddChild(wide, "Process number " + std::to_string(i) + " of the organisation [Takes part]");
        p->SetImageIndex(Code(TReportObjectCode::Process));
        p->SetSelectedIndex(i);
        for (int f = 0; f < 55; ++f) Tree.Items.AddChild(p, "Function " + std::to_string(f) + " of a process [Executes]");
      }
    };
  }
  web::TUniTreeView Tree{this, "Tree"};
};

void OpenAThousand() {
  web::AppClasses classes;
  classes.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TThousandForm>(); };
  web::TestSession t(classes);
  t.Start();
  t.Document();
  auto& page = t.Form<TThousandForm>();
  OpenAsTheUser(t, page.Tree, page.Tree.Items[0]);
}

}  // namespace

int main(int argc, char** argv) try {
  bench_portal::Portal portal(argc, argv);
  const std::string user = bench_portal::Arg(argc, argv, "--user", "user189");
  std::size_t position = 0;
  {
    db::Connection c = db::Connection::Open(tools::SqliteParams(bench_portal::Arg(argc, argv, "--org", ""), false));
    const auto names = ListUserNames(TSessionDatabase(c, "SQLite"));
    position = static_cast<std::size_t>(std::find(names.begin(), names.end(), user) - names.begin());
  }
  malloc_trim(0);
  const std::size_t before = Heap();
  auto t = portal.SignIn(position);
  TMainForm& page = t->Form<TMainForm>();
  const std::size_t signedIn = Heap();

  std::printf("%-34s %13s %13s %12s\n", "answer", "bytes", "gzipped", "time");
  t->ActivateTab(page.Tab_MyFunctions);
  auto start = Clock::now();
  t->Tick(page.LoadFunctionsTimer);
  Row("functions tab", t->LastAnswer(), Ms(start), page.MyFunctionsTree.Items.Count());
  malloc_trim(0);
  const std::size_t withTab = Heap();
  OpenAsTheUser(*t, page.MyFunctionsTree, MostChildren(page.MyFunctionsTree));

  t->ActivateTab(page.Tab_MyDocuments);
  start = Clock::now();
  t->Tick(page.LoadDocumentsTimer);
  Row("documents tab", t->LastAnswer(), Ms(start), page.MyDocumentsTree.Items.Count());

  t->ActivateTab(page.Tab_Reports);
  for (auto* n : page.TemplatesTree.Items.Roots())
    if (n->SelectedIndex() == 20) {
      start = Clock::now();
      t->ClickNode(page.TemplatesTree, n->AbsoluteIndex());
      Row("reports tab, functions panel", t->LastAnswer(), Ms(start), page.FunctionsTree.Items.Count());
    }
  OpenAsTheUser(*t, page.FunctionsTree, MostChildren(page.FunctionsTree));
  std::printf("a tree of %d nodes:\n", 1 + 1000 * 56);
  OpenAThousand();

  std::printf("\n%s: heap of the session signed in %.1f MiB; with the functions tab open %.1f MiB (the tab %.1f MiB)\n",
              user.c_str(), MiB(signedIn - before), MiB(withTab - before), MiB(withTab - signedIn));
  return 0;
} catch (const std::exception& e) {
  std::cerr << "tree_bench: " << e.what() << "\n";
  return 1;
}
