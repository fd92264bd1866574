// What rendering costs as a page grows: a 20,000-node tree's first render against a 2,000-node one, and an answer
// that changes one label of a page of 500 labels against the same answer on a page of 5. Linear rendering shows
// 10x for the tree; an answer that visits only the changed control shows about 1x for the page.
#include <benchmark/benchmark.h>

#include <deque>

#include "platform/web/StdCtrls.h"
#include "platform/web/TestSession.h"
#include "platform/web/TreeView.h"

using namespace web;

namespace {

int g_nodes = 0;     // nodes of the next tree page
int g_controls = 0;  // labels of the next wide page

// Ten levels of branching under 20 roots, in the order a loader adds them (parents first).
class TTreeForm : public TUniForm {
 public:
  static constexpr const char* FormName = "TreeForm";
  TTreeForm() {
    OnCreate = [this] {
      std::vector<TUniTreeNode*> added;
      for (int i = 0; i < g_nodes; ++i) {
        TUniTreeNode* parent = i < 20 ? nullptr : added[static_cast<size_t>((i - 20) / 10)];
        added.push_back(Tree.Items.AddChild(parent, "Subdivision " + std::to_string(i)));
      }
    };
  }
  TUniTreeView Tree{this, "Tree"};
};

class TWideForm : public TUniForm {
 public:
  static constexpr const char* FormName = "WideForm";
  TWideForm() {
    for (int i = 0; i < g_controls; ++i) Labels.emplace_back(&Panel, "Label_" + std::to_string(i));
    OnCreate = [this] {
      for (auto& l : Labels) l.SetCaption("Caption of a label");
    };
    Button.OnClick = [this] { Labels.back().SetCaption("Clicked " + std::to_string(++Clicks)); };
  }
  TUniPanel Panel{this, "Panel"};
  std::deque<TUniLabel> Labels;
  TUniButton Button{this, "Button"};
  long Clicks = 0;
};

template <class F> AppClasses MainOnly() {
  AppClasses c;
  c.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<F>(); };
  return c;
}

// The first render of the page document (GET /) with the tree already loaded.
void BM_TreeFirstRender(benchmark::State& state) {
  g_nodes = static_cast<int>(state.range(0));
  std::unique_ptr<TestSession> t;
  for (auto _ : state) {
    state.PauseTiming();
    t.reset();
    t = std::make_unique<TestSession>(MainOnly<TTreeForm>());
    t->Run([&] { t->GetSession().Start(); });
    state.ResumeTiming();
    benchmark::DoNotOptimize(t->Document());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeFirstRender)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One click whose answer changes one label.
void BM_AnswerChangingOneControl(benchmark::State& state) {
  g_controls = static_cast<int>(state.range(0));
  TestSession t(MainOnly<TWideForm>());
  t.Start();
  auto& page = t.Form<TWideForm>();
  for (auto _ : state) benchmark::DoNotOptimize(t.Click(page.Button));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnswerChangingOneControl)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
