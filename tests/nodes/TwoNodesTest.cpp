// Two kr_service nodes on one PostgreSQL database behind a real HAProxy on loopback that keeps each browser on its
// node by a cookie and forwards the client's address. 50 browsers, each from an address of its own (127.0.1.x),
// sign in and work through the proxy; the nodes trust the proxy's X-Forwarded-For.
#include <gtest/gtest.h>

#include <atomic>

#include "core/entities/Entities.h"
#include "core/session/PasswordCodec.h"
#include "platform/datetime/Clock.h"
#include "platform/db/TestServers.h"
#include "tests/nodes/NodeCluster.h"
#include "tests/platform/mail/TestSmtpServer.h"
#include "tests/support/TempFolder.h"

using namespace nodetest;
using namespace std::chrono_literals;

namespace {

constexpr int kClients = 50;
constexpr int kReportsPerNode = 3;
const std::string kSchema = "kr_two_nodes";
const std::string kMetric = "Node metric";

class TwoNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto params = db::TestScratchDatabase(db::Provider::PostgreSQL, kSchema);
    if (!params) {
      if (db::TestServersRequired()) FAIL() << "KR_REQUIRE_SERVERS=1 but no PostgreSQL test server (KR_TEST_PG)";
      GTEST_SKIP() << "no PostgreSQL test server";
    }
    KR_REQUIRE_SMTP_SERVER(smtp);
    pg = *params;
    FillOrganisation(pg, 60);
    // A user with a mail address and an unread message: one reminder, from node 0 only.
    db::Connection c = db::Connection::Open(pg);
    orm::TObjectManager m(c, "PostgreSQL");
    TLiteUsersList u;
    u.UserName = "zz reminded";
    u.UserPassword = PasswordCodec().Encode("demo");
    m.Save(u);
    TLiteWorker w;
    w.WorkerName = "Reminded worker";
    w.WorkerUserId = u.Id;
    m.Save(w);
    TLiteWorkerContact contact{0, w.Id, 2, reminded, std::nullopt};
    m.Save(contact);
    TLiteMessages message;
    message.FromUserId = u.Id;
    message.ToUserId = u.Id;
    message.ToMessageRead = false;
    message.MessageName = "unread";
    message.ActionDateTime = datetime::Now() - 0.05;
    m.Save(message);
    // Templates without element, one for each report a browser asks for.
    for (int i = 0; i < 2 * kReportsPerNode; ++i) {
      TLiteTemplates t{0, "Node report " + std::to_string(i), 0, 0, orm::TBlob{"<template/>"}};
      m.Save(t);
      reportTemplates.push_back(t.Id);
    }
    // A real metric due today for every user but the reminded one (whose one mail is the message's), on an element
    // the organisation has.
    const TLiteUserFieldMetricTrigger any = m.Find<TLiteUserFieldMetricTrigger>().List().front();
    TLiteUserFields field{0, kMetric, any.UserFieldObject, 48, std::string("0.0"), 0};
    m.Save(field);
    metricField = field.Id;
    TLiteUserFieldMetric settings{0, std::string("kg"), true, true, true, 10, 20, 5, field.Id, any.ElementId};
    m.Save(settings);
    const datetime::TDateTime today = datetime::DateOf(datetime::Now());
    for (const TLiteUsersList& user : m.Find<TLiteUsersList>().List()) {
      if (user.Id == u.Id) continue;
      TLiteUserFieldMetricTrigger t;
      t.TriggerStartDate = t.TriggerEndDate = today;
      t.UserFieldId = field.Id;
      t.UserFieldObject = any.UserFieldObject;
      t.ElementId = any.ElementId;
      t.UserId = user.Id;
      m.Save(t);
    }
  }

  std::optional<mailtest::TestSmtpServer> smtp = mailtest::ServerFromEnvironment();
  db::ConnectionParams pg;
  const std::string reminded = mailtest::UniqueAddress("two-nodes");
  std::vector<int> reportTemplates;
  int metricField = 0;
  TempFolder node0Home{"kr-node0"}, node1Home{"kr-node1"}, proxyHome{"kr-proxy"};
};

TEST_F(TwoNodes, BrowsersStayOnTheirNodeAndShareTheDatabase) {
  const fs::path service = fs::path(Env("KR_BUILD_DIR", ".")) / "programs" / "kr_service";
  ASSERT_TRUE(fs::exists(service)) << service;
  // Both start folders name one report queue.
  const fs::path queue = proxyHome / "queue";
  const int port0 = NodeHome(node0Home.path(), pg, kSchema, smtp->PlainPort, queue),
            port1 = NodeHome(node1Home.path(), pg, kSchema, smtp->PlainPort, queue), proxyPort = FreePort();
  Process node0({service.string(), "--home", node0Home.path().string(), "--node", "0"}, proxyHome / "node0.txt");
  Process node1({service.string(), "--home", node1Home.path().string(), "--node", "1"}, proxyHome / "node1.txt");
  ASSERT_NO_THROW(WaitUntilServing(port0, node0)) << proxyHome.Read("node0.txt");
  ASSERT_NO_THROW(WaitUntilServing(port1, node1)) << proxyHome.Read("node1.txt");
  ProxyConfig(proxyHome / "haproxy.cfg", proxyPort, {port0, port1});
  Process proxy({KR_HAPROXY, "-db", "-f", (proxyHome / "haproxy.cfg").string()}, proxyHome / "proxy.txt");
  ASSERT_NO_THROW(WaitForProxy(proxyPort, proxy)) << proxyHome.Read("proxy.txt");

  // Node 0 mails the reminder once; node 1's run does nothing.
  ASSERT_TRUE(mailtest::WaitForMail(*smtp, reminded, 30s)) << proxyHome.Read("node0.txt");

  // 50 browsers sign in at once, each as a user of its own, and work: a tab's re-read and the unread count.
  std::vector<Browser> browsers;
  for (int i = 0; i < kClients; ++i)
    browsers.emplace_back("127.0.1." + std::to_string(i + 1), proxyPort);
  std::string loginPage;
  {
    Browser first("127.0.0.1", proxyPort);
    loginPage = first.Open().body;
  }
  std::atomic<int> signedIn{0}, worked{0};
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
      threads.emplace_back([&, i] {
        Browser& b = browsers[static_cast<std::size_t>(i)];
        try {
          if (!b.SignIn(i)) return;
          ++signedIn;
          const Reply reread = b.Click("Button_ReReadMyAssignments");
          const Reply tick = b.Post(b.IdOf("MessagesTimer"), "timer");
          if (reread.status == 200 && tick.status == 200 && tick.body.find("\"end\"") == std::string::npos) ++worked;
        } catch (const std::exception&) {
        }
      });
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(signedIn.load(), kClients);
  EXPECT_EQ(worked.load(), kClients);

  // Each browser's session is on the node its proxy cookie names, under its own forwarded address.
  const std::set<std::string> on0 = MonitoredClients(port0), on1 = MonitoredClients(port1);
  int count0 = 0, count1 = 0;
  for (const Browser& b : browsers) {
    SCOPED_TRACE(b.source);
    ASSERT_TRUE(b.Node() == "node0" || b.Node() == "node1") << b.Node();
    const bool zero = b.Node() == "node0";
    (zero ? count0 : count1)++;
    EXPECT_EQ(on0.count(b.source), zero ? 1u : 0u);
    EXPECT_EQ(on1.count(b.source), zero ? 0u : 1u);
  }
  EXPECT_GT(count0, 0);
  EXPECT_GT(count1, 0);

  // A message from a user on node 0 to one on node 1: the messenger of node 0 shows the addressee online (the
  // heartbeat node 1 stamped), and the addressee reads it on node 1.
  Browser* sender = nullptr;
  Browser* addressee = nullptr;
  int addresseeIndex = -1, senderIndex = -1;
  for (int i = 0; i < kClients; ++i) {
    Browser& b = browsers[static_cast<std::size_t>(i)];
    if (!sender && b.Node() == "node0") sender = &b, senderIndex = i;
    if (!addressee && b.Node() == "node1") addressee = &b, addresseeIndex = i;
  }
  ASSERT_TRUE(sender && addressee);
  const std::string senderName = Browser::ListedUser(loginPage, senderIndex);
  const std::string addresseeName = Browser::ListedUser(loginPage, addresseeIndex);
  ASSERT_FALSE(addresseeName.empty()) << loginPage.substr(0, 2000);
  ASSERT_EQ(addressee->Post(addressee->IdOf("MessagesTimer"), "timer").status, 200);  // online within 30 s
  ASSERT_EQ(sender->Click("Button_MessagesBig").status, 200);
  // The login list's entries past the 50 signed-in users were never signed in.
  const std::string online = sender->UserIcon(addresseeName),
                    offline = sender->UserIcon(Browser::ListedUser(loginPage, kClients + 5));
  EXPECT_FALSE(online.empty()) << sender->page.substr(sender->page.size() > 4000 ? sender->page.size() - 4000 : 0);
  EXPECT_NE(online, offline);
  ASSERT_EQ(sender->ClickUser(addresseeName).status, 200);
  const std::string text = "across the nodes " + std::to_string(getpid());
  ASSERT_EQ(sender->Post(sender->IdOf("Button_Send"), "click", "{}",
                         "{\"" + sender->IdOf("UserMessage") + "\":\"" + text + "\"}")
                .status,
            200);
  ASSERT_EQ(addressee->Click("Button_MessagesBig").status, 200);
  ASSERT_EQ(addressee->ClickUser(senderName).status, 200);
  EXPECT_NE(addressee->page.find(text), std::string::npos);
  // Stored through node 1 before it stops: the addressee's answer.
  const std::string answer = "answered on node 1 " + std::to_string(getpid());
  ASSERT_EQ(addressee->Post(addressee->IdOf("Button_Send"), "click", "{}",
                            "{\"" + addressee->IdOf("UserMessage") + "\":\"" + answer + "\"}")
                .status,
            200);

  // A metric value stored through node 1, by a browser that shows nothing else.
  int keeperIndex = -1;
  for (int i = kClients - 1; i >= 0 && keeperIndex < 0; --i)
    if (browsers[static_cast<std::size_t>(i)].Node() == "node1" && i != addresseeIndex) keeperIndex = i;
  ASSERT_GE(keeperIndex, 0);
  Browser& keeper = browsers[static_cast<std::size_t>(keeperIndex)];
  const auto openMetrics = [&] {
    ASSERT_EQ(keeper.Click("Button_TriggersBig").status, 200);
    ASSERT_EQ(keeper.Post(keeper.IdOf("LoadParametersTimer"), "timer").status, 200);
  };
  openMetrics();
  ASSERT_TRUE(keeper.DblClickRow("ParametersList", kMetric)) << keeper.RowWith(kMetric);
  ASSERT_EQ(keeper.Post(keeper.IdOf("Button_Ok"), "click", "{}", "{\"" + keeper.IdOf("CurrentValue") + "\":\"12,5\"}")
                .status,
            200);
  {
    db::Connection c = db::Connection::Open(pg);
    orm::TObjectManager m(c, "PostgreSQL");
    const auto stored = m.Find<TLiteUserFieldMetricDataReal>()
                            .Where(orm::Eq(&TLiteUserFieldMetricDataReal::UserFieldId, metricField))
                            .List();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().ValueData, 12.5);
  }

  // Browsers on each node ask for a report each: one job per request in the queue both nodes share.
  std::vector<std::string> jobs;
  {
    int asked0 = 0, asked1 = 0;
    for (Browser& b : browsers) {
      int& asked = b.Node() == "node0" ? asked0 : asked1;
      // The messenger or the metrics are open on these.
      if (asked == kReportsPerNode || &b == sender || &b == addressee || &b == &keeper) continue;
      SCOPED_TRACE(b.source);
      const std::size_t report = jobs.size();
      // The reports tab's first category lists the templates without element.
      ASSERT_EQ(b.Click("Button_ReReadReferences").status, 200);
      ASSERT_EQ(b.ClickNode("TemplatesTree", "0").status, 200);
      ASSERT_TRUE(b.DblClickRow("NoLinkList", "Node report " + std::to_string(report)))
          << b.page.substr(b.page.size() > 3000 ? b.page.size() - 3000 : 0);
      ASSERT_FALSE(b.IdOf("ReportTimer").empty()) << "no report viewer";
      ASSERT_EQ(b.Post(b.IdOf("ReportTimer"), "timer").status, 200);
      jobs.push_back("0--1-" + std::to_string(reportTemplates[report]) + ".ini");
      ++asked;
    }
  }
  ASSERT_EQ(jobs.size(), reportTemplates.size());
  const auto queued = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(queue)) names.insert(e.path().filename().string());
    return names;
  };
  EXPECT_EQ(queued(), std::set<std::string>(jobs.begin(), jobs.end()));

  // Node 1 stopped: its browsers land on node 0's sign-in page (the proxy retries), no error beyond that; node 0's
  // browsers go on.
  ASSERT_TRUE(node1.Stop());
  for (Browser& b : browsers) {
    SCOPED_TRACE(b.source);
    if (b.Node() == "node1") {
      const Reply r = b.Send("GET", "/");
      EXPECT_EQ(r.status, 200);
      EXPECT_NE(r.body.find("data-name=\"Box_Users\""), std::string::npos);
      EXPECT_EQ(b.Node(), "node0");
    } else {
      const Reply r = b.Post(b.IdOf("MessagesTimer"), "timer");
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.body.find("\"end\""), std::string::npos) << r.body.substr(0, 300);
    }
    for (int status : b.statuses) EXPECT_LT(status, 500);
  }

  // Nothing stored through node 1 is lost: its report jobs wait in the queue, and its user's answer is in the
  // database and read on node 0.
  EXPECT_EQ(queued(), std::set<std::string>(jobs.begin(), jobs.end()));
  {
    db::Connection c = db::Connection::Open(pg);
    orm::TObjectManager m(c, "PostgreSQL");
    EXPECT_EQ(m.Find<TLiteMessages>().Where(orm::Eq(&TLiteMessages::MessageName, answer)).List().size(), 1u);
  }
  ASSERT_EQ(sender->Click("Button_MessagesBig").status, 200);
  ASSERT_EQ(sender->ClickUser(addresseeName).status, 200);
  EXPECT_NE(sender->page.find(answer), std::string::npos);
  // The metric's keeper signs in again, now on node 0, and sees the value node 1 stored.
  ASSERT_TRUE(keeper.SignIn(keeperIndex));
  EXPECT_EQ(keeper.Node(), "node0");
  openMetrics();
  EXPECT_NE(keeper.RowWith(kMetric).find(">12.5</td>"), std::string::npos) << keeper.RowWith(kMetric);

  EXPECT_EQ(mailtest::MailsFor(*smtp, reminded).size(), 1u);
  EXPECT_FALSE(fs::exists(node1Home / "log"));
  EXPECT_FALSE(fs::exists(node1Home / "Reminders.ini"));
  EXPECT_TRUE(fs::exists(node0Home / "Reminders.ini"));
  proxy.Stop();
  EXPECT_TRUE(node0.Stop());
}

}  // namespace
