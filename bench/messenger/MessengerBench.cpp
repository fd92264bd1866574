// messenger_bench: one messenger refresh with 200 users in the list, on a generated organisation (1,000 workers,
// 200 users, 2,000 messages over 40 days) with a conversation of 100 messages between the bench user and one
// other. Each refresh is measured through the page (the two timer ticks, answers rendered), through the
// messenger's reads alone, and against the bare SQL statements it needs in the same run; the per-user form a
// literal reading makes (one user lookup and two counts per listed user) is measured in bare SQL for scale.
// The counter "queries" is the number of statements sent per refresh.
//
//   messenger_bench [--org FILE.sqlite] [benchmark options]
//
// Without --org the organisation is generated once into /tmp/kr-messenger-bench.sqlite.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unordered_map>

#include "bench/support/OrgOption.h"
#include "core/entities/Entities.h"
#include "core/messenger/Messenger.h"
#include "core/session/MainModule.h"
#include "pages/MessagesHtml.h"
#include "pages/MessagesUnit.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"
#include "platform/db/Connection.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace {

namespace fs = std::filesystem;

// A fixed date for generation and for every read, so the message window and the online checks give
// the same results on each run.
const datetime::TDateTime kToday = datetime::EncodeDate(2026, 12, 1);
// Noon on kToday: the "now" that the messenger, the page's clocks and the bare SQL online check
// all use.
const datetime::TDateTime kNow = kToday + datetime::EncodeTime(12, 0);
// The messages between the first two users by id; each even i is sent by the first of them.
constexpr int kConversation = 100;

using QueryCounter = db::StatementCounter;

// The default path; TakeOrgOption in main may replace it before State() first runs.
fs::path g_org = "/tmp/kr-messenger-bench.sqlite";

// Built once and shared by the benchmarks: the connection, the first two users by id, and every
// other user for the list.
struct BenchState {
  db::Connection c;
  int me = 0, other = 0;
  std::vector<int> listed;  // every user but me
  // Each call makes a new TSessionDatabase over the same connection `c`.
  TSessionDatabase Session() { return TSessionDatabase(c, "SQLite"); }
};

// The static makes generation and opening happen once per process, in the setup of the first
// benchmark that calls it and outside any timed loop.
BenchState& State() {
  static std::unique_ptr<BenchState> s = [] {
    if (!fs::exists(g_org)) {
      std::cerr << "generating " << g_org << " ...\n";
      tools::WriteSqliteOrganisation(g_org, [](orm::TObjectManager& m) {
        tools::SyntheticScale scale;
        scale.Workers = 1000;
        scale.Functions = 5000;
        scale.Documents = 2000;
        scale.Users = 200;
        scale.Today = kToday;
        tools::FillSyntheticOrganisation(m, scale);
        const auto users = m.Find<TLiteUsersList>().OrderBy("Id").List();
        // A conversation inside the window, both ways.
        for (int i = 0; i < kConversation; ++i) {
          TLiteMessages msg;
          const bool mine = i % 2 == 0;
          msg.FromUserId = mine ? users[0].Id : users[1].Id;
          msg.ToUserId = mine ? users[1].Id : users[0].Id;
          // Both read flags are set, so the conversation adds nothing to the unread counts.
          msg.FromMessageRead = msg.ToMessageRead = true;
          msg.MessageName = "Message number " + std::to_string(i) + " of the conversation, with <some> text & more";
          // Message i is sent 20 days before kToday plus 17·i minutes; i = 99 lands 1,683 minutes,
          // about 28 hours, after the first.
          msg.ActionDateTime = datetime::IncMinute(datetime::IncDay(kToday, -20), i * 17);
          m.Save(msg);
        }
      });
    }
    auto st = std::make_unique<BenchState>();
    st->c = db::Connection::Open(tools::SqliteParams(g_org, false));
    orm::TObjectManager m(st->c, "SQLite");
    // The same id order as at generation, so in a generated file `me` and `other` are the two
    // sides of the conversation.
    const auto users = m.Find<TLiteUsersList>().OrderBy("Id").List();
    st->me = users[0].Id;
    st->other = users[1].Id;
    for (const auto& u : users)
      if (u.Id != st->me) st->listed.push_back(u.Id);
    // Every message id is loaded only to print their count.
    std::cerr << users.size() << " users, " << m.Find<TLiteMessages>().Select({"Id"}).List().size()
              << " messages\n";
    return st;
  }();
  return *s;
}

// Divides the statements counted since `q` was made by the iterations, giving statements per
// refresh; each benchmark makes `q` just before its timed loop.
void Report(benchmark::State& state, const QueryCounter& q) {
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(q.Count()) / static_cast<double>(state.iterations()));
}

// ---- through the page ----

class TBenchMainForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "BenchMainForm";
  // Clicking this button shows the messages form modally, which is how the bench reaches the page.
  TBenchMainForm() { Button_MessagesBig.OnClick = [] { MessagesForm().ShowModal(); }; }
  web::TUniButton Button_MessagesBig{this, "Button_MessagesBig"};
};

void BM_Refresh_Page(benchmark::State& state) {
  auto& s = State();
  const fs::path home = fs::temp_directory_path() / "kr-messenger-bench-portal";
  fs::create_directories(home / "temp");
  // One fixed clock serves as both the machine clock and the database clock, so the page sees kNow
  // from both.
  auto clock = std::make_shared<datetime::FixedClock>(kNow);
  const int me = s.me;
  web::AppClasses classes;
  // Each session's main module opens its own connection to the file, and the statements are
  // counted on that connection, not on State's.
  classes.MainModule = [=] {
    auto module = std::make_unique<TUniMainModule>();
    TUniMainModule* m = module.get();
    m->OnCreate = [=] {
      m->StartPath = home.string() + "/";
      m->TempPath = home.string() + "/temp/";
      m->DBStringidentifier = "SQLite";
      m->UniConnection = db::Connection::Open(tools::SqliteParams(g_org, false));
      m->SetMachineClock(clock);
      m->SetDatabaseClock(clock);
      m->CurrentUserId = me;
      m->CurrentUserName = "Bench user";
      m->FormatSettings = datetime::DefaultFormatSettings();
    };
    return std::unique_ptr<web::TUniGUIMainModule>(std::move(module));
  };
  classes.MainForm = [](web::Session& session) -> web::TUniForm& { return session.FormOf<TBenchMainForm>(); };
  web::ServerOptions options;
  options.StartPath = home;
  options.TempPath = home / "temp";
  web::TestSession t(classes, options);
  t.Start();
  t.Click(t.Form<TBenchMainForm>().Button_MessagesBig);
  auto& page = t.Form<TMessagesForm>();
  // Clicks the node whose SelectedIndex equals the other user's id, opening that conversation
  // before timing; if no node matches, the ticks run with none open.
  for (int i = 0; i < page.UsersList.Items.Count(); ++i)
    if (page.UsersList.Items[i]->SelectedIndex() == s.other) t.ClickNode(page.UsersList, i);
  // Made after the click and the node selection, so only the ticks are counted.
  QueryCounter q(static_cast<TUniMainModule&>(t.GetSession().MainModule()).UniConnection);
  for (auto _ : state) {
    // One refresh is both timers ticked in this order.
    t.Tick(page.PassiveChatTimer);
    t.Tick(page.ActiveChatTimer);
  }
  Report(state, q);
  // The list size after the last tick.
  state.counters["users"] = page.UsersList.Items.Count();
}

// ---- the messenger's reads ----

void BM_Refresh_Messenger(benchmark::State& state) {
  auto& s = State();
  const TMessenger messenger(s.Session(), s.me);
  const TNameLookups names(s.Session());
  // One window derived from kNow serves both the user states and the conversation.
  const TMessageWindow window = MessageWindowOf(kNow);
  const auto fs = datetime::DefaultFormatSettings();
  QueryCounter q(s.c);
  for (auto _ : state) {
    const auto states = messenger.ReadUserStates(kNow, window);
    long unread = 0;
    // Users missing from `states` add nothing; the sum is kept only so the read cannot be
    // optimised away.
    for (int u : s.listed)
      if (auto it = states.find(u); it != states.end()) unread += it->second.Unread + it->second.Status;
    const auto messages = messenger.ReadConversation(s.other, window);
    const std::string otherName = names.GetUserNameByID(s.other);
    std::size_t bytes = 0;
    for (const auto& msg : messages)
      for (const auto& line : ChatMessageLines(msg, {msg.FromUserId == s.me, otherName,
                                                     datetime::FormatDateTime(msg.ActionDateTime, fs), "L"}))
        bytes += line.size();
    // Runs inside each timed refresh, so its statements count in "queries".
    messenger.MarkRead(messages);
    benchmark::DoNotOptimize(unread);
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, q);
}

// ---- bare SQL: the statements one refresh needs ----

void BM_Refresh_BareSql(benchmark::State& state) {
  auto& s = State();
  const TMessageWindow window = MessageWindowOf(kNow);
  using FT = db::FieldType;
  QueryCounter q(s.c);
  for (auto _ : state) {
    // operator[] creates zeroed entries, so users seen only in the message scan start at 0.
    std::unordered_map<int, std::pair<int, int>> status;  // online flag, unread
    for (const auto& r : s.c.Query("SELECT ID, USER_NAME, USER_ONLINE_STATUS, ACTION_DATE_TIME FROM LITE_USERS_LIST",
                                   {}, {FT::Int64, FT::Text, FT::Int64, FT::Text})) {
      const auto at = datetime::FromIsoText(db::AsText(r[3]));
      // 0 when the action time is missing or SecondsBetween gives more than 30, otherwise 1, plus
      // 1 more when USER_ONLINE_STATUS is 1; seen 10 s before with status 1 gives 2.
      status[static_cast<int>(db::AsInt64(r[0]))].first =
          at && datetime::SecondsBetween(kNow, *at) <= 30 ? 1 + (db::AsInt64(r[2]) == 1) : 0;
    }
    // The SQL has no date condition, so the window is applied in C++ for each row.
    for (const auto& r : s.c.Query("SELECT FROM_USER_ID, TO_USER_ID, FROM_MESSAGE_READ, TO_MESSAGE_READ, "
                                   "ACTION_DATE_TIME FROM LITE_MESSAGES WHERE (TO_USER_ID = :a AND "
                                   "TO_MESSAGE_READ = 0) OR (FROM_USER_ID = :b AND FROM_MESSAGE_READ = 0)",
                                   {s.me, s.me}, {FT::Int64, FT::Int64, FT::Int64, FT::Int64, FT::Text})) {
      const auto at = datetime::FromIsoText(db::AsText(r[4]));
      if (!at || !window.Contains(*at)) continue;
      const int from = static_cast<int>(db::AsInt64(r[0])), to = static_cast<int>(db::AsInt64(r[1]));
      // Unread messages to me count against their sender, and my unread sent messages count
      // against their recipient; a message to myself counts once, by the first test only.
      if (to == s.me && db::AsInt64(r[3]) == 0) ++status[from].second;
      if (from == s.me && to != s.me && db::AsInt64(r[2]) == 0) ++status[to].second;
    }
    std::size_t bytes = 0;
    // Both directions, newest first, with ID breaking ties; only the text sizes of in-window
    // messages are summed.
    for (const auto& r : s.c.Query("SELECT ID, FROM_USER_ID, TO_USER_ID, FROM_MESSAGE_READ, TO_MESSAGE_READ, "
                                   "MESSAGE_NAME, CORPORATE_MESSAGE, IMPORTANT_MESSAGE, ELEMENT_TYPE, ELEMENT_ID, "
                                   "ACTION_DATE_TIME FROM LITE_MESSAGES WHERE (FROM_USER_ID = :a AND TO_USER_ID = :b) "
                                   "OR (FROM_USER_ID = :c AND TO_USER_ID = :d) ORDER BY ACTION_DATE_TIME DESC, ID",
                                   {s.me, s.other, s.other, s.me})) {
      const auto at = datetime::FromIsoText(db::AsText(r[10]));
      if (at && window.Contains(*at)) bytes += db::AsText(r[5]).size();
    }
    const auto name = s.c.QueryValue("SELECT USER_NAME FROM LITE_USERS_LIST WHERE ID = :id", {s.other});
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(name);
  }
  Report(state, q);
}

// The list's part read once per listed user, as a literal reading would: the user row and two counts each.
void BM_PassiveRefresh_BareSqlPerUser(benchmark::State& state) {
  auto& s = State();
  QueryCounter q(s.c);
  for (auto _ : state) {
    long sum = 0;
    // Three statements per listed user: with 200 users, 199 are listed, so 597 statements per
    // refresh.
    for (int u : s.listed) {
      sum += static_cast<long>(
          s.c.Query("SELECT ID, USER_NAME, USER_ONLINE_STATUS, ACTION_DATE_TIME FROM LITE_USERS_LIST WHERE ID = :id",
                    {u}).size());
      sum += static_cast<long>(s.c.Query("SELECT ACTION_DATE_TIME FROM LITE_MESSAGES WHERE FROM_USER_ID = :u AND "
                                         "TO_USER_ID = :me AND TO_MESSAGE_READ = 0", {u, s.me}).size());
      sum += static_cast<long>(s.c.Query("SELECT ACTION_DATE_TIME FROM LITE_MESSAGES WHERE FROM_USER_ID = :me AND "
                                         "TO_USER_ID = :u AND FROM_MESSAGE_READ = 0", {s.me, u}).size());
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, q);
}

BENCHMARK(BM_Refresh_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_Messenger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassiveRefresh_BareSqlPerUser)->Unit(benchmark::kMillisecond);

}  // namespace

// The organisation is opened or generated lazily by the first benchmark that calls State(), not
// here.
int main(int argc, char** argv) {
  TakeOrgOption(argc, argv, g_org);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
