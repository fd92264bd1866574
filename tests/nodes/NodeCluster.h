#pragma once
// Several kr_service nodes on the PostgreSQL test server behind HAProxy on loopback, and browsers that reach them
// over real HTTP, each from a loopback address of its own (the two-node test and its benchmark).
#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/StreamCopier.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/orm/ObjectManager.h"
#include "tests/support/FreePort.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

extern char** environ;

namespace nodetest {

namespace fs = std::filesystem;

inline std::string Env(const char* name, const std::string& otherwise = {}) {
  const char* v = std::getenv(name);
  return v && *v ? v : otherwise;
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
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
inline void CollectTexts(const Poco::Dynamic::Var& v, std::string& out) {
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
inline std::string Literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// The first group of the last match.
inline std::string Last(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  std::string found;
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) found = (*it)[1];
  return found;
}

inline std::string Match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

// One browser: its cookies, the page it shows, a new connection per request from its own loopback address.
struct Browser {
  Browser(std::string from, int to, bool keep = false) : source(std::move(from)), port(to), keepAlive(keep) {}

  std::string source;
  int port = 0;
  std::map<std::string, std::string> cookies;
  std::string token, page;  // page: the main document and the HTML of every later answer, newest last
  long long seq = 0;
  std::vector<int> statuses;
  bool keepAlive = false;  // false: a new connection per request
  std::unique_ptr<Poco::Net::HTTPClientSession> kept;

  Reply Send(const std::string& method, const std::string& path, const std::string& body = {},
             const std::map<std::string, std::string>& headers = {}) {
    // A kept connection the other side has closed fails at once: once more on a new one.
    try {
      return SendOnce(method, path, body, headers);
    } catch (const Poco::Exception&) {
      if (!kept) throw;
      kept.reset();
      return SendOnce(method, path, body, headers);
    }
  }

  Reply SendOnce(const std::string& method, const std::string& path, const std::string& body,
                 const std::map<std::string, std::string>& headers) {
    if (!kept) {
      Poco::Net::StreamSocket socket;
      socket.impl()->bind(Poco::Net::SocketAddress(source, 0));
      socket.connect(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port)), Poco::Timespan(10, 0));
      kept = std::make_unique<Poco::Net::HTTPClientSession>(socket);
      kept->setTimeout(Poco::Timespan(60, 0));
      kept->setKeepAlive(keepAlive);
    }
    std::unique_ptr<Poco::Net::HTTPClientSession> http = std::move(kept);
    Poco::Net::HTTPRequest req(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
    req.setHost("127.0.0.1", static_cast<Poco::UInt16>(port));
    req.setKeepAlive(keepAlive);
    Poco::Net::NameValueCollection jar;
    for (const auto& [k, v] : cookies) jar.add(k, v);
    if (!cookies.empty()) req.setCookies(jar);
    for (const auto& [k, v] : headers) req.set(k, v);
    if (method == "POST") req.setContentLength(static_cast<std::streamsize>(body.size()));
    http->sendRequest(req) << body;
    Poco::Net::HTTPResponse resp;
    Reply r;
    Poco::StreamCopier::copyToString(http->receiveResponse(resp), r.body);
    r.status = resp.getStatus();
    statuses.push_back(r.status);
    std::vector<Poco::Net::HTTPCookie> set;
    resp.getCookies(set);
    for (const auto& c : set) cookies[c.getName()] = c.getValue();
    if (keepAlive && resp.getKeepAlive()) kept = std::move(http);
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
    const std::string index = Match(page, "data-i=\"([0-9]+)\"[^>]*><span class=\"kr-nrow\"><span class=\"kr-tw\">"
                                          "</span>(?:<img[^>]*>)?<span class=\"kr-nt\">" + Literal(user) + "[^<]*</span>");
    return ClickNode("UsersList", index);
  }
  // Clicks the node at `index` of a tree, as last shown.
  Reply ClickNode(const std::string& name, const std::string& index) {
    const std::string tree = IdOf(name);
    const std::string version = Last(page, "id=\"" + tree + "\"[^>]*data-v=\"([0-9]+)\"");
    return Post(tree, "click", "{\"node\":\"" + index + "\",\"v\":\"" + (version.empty() ? "0" : version) + "\"}");
  }
  // The HTML of the last shown grid row with a cell that reads `text`; empty when there is none.
  std::string RowWith(const std::string& text) const {
    const std::size_t cell = page.rfind(">" + text + "</td>");
    if (cell == std::string::npos) return {};
    const std::size_t row = page.rfind("<tr data-r=\"", cell), rowEnd = page.find("</tr>", cell);
    return row == std::string::npos || rowEnd == std::string::npos ? std::string() : page.substr(row, rowEnd - row);
  }
  // Double-clicks that row of a grid; false when there is none.
  bool DblClickRow(const std::string& name, const std::string& text) {
    const std::string grid = IdOf(name), row = Match(RowWith(text), "^<tr data-r=\"([0-9]+)\"");
    const std::string version = Last(page, "id=\"" + grid + "\"[^>]*data-v=\"([0-9]+)\"");
    if (grid.empty() || row.empty()) return false;
    const std::string args = "{\"row\":\"" + row + "\",\"col\":\"1\",\"v\":\"" + version + "\"}";
    return Post(grid, "dblclick", args).status == 200;
  }
  std::string Node() const {
    auto it = cookies.find("KRNODE");
    return it == cookies.end() ? "" : it->second;
  }
};

// The client addresses of the sessions a node's monitor page lists (asked on loopback, not through the proxy).
inline std::set<std::string> MonitoredClients(int port) {
  Browser local("127.0.0.1", port);
  const Reply r = local.Send("GET", "/server");
  std::set<std::string> out;
  const std::regex re("<tr><td>([^<]+)</td>");
  for (std::sregex_iterator it(r.body.begin(), r.body.end(), re), end; it != end; ++it) out.insert((*it)[1]);
  return out;
}

inline bool Answers(int port) {
  try {
    Browser probe("127.0.0.1", port);
    return probe.Send("GET", "/server").status == 200;
  } catch (const std::exception&) {
    return false;
  }
}

// Waits up to 30 s until the port answers /server; throws when the program ended or never answered.
inline void WaitUntilServing(int port, Process& p) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Answers(port)) {
    if (!p.Running()) throw std::runtime_error("ended before it served on port " + std::to_string(port));
    if (std::chrono::steady_clock::now() > until)
      throw std::runtime_error("port " + std::to_string(port) + " never answered");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The organisation on the PostgreSQL scratch schema: `users` users with the password "demo".
inline void FillOrganisation(const db::ConnectionParams& pg, int users) {
  db::Connection c = db::Connection::Open(pg);
  orm::TObjectManager m(c, "PostgreSQL");
  tools::CreateOrganisationSchema(m);
  tools::SyntheticScale scale;
  scale.Workers = 2 * users;
  scale.Functions = 2 * users;
  scale.Documents = users;
  scale.Users = users;
  scale.PhotoPercent = 0;
  db::Transaction t(c);
  tools::FillSyntheticOrganisation(m, scale);
  t.Commit();
}

// A node's start folder on the database in `schema`, trusting a proxy on 127.0.0.1; reminders to the SMTP server on
// `smtpPort` (0: none); report jobs to `queue` (empty: the node's own). Returns the node's port.
inline int NodeHome(const fs::path& home, const db::ConnectionParams& pg, const std::string& schema, int smtpPort,
                    const fs::path& queue = {}) {
  const int port = FreePort();
  fs::create_directories(home / "Languages");
  const fs::path portal = Env("KR_PORTAL_DIR");
  if (!portal.empty() && fs::exists(portal / "Icons"))
    fs::copy(portal / "Icons", home / "Icons", fs::copy_options::recursive);
  std::string mail = "[Mail]\nCheckMessages=0\n";
  if (smtpPort)
    mail = "[Mail]\nCheckMessages=1\nCheckMessagesMinutes=3600000\nFromAddress=portal@korvel.test\n"
           "SMTPHost=127.0.0.1\nSMTPPort=" + std::to_string(smtpPort) + "\nUseTLS=1\nSMTPAuthType=1\n";
  Write(home / "Server.ini",
        "[Server]\nPort=" + std::to_string(port) + "\nTrustedProxies=127.0.0.1\n"
        "[DB]\nDatabaseType=5\nServer=" + pg.Server + "\nPort=" + std::to_string(pg.Port) +
        "\nDatabaseName=" + pg.Database + "\nDatabaseUserName=" + pg.UserName + "\nDBPassword=" + pg.Password +
        "\n[Restrictions]\nSessionRestrictions=1\n" + mail +
        (queue.empty() ? std::string() : "[Reports]\nQueuePath=" + queue.string() + "/\n"));
  Write(home / "Connection.ini", "[PostgreSQL]\nSchema=" + schema + "\n");
  return port;
}

// The README's HAProxy configuration on loopback, in front of the nodes on these ports (node0, node1, ...).
inline void ProxyConfig(const fs::path& cfg, int port, const std::vector<int>& nodes) {
  std::string text =
      "defaults\n    mode http\n    option forwardfor\n    option redispatch\n    retries 2\n"
      "    timeout connect 5s\n    timeout client 330s\n    timeout server 330s\n"
      "frontend portal\n    bind 127.0.0.1:" + std::to_string(port) + "\n    default_backend nodes\n"
      "backend nodes\n    balance roundrobin\n    cookie KRNODE insert indirect nocache httponly\n";
  for (std::size_t i = 0; i < nodes.size(); ++i)
    text += "    server node" + std::to_string(i) + " 127.0.0.1:" + std::to_string(nodes[i]) + " check cookie node" +
            std::to_string(i) + "\n";
  Write(cfg, text);
}

// Waits up to 20 s until the proxy forwards /server.
inline void WaitForProxy(int port, Process& proxy) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Answers(port)) {
    if (!proxy.Running()) throw std::runtime_error("haproxy ended");
    if (std::chrono::steady_clock::now() > until) throw std::runtime_error("haproxy never forwarded");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace nodetest
