// Two kr_service nodes on one PostgreSQL database behind a real HAProxy on loopback that keeps each browser on its
// node by a cookie and forwards the client's address. 50 browsers, each from an address of its own (127.0.1.x),
// sign in and work through the proxy; the nodes trust the proxy's X-Forwarded-For.
#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "core/entities/Entities.h"
#include "core/session/PasswordCodec.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DateTime.h"
#include "platform/db/Connection.h"
#include "platform/db/TestServers.h"
#include "platform/orm/ObjectManager.h"
#include "tests/platform/mail/TestSmtpServer.h"
#include "tests/support/TempFolder.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

extern char** environ;

namespace {

constexpr int kClients = 50;
const std::string kSchema = "kr_two_nodes";

std::string Env(const char* name, const std::string& otherwise = {}) {
  const char* v = std::getenv(name);
  return v && *v ? v : otherwise;
}

int FreePort() {
  const std::string script = (fs::path(Env("KR_SOURCE_DIR", ".")) / "scripts" / "servers" / "free-port").string();
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(("'" + script + "'").c_str(), "r"), pclose);
  char line[16] = {};
  if (!out || !std::fgets(line, sizeof line, out.get())) throw std::runtime_error(script + " gave no port");
  return std::stoi(line);
}

// A program run with its output in `log`; killed at the end unless it was stopped.
class Process {
 public:
  Process(std::vector<std::string> argv, const fs::path& log) {
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() { Stop(SIGKILL); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Sends the signal and waits up to 10 s; true when the program ended.
  bool Stop(int sig = SIGTERM) {
    if (pid_ <= 0) return true;
    kill(pid_, sig);
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

struct Reply {
  int status = 0;
  std::string body;
};

// Every text of a JSON answer, joined: the main page, opened forms and updates carry HTML in strings.
void CollectTexts(const Poco::Dynamic::Var& v, std::string& out) {
  if (v.type() == typeid(Poco::JSON::Object::Ptr)) {
    for (const auto& [k, child] : *v.extract<Poco::JSON::Object::Ptr>()) CollectTexts(child, out);
  } else if (v.type() == typeid(Poco::JSON::Array::Ptr)) {
    for (const auto& child : *v.extract<Poco::JSON::Array::Ptr>()) CollectTexts(child, out);
  } else if (v.isString()) {
    out += v.extract<std::string>();
    out += '\n';
  }
}

// A text matched as it stands inside a pattern.
std::string Literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::string Match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

// One browser: its cookies, the page it shows, a new connection per request from its own loopback address.
struct Browser {
  std::string source;
  int port = 0;
  std::map<std::string, std::string> cookies;
  std::string token, page;  // page: the main document and the HTML of every later answer, newest last
  long long seq = 0;
  std::vector<int> statuses;

  Reply Send(const std::string& method, const std::string& path, const std::string& body = {},
             const std::map<std::string, std::string>& headers = {}) {
    Poco::Net::StreamSocket socket;
    socket.impl()->bind(Poco::Net::SocketAddress(source, 0));
    socket.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port)), Poco::Timespan(10, 0));
    Poco::Net::HTTPClientSession http(socket);
    http.setTimeout(Poco::Timespan(60, 0));
    Poco::Net::HTTPRequest req(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
    req.setHost("127.0.0.1", static_cast<Poco::UInt16>(port));
    req.setKeepAlive(false);
    Poco::Net::NameValueCollection jar;
    for (const auto& [k, v] : cookies) jar.add(k, v);
    if (!cookies.empty()) req.setCookies(jar);
    for (const auto& [k, v] : headers) req.set(k, v);
    if (method == "POST") req.setContentLength(static_cast<std::streamsize>(body.size()));
    http.sendRequest(req) << body;
    Poco::Net::HTTPResponse resp;
    Reply r;
    Poco::StreamCopier::copyToString(http.receiveResponse(resp), r.body);
    r.status = resp.getStatus();
    statuses.push_back(r.status);
    std::vector<Poco::Net::HTTPCookie> set;
    resp.getCookies(set);
    for (const auto& c : set) cookies[c.getName()] = c.getValue();
    return r;
  }

  Reply Open() {
    Reply r = Send("GET", "/");
    page = r.body;
    token = Match(r.body, "\"token\":\"([0-9a-f]+)\"");
    return r;
  }

  // The id of the last control of that name the browser was shown.
  std::string IdOf(const std::string& name) const {
    const std::regex re("id=\"([^\"]+)\" data-name=\"" + name + "\"");
    std::string id;
    for (std::sregex_iterator it(page.begin(), page.end(), re), end; it != end; ++it) id = (*it)[1];
    return id;
  }

  Reply Post(const std::string& control, const std::string& event, const std::string& args = "{}",
             const std::string& values = "{}") {
    const std::string form = control.substr(0, control.find('c'));
    const std::string body = "{\"seq\":" + std::to_string(++seq) + ",\"form\":\"" + form + "\",\"control\":\"" +
                             control + "\",\"event\":\"" + event + "\",\"args\":" + args + ",\"values\":" + values +
                             "}";
    Reply r = Send("POST", "/ajax", body, {{"Content-Type", "application/json"}, {"X-KR-Token", token}});
    try {
      const auto answer = Poco::JSON::Parser().parse(r.body);
      const auto obj = answer.extract<Poco::JSON::Object::Ptr>();
      if (obj->has("token")) token = obj->getValue<std::string>("token");
      std::string texts;
      CollectTexts(answer, texts);
      page += texts;
    } catch (const std::exception&) {
    }
    return r;
  }
  Reply Click(const std::string& name) { return Post(IdOf(name), "click"); }

  // Signs in as the user at `index` of the login list; true on the main page.
  bool SignIn(int index) {
    if (Open().status != 200) return false;
    const std::string values =
        "{\"" + IdOf("Box_Users") + "\":\"" + std::to_string(index) + "\",\"" + IdOf("Password") + "\":\"demo\"}";
    const Reply r = Post(IdOf("Button_Login"), "click", "{}", values);
    if (r.status != 200 || r.body.find("\"main\"") == std::string::npos) return false;
    // A desktop window's size, as the page reports it: the top bar shows its big buttons.
    return Post("", "resize", "{\"w\":\"1600\",\"h\":\"900\"}").status == 200;
  }
  // The user name of the login list's entry `index`.
  static std::string ListedUser(const std::string& loginPage, int index) {
    return Match(loginPage, "<option value=\"" + std::to_string(index) + "\"[^>]*>([^<]+)</option>");
  }
  // The icon of a user's row in the messenger's list, as last shown.
  std::string UserIcon(const std::string& user) const {
    const std::regex re("src=\"([^\"]+)\"><span class=\"kr-nt\">" + Literal(user) + "[^<]*</span>");
    std::string src;
    for (std::sregex_iterator it(page.begin(), page.end(), re), end; it != end; ++it) src = (*it)[1];
    return src;
  }
  // Clicks the messenger's row of that user (its text may end in the count of unread messages).
  Reply ClickUser(const std::string& user) {
    const std::string tree = IdOf("UsersList");
    const std::string index = Match(page, "data-i=\"([0-9]+)\"[^>]*><span class=\"kr-nrow\"><span class=\"kr-tw\">"
                                          "</span>(?:<img[^>]*>)?<span class=\"kr-nt\">" + Literal(user) + "[^<]*</span>");
    const std::string version = Match(page, "id=\"" + tree + "\"[^>]*data-v=\"([0-9]+)\"");
    return Post(tree, "click", "{\"node\":\"" + index + "\",\"v\":\"" + (version.empty() ? "0" : version) + "\"}");
  }
  std::string Node() const {
    auto it = cookies.find("KRNODE");
    return it == cookies.end() ? "" : it->second;
  }
};

// The client addresses of the sessions a node's monitor page lists (asked on loopback, not through the proxy).
std::set<std::string> MonitoredClients(int port) {
  Browser local{"127.0.0.1", port, {}, {}, {}, 0, {}};
  const Reply r = local.Send("GET", "/server");
  std::set<std::string> out;
  const std::regex re("<tr><td>([^<]+)</td>");
  for (std::sregex_iterator it(r.body.begin(), r.body.end(), re), end; it != end; ++it) out.insert((*it)[1]);
  return out;
}

bool Answers(int port) {
  try {
    Browser probe{"127.0.0.1", port, {}, {}, {}, 0, {}};
    return probe.Send("GET", "/server").status == 200;
  } catch (const std::exception&) {
    return false;
  }
}

void WaitUntilServing(int port, Process& p) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!Answers(port)) {
    ASSERT_TRUE(p.Running()) << "ended before it served on port " << port;
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "port " << port << " never answered";
    std::this_thread::sleep_for(50ms);
  }
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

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
    db::Connection c = db::Connection::Open(pg);
    orm::TObjectManager m(c, "PostgreSQL");
    tools::CreateOrganisationSchema(m);
    tools::SyntheticScale scale;
    scale.Workers = 120;
    scale.Functions = 120;
    scale.Documents = 60;
    scale.Users = 60;
    scale.PhotoPercent = 0;
    {
      db::Transaction t(c);
      tools::FillSyntheticOrganisation(m, scale);
      t.Commit();
    }
    // A user with a mail address and an unread message: one reminder, from node 0 only.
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
  }

  // A start folder on the shared database, trusting the proxy on 127.0.0.1.
  int Home(const TempFolder& home) {
    const int port = FreePort();
    fs::create_directory(home / "Languages");
    const fs::path portal = Env("KR_PORTAL_DIR");
    if (!portal.empty() && fs::exists(portal / "Icons"))
      fs::copy(portal / "Icons", home / "Icons", fs::copy_options::recursive);
    Write(home / "Server.ini",
          "[Server]\nPort=" + std::to_string(port) + "\nTrustedProxies=127.0.0.1\n"
          "[DB]\nDatabaseType=5\nServer=" + pg.Server + "\nPort=" + std::to_string(pg.Port) +
          "\nDatabaseName=" + pg.Database + "\nDatabaseUserName=" + pg.UserName + "\nDBPassword=" + pg.Password +
          "\n[Restrictions]\nSessionRestrictions=1\n"
          "[Mail]\nCheckMessages=1\nCheckMessagesMinutes=3600000\nFromAddress=portal@korvel.test\n"
          "SMTPHost=127.0.0.1\nSMTPPort=" + std::to_string(smtp->PlainPort) + "\nUseTLS=1\nSMTPAuthType=1\n");
    Write(home / "Connection.ini", "[PostgreSQL]\nSchema=" + kSchema + "\n");
    return port;
  }

  // The README's HAProxy configuration on loopback.
  fs::path ProxyConfig(int port, int node0, int node1) {
    const fs::path cfg = proxyHome / "haproxy.cfg";
    Write(cfg,
          "defaults\n    mode http\n    option forwardfor\n    option redispatch\n    retries 2\n"
          "    timeout connect 5s\n    timeout client 330s\n    timeout server 330s\n"
          "frontend portal\n    bind 127.0.0.1:" + std::to_string(port) + "\n    default_backend nodes\n"
          "backend nodes\n    balance roundrobin\n    cookie KRNODE insert indirect nocache httponly\n"
          "    server node0 127.0.0.1:" + std::to_string(node0) + " check cookie node0\n"
          "    server node1 127.0.0.1:" + std::to_string(node1) + " check cookie node1\n");
    return cfg;
  }

  std::optional<mailtest::TestSmtpServer> smtp = mailtest::ServerFromEnvironment();
  db::ConnectionParams pg;
  const std::string reminded = mailtest::UniqueAddress("two-nodes");
  TempFolder node0Home{"kr-node0"}, node1Home{"kr-node1"}, proxyHome{"kr-proxy"};
};

TEST_F(TwoNodes, BrowsersStayOnTheirNodeAndShareTheDatabase) {
  const fs::path service = fs::path(Env("KR_BUILD_DIR", ".")) / "programs" / "kr_service";
  ASSERT_TRUE(fs::exists(service)) << service;
  const int port0 = Home(node0Home), port1 = Home(node1Home), proxyPort = FreePort();
  Process node0({service.string(), "--home", node0Home.path().string(), "--node", "0"}, proxyHome / "node0.txt");
  Process node1({service.string(), "--home", node1Home.path().string(), "--node", "1"}, proxyHome / "node1.txt");
  WaitUntilServing(port0, node0);
  WaitUntilServing(port1, node1);
  Process proxy({KR_HAPROXY, "-db", "-f", ProxyConfig(proxyPort, port0, port1).string()}, proxyHome / "proxy.txt");
  {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!Answers(proxyPort)) {
      ASSERT_TRUE(proxy.Running()) << proxyHome.Read("proxy.txt");
      ASSERT_LT(std::chrono::steady_clock::now(), until) << proxyHome.Read("proxy.txt");
      std::this_thread::sleep_for(50ms);
    }
  }

  // Node 0 mails the reminder once; node 1's run does nothing.
  ASSERT_TRUE(mailtest::WaitForMail(*smtp, reminded, 30s)) << node0Home.Read("node0.txt");

  // 50 browsers sign in at once, each as a user of its own, and work: a tab's re-read and the unread count.
  std::vector<Browser> browsers;
  for (int i = 0; i < kClients; ++i)
    browsers.push_back(Browser{"127.0.1." + std::to_string(i + 1), proxyPort, {}, {}, {}, 0, {}});
  std::string loginPage;
  {
    Browser first{"127.0.0.1", proxyPort, {}, {}, {}, 0, {}};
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

  EXPECT_EQ(mailtest::MailsFor(*smtp, reminded).size(), 1u);
  EXPECT_FALSE(fs::exists(node1Home / "log"));
  EXPECT_FALSE(fs::exists(node1Home / "Reminders.ini"));
  EXPECT_TRUE(fs::exists(node0Home / "Reminders.ini"));
  proxy.Stop();
  EXPECT_TRUE(node0.Stop());
}

}  // namespace
