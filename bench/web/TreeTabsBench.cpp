// The own-work tree tabs over real HTTP against a real kr_service: the bytes on the wire and the time of a tab's
// load answer (built, then from its view cache) and of a node's opening, with and without gzip, the server's
// resident memory with many sessions on the functions tab and after they end, and the answer times of another
// session's small events beside those loads.
//
//   web_tabs_bench --org /tmp/org10k.sqlite [--service build/portal/kr_service] [--sessions 20]
//                  [--functions-user user189] [--documents-user user1] [--probe-user user2] [--burst 200]
//                  [--no-gzip] [--reloads 20] [--new-sessions-for 3] [--new-session-connections 16]
//
// Reloads (the re-read button, then the load timer: the tree built and its view cache written again) are timed one
// by one in one session and at once in as many sessions, with the server's CPU time (user + system, from /proc) for
// each series. New sessions: clients on 16 connections (or as many as asked) each open the login page without a
// cookie, again and again for the given seconds (each a new session, whose language file is loaded and completed).
//
// kr_service runs in a scratch portal folder (the Languages/ and Icons/ beside it, Server.ini on the organisation,
// one session per client address switched off), on a free loopback port; its environment is the bench's (so
// MALLOC_ARENA_MAX and the like reach it). Users sign in with the generated organisation's password "demo".
#include <Poco/InflatingStream.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Arguments.h"
#include "bench/web/PortalRequest.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool Flag(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// kr_service in a scratch portal folder, stopped with SIGTERM.
class Service {
 public:
  Service(const fs::path& program, const fs::path& org) {
    std::string tmpl = (fs::temp_directory_path() / "kr-tabs-bench-XXXXXX").string();
    home_ = mkdtemp(tmpl.data());
    for (const char* sub : {"Languages", "Icons"})
      fs::copy(program.parent_path() / sub, home_ / sub, fs::copy_options::recursive);
    {
      Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
      port_ = probe.address().port();
    }
    std::ofstream(home_ / "Server.ini") << "[Server]\nPort=" << port_
                                        << "\n[Restrictions]\nSessionRestrictions=0\nMaxSessions=100000\n"
                                           "[DB]\nDatabaseType=6\nDatabaseName="
                                        << fs::absolute(org).string() << "\n[Config]\nLanguage="
                                        << (home_ / "Languages" / "English.ini").string()
                                        << "\n[Mail]\nCheckMessages=0\n";
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      const std::string p = program.string(), h = home_.string();
      ::execl(p.c_str(), p.c_str(), "--home", h.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // It says " on port N" once it listens.
    std::string said;
    char buf[512];
    for (ssize_t n; said.find(" on port ") == std::string::npos && (n = ::read(out[0], buf, sizeof buf)) > 0;)
      said.append(buf, static_cast<std::size_t>(n));
    stdout_ = out[0];
    if (said.find(" on port ") == std::string::npos) throw std::runtime_error("kr_service did not start: " + said);
  }
  ~Service() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(stdout_);
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  int Port() const { return port_; }
  double RssMiB() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
  }
  // User and system CPU time of the whole process so far, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
      if (i == 14 || i == 15) ticks += std::atof(f.c_str());
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  int Threads() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
  }

 private:
  fs::path home_;
  int port_ = 0, stdout_ = -1;
  pid_t pid_ = -1;
};

std::string Find(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

struct Answer {
  std::string body;       // decoded
  std::size_t wire = 0;   // body bytes as sent
  bool gzip = false;
  double ms = 0;
};

// One browser: a kept-alive connection, its session cookie and event token, the page as the server drew it.
class Browser {
 public:
  Browser(int port, bool gzip) : http_("127.0.0.1", static_cast<Poco::UInt16>(port)), gzip_(gzip) {
    http_.setKeepAlive(true);
    http_.setTimeout(Poco::Timespan(300, 0));
  }

  Answer Send(const std::string& method, const std::string& path, const std::string& body = {}) {
    const auto start = Clock::now();
    Poco::Net::HTTPRequest req = bench_web::PortalRequest(method, path, cookie_, token_, body.size());
    if (gzip_) req.set("Accept-Encoding", "gzip, deflate, br");
    http_.sendRequest(req) << body;
    Poco::Net::HTTPResponse resp;
    Answer a;
    Poco::StreamCopier::copyToString(http_.receiveResponse(resp), a.body);
    a.ms = MsSince(start);
    a.wire = a.body.size();
    if (resp.get("Content-Encoding", "") == "gzip") {
      a.gzip = true;
      std::istringstream packed(a.body);
      Poco::InflatingInputStream unpack(packed, Poco::InflatingStreamBuf::STREAM_GZIP);
      std::string plain;
      Poco::StreamCopier::copyToString(unpack, plain);
      a.body = std::move(plain);
    }
    if (resp.getStatus() != 200)
      throw std::runtime_error(method + " " + path + ": HTTP " + std::to_string(resp.getStatus()));
    bench_web::TakeSessionCookie(resp, cookie_);
    return a;
  }

  std::string IdOf(const std::string& name) const {
    const std::string id = Find(page_, "id=\"([^\"]+)\" data-name=\"" + name + "\"");
    if (id.empty()) throw std::runtime_error("no control " + name + " on the page");
    return id;
  }

  Answer Event(const std::string& name, const std::string& type, const std::string& args = "{}",
               const std::string& values = "{}") {
    const std::string id = IdOf(name);
    Answer a = Send("POST", "/ajax",
                    "{\"seq\":" + std::to_string(++seq_) + ",\"form\":\"" + id.substr(0, id.find('c')) +
                        "\",\"control\":\"" + id + "\",\"event\":\"" + type + "\",\"args\":" + args +
                        ",\"values\":" + values + "}");
    if (a.body.size() < 1000000) {  // a page switch: keep the new page and token
      auto obj = Poco::JSON::Parser().parse(a.body).extract<Poco::JSON::Object::Ptr>();
      if (obj->has("main")) page_ = obj->getValue<std::string>("main");
      if (obj->has("token")) token_ = obj->getValue<std::string>("token");
    }
    return a;
  }

  // The login page, the user chosen, the password typed, signed in, the personal tab loaded.
  Answer SignIn(const std::string& user) {
    Answer doc = Send("GET", "/");
    page_ = doc.body;
    token_ = Find(page_, "\"token\":\"([0-9a-f]+)\"");
    const std::string option = Find(page_, "<option value=\"(\\d+)\"[^>]*>" + user + "</option>");
    if (option.empty()) throw std::runtime_error("the login page does not list " + user);
    Event("Box_Users", "change", "{}", "{\"" + IdOf("Box_Users") + "\":\"" + option + "\"}");
    Event("Button_Login", "click", "{}", "{\"" + IdOf("Password") + "\":\"demo\"}");
    if (page_.find("data-name=\"LoadPersonalTimer\"") == std::string::npos)
      throw std::runtime_error(user + " did not reach the main page");
    Event("LoadPersonalTimer", "timer");
    return doc;
  }

  // The functions tab's re-read (its view cache deleted) and the load timer's tick: the load answer.
  Answer ReloadFunctions() {
    Event("Button_ReReadMyFunctions", "click");
    return Event("LoadFunctionsTimer", "timer");
  }

  // The tab switched to and its load timer's tick: the load answer.
  Answer OpenTab(int index, const std::string& timer) {
    Event("PageControl", "tab", "{\"index\":\"" + std::to_string(index) + "\"}");
    return Event(timer, "timer");
  }

  void Close() { Event("Button_Close", "click"); }

 private:
  Poco::Net::HTTPClientSession http_;
  bool gzip_;
  std::string cookie_, token_, page_;
  long long seq_ = 0;
};

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The opening of the first node whose children the load answer did not carry, as the browser asks for it.
void OpenFirstLazy(Browser& b, const Answer& load, const std::string& tree, const char* what, bool gzip) {
  const std::string node = Find(load.body, R"(kr-lazy\\" data-i=\\"(\d+))");
  const std::string version = Find(load.body, R"(data-v=\\"(\d+))");
  if (node.empty() || version.empty()) throw std::runtime_error(std::string("no collapsed node in the ") + what);
  const Answer open = b.Event(tree, "expand", "{\"node\":\"" + node + "\",\"v\":\"" + version + "\"}");
  std::printf("%-10s %-8s %-9s %-10s open node %s: %10zu bytes on the wire (%s, %zu decoded, %zu rows), %7.1f ms\n",
              what, "", gzip ? "gzip" : "identity", "", node.c_str(), open.wire, open.gzip ? "gzip" : "identity",
              open.body.size(), Occurrences(open.body, "kr-node"), open.ms);
}

void WireBytes(int port, const char* what, const std::string& user, int tab, const std::string& timer,
               const std::string& tree) {
  // The first load builds the tree and writes its view cache; the next two show it from the cache.
  int n = 0;
  for (bool gzip : {false, false, true}) {
    Browser b(port, gzip);
    const Answer doc = b.SignIn(user);
    const Answer load = b.OpenTab(tab, timer);
    std::printf("%-10s %-8s %-9s %-10s load answer %10zu bytes on the wire (%s, %zu decoded), %7.0f ms; "
                "login page %zu\n",
                what, user.c_str(), gzip ? "gzip" : "identity", n++ == 0 ? "built" : "from cache", load.wire,
                load.gzip ? "gzip" : "identity", load.body.size(), load.ms, doc.wire);
    if (n > 1) OpenFirstLazy(b, load, tree, what, gzip);
    b.Close();
  }
}

// `count` reloads of the functions tab one by one in one session, then at once in `count` sessions: each reload's
// time and the server's CPU time of each series (measured once the view cache writes after them are done).
void Reloads(const Service& service, const std::string& user, int count, bool gzip) {
  auto settled = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the view cache writes after the answers
    return service.CpuSeconds();
  };
  std::vector<double> single;
  double singleCpu = 0;
  const double rssBefore = service.RssMiB();
  {
    Browser b(service.Port(), gzip);
    b.SignIn(user);
    b.OpenTab(2, "LoadFunctionsTimer");
    const double cpu = settled();
    for (int i = 0; i < count; ++i) single.push_back(b.ReloadFunctions().ms);
    singleCpu = settled() - cpu;
    b.Close();
  }
  std::vector<std::unique_ptr<Browser>> browsers;
  for (int i = 0; i < count; ++i) {
    browsers.push_back(std::make_unique<Browser>(service.Port(), gzip));
    browsers.back()->SignIn(user);
    browsers.back()->OpenTab(2, "LoadFunctionsTimer");
  }
  std::vector<double> together(static_cast<std::size_t>(count));
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  const double cpu = settled();
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      together[static_cast<std::size_t>(i)] = browsers[static_cast<std::size_t>(i)]->ReloadFunctions().ms;
    });
  go = true;
  for (auto& t : threads) t.join();
  const double togetherCpu = settled() - cpu;
  const double rssOpen = service.RssMiB();
  for (auto& b : browsers) b->Close();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double rssAfter = service.RssMiB();
  std::printf("functions tab reloads of %s, one by one: p50 %.0f ms, longest %.0f ms, server CPU %.2f s (%.0f ms "
              "each)\n",
              user.c_str(), Quantile(single, 0.5), Quantile(single, 1.0), singleCpu, 1000 * singleCpu / count);
  std::printf("functions tab reloads of %s, %d at once: p50 %.0f ms, longest %.0f ms, server CPU %.2f s (%.2f x the "
              "one-by-one series)\n",
              user.c_str(), count, Quantile(together, 0.5), Quantile(together, 1.0), togetherCpu,
              togetherCpu / singleCpu);
  std::printf("kr_service RSS: %.0f MiB before the reloads, %.0f MiB with %d sessions on the tab, %.0f MiB 3 s after "
              "they ended\n",
              rssBefore, rssOpen, count, rssAfter);
}

// New sessions for `seconds`: clients on `connections` connections each open the login page without a cookie,
// again and again.
void NewSessions(const Service& service, double seconds, int connections) {
  std::atomic<long> sessions{0}, failed{0};
  std::vector<std::vector<double>> times(static_cast<std::size_t>(std::max(1, connections)));
  const double cpu = service.CpuSeconds();
  const auto start = Clock::now();
  std::vector<std::thread> clients;
  for (std::size_t c = 0; c < times.size(); ++c)
    clients.emplace_back([&, c] {
      Poco::Net::HTTPClientSession http("127.0.0.1", static_cast<Poco::UInt16>(service.Port()));
      http.setKeepAlive(true);
      while (MsSince(start) < seconds * 1000) {
        const auto t = Clock::now();
        try {
          Poco::Net::HTTPRequest req("GET", "/", Poco::Net::HTTPMessage::HTTP_1_1);
          http.sendRequest(req);
          Poco::Net::HTTPResponse resp;
          std::string body;
          Poco::StreamCopier::copyToString(http.receiveResponse(resp), body);
          if (resp.getStatus() != 200 || resp.get("Set-Cookie", "").empty()) ++failed;
          else ++sessions;
        } catch (const std::exception&) {
          ++failed;
          http.reset();
        }
        times[c].push_back(MsSince(t));
      }
    });
  for (auto& t : clients) t.join();
  const double elapsed = MsSince(start) / 1000, used = service.CpuSeconds() - cpu;
  std::vector<double> all;
  for (const auto& v : times) all.insert(all.end(), v.begin(), v.end());
  std::printf("new sessions (the login page without a cookie) on %zu connections for %.1f s: %ld sessions, %.0f a "
              "second, p50 %.1f ms, p99 %.1f ms, %ld failed; server CPU %.2f s (%.1f cores)\n",
              times.size(), elapsed, sessions.load(), static_cast<double>(sessions) / elapsed, Quantile(all, 0.5),
              Quantile(all, 0.99), failed.load(), used, used / elapsed);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const fs::path program = BenchArg(argc, argv, "--service", "build/portal/kr_service");
    const std::string org = BenchArg(argc, argv, "--org", "");
    if (org.empty()) throw std::runtime_error("--org FILE.sqlite");
    const int count = std::atoi(BenchArg(argc, argv, "--sessions", "20").c_str());
    const std::string functionsUser = BenchArg(argc, argv, "--functions-user", "user189");
    const std::string documentsUser = BenchArg(argc, argv, "--documents-user", "user1");
    const std::string probeUser = BenchArg(argc, argv, "--probe-user", "user2");
    const bool gzip = !Flag(argc, argv, "--no-gzip");
    Service service(program, org);
    std::printf("kr_service %s, port %d, RSS at start %.0f MiB\n", program.c_str(), service.Port(), service.RssMiB());

    const int reloads = std::atoi(BenchArg(argc, argv, "--reloads", "20").c_str());
    const double newSessionsFor = std::atof(BenchArg(argc, argv, "--new-sessions-for", "3").c_str());
    const int newSessionConnections = std::atoi(BenchArg(argc, argv, "--new-session-connections", "16").c_str());
    if (Flag(argc, argv, "--only-reloads")) {
      Reloads(service, functionsUser, reloads, gzip);
      return 0;
    }
    if (Flag(argc, argv, "--only-new-sessions")) {
      NewSessions(service, newSessionsFor, newSessionConnections);
      return 0;
    }
    WireBytes(service.Port(), "functions", functionsUser, 2, "LoadFunctionsTimer", "MyFunctionsTree");
    WireBytes(service.Port(), "documents", documentsUser, 3, "LoadDocumentsTimer", "MyDocumentsTree");

    // Another session's small events (a switch between two loaded tabs) beside the loads.
    Browser probe(service.Port(), gzip);
    probe.SignIn(probeUser);
    probe.OpenTab(1, "LoadAssignmentsTimer");
    const Answer small = probe.Event("PageControl", "tab", "{\"index\":\"0\"}");
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the sweeper's pass after the sessions above ended
    const double before = service.RssMiB();
    const int threadsBefore = service.Threads();

    std::vector<std::unique_ptr<Browser>> browsers;
    for (int i = 0; i < count; ++i) browsers.push_back(std::make_unique<Browser>(service.Port(), gzip));
    std::vector<double> loads(static_cast<std::size_t>(count));
    std::atomic<int> ready{0}, done{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
      threads.emplace_back([&, i] {
        try {
          browsers[static_cast<std::size_t>(i)]->SignIn(functionsUser);
          ++ready;
          while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          loads[static_cast<std::size_t>(i)] = browsers[static_cast<std::size_t>(i)]->OpenTab(2, "LoadFunctionsTimer").ms;
        } catch (const std::exception& e) {
          std::cerr << "session " << i << ": " << e.what() << "\n";
        }
        ++done;
      });
    while (ready + 0 < count && done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = Clock::now();
    go = true;
    std::vector<double> smallMs;
    for (int i = 0; done < count; ++i) {
      smallMs.push_back(probe.Event("PageControl", "tab", "{\"index\":\"" + std::to_string(i % 2) + "\"}").ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double allLoaded = MsSince(start);
    for (auto& t : threads) t.join();
    const double open = service.RssMiB();
    const int threadsOpen = service.Threads();
    for (auto& b : browsers) b->Close();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double after = service.RssMiB();

    std::printf("%d concurrent functions tab loads of %s (%s): all done in %.0f ms; each p50 %.0f ms, longest %.0f ms\n",
                count, functionsUser.c_str(), gzip ? "gzip" : "identity", allLoaded, Quantile(loads, 0.5),
                Quantile(loads, 1.0));
    std::printf("another session's small event (%zu bytes on the wire) beside them: %zu answers, p50 %.1f ms, "
                "p95 %.1f ms, longest %.1f ms\n",
                small.wire, smallMs.size(), Quantile(smallMs, 0.5), Quantile(smallMs, 0.95), Quantile(smallMs, 1.0));
    std::printf("kr_service RSS: %.0f MiB before, %.0f MiB with %d functions tabs open, %.0f MiB 3 s after they "
                "ended; threads %d before, %d with them open\n",
                before, open, count, after, threadsBefore, threadsOpen);
    probe.Close();

    // A burst of more clients than serving threads: each opens the login page at once.
    const int burst = std::atoi(BenchArg(argc, argv, "--burst", "200").c_str());
    std::atomic<int> failed{0}, peak{0};
    std::atomic<bool> bursting{true};
    std::thread watch([&] {
      while (bursting) {
        peak = std::max(peak.load(), service.Threads());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    std::vector<std::thread> clients;
    for (int i = 0; i < burst; ++i)
      clients.emplace_back([&] {
        try {
          Browser(service.Port(), gzip).Send("GET", "/");
        } catch (const std::exception&) {
          ++failed;
        }
      });
    for (auto& t : clients) t.join();
    bursting = false;
    watch.join();
    std::printf("a burst of %d clients opening the login page at once: %d failed, kr_service threads at most %d\n",
                burst, failed.load(), peak.load());
    Reloads(service, functionsUser, reloads, gzip);
    NewSessions(service, newSessionsFor, newSessionConnections);
  } catch (const std::exception& e) {
    std::cerr << "web_tabs_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
