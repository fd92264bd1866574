// The web layer under load on loopback: clients that open a session, sign in, post events and close it, over
// and over, first alone, then beside connections that send their request heads a byte at a time. Prints the
// errors, the median and 99th percentile of the answers' times and the process's memory for each run.
//
//   web_load_bench [--clients 300] [--seconds 60] [--slow 400]
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/web/PortalRequest.h"
#include "platform/web/Application.h"
#include "platform/web/HttpServer.h"
#include "platform/web/StdCtrls.h"

using namespace web;
using Clock = std::chrono::steady_clock;

namespace {

// A minimal sign-in form: the client types "secret" into Password, so clicking Button_Login sets
// the modal result to mrOk; any other text sets nothing.
class TLoadLogin : public TUniForm {
 public:
  static constexpr const char* FormName = "LoadLogin";
  TLoadLogin() {
    Button_Login.OnClick = [this] {
      if (Password.Text() == "secret") SetModalResult(mrOk);
    };
  }
  TUniEdit Password{this, "Password"};
  TUniButton Button_Login{this, "Button_Login"};
};

// Each Save click raises the counter and rewrites Text_Count, so every Save answer carries a
// change, which the client checks by looking for "updates" in it; Close sets mrCancel at the end
// of each round.
class TLoadMain : public TUniForm {
 public:
  static constexpr const char* FormName = "LoadMain";
  TLoadMain() {
    Button_Save.OnClick = [this] { Text_Count.SetCaption(std::to_string(++clicks_)); };
    Button_Close.OnClick = [this] { SetModalResult(mrCancel); };
  }
  TUniButton Button_Save{this, "Button_Save"};
  TUniButton Button_Close{this, "Button_Close"};
  TUniLabel Text_Count{this, "Text_Count"};

 private:
  int clicks_ = 0;
};

// The second field of statm is the resident page count; for example, 25600 pages of 4096 bytes
// give 100 MiB, with the division truncating.
long ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Returns the first capture group of the first match, or an empty string when nothing matches; the
// pattern is compiled again on each call.
std::string Find(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

// Shared by every client thread; each Client adds its own figures once, under the lock, after its
// loop ends.
struct Totals {
  std::mutex lock;
  std::vector<double> ms;
  long errors = 0, signIns = 0;
};

// One browser on one kept-alive connection.
class Client {
 public:
  explicit Client(int port) : http_("127.0.0.1", static_cast<Poco::UInt16>(port)) { http_.setKeepAlive(true); }

  // Each round clears the cookie so the GET opens a new session, scrapes the token and the IDs of
  // Password and Button_Login from the page, and posts the sign-in click. It then takes the new
  // token and the Save and Close IDs from the answer, makes up to 20 Save clicks and closes. A
  // round with no new token or no Save ID counts one error and starts again.
  void Run(Clock::time_point until, Totals& totals) {
    std::vector<double> ms;
    long errors = 0, signIns = 0;
    while (Clock::now() < until) {
      try {
        cookie_.clear();
        const std::string doc = Timed("GET", "/", "", ms);
        token_ = Find(doc, "\"token\":\"([0-9a-f]+)\"");
        const std::string password = Find(doc, "id=\"([^\"]+)\" data-name=\"Password\"");
        const std::string login = Find(doc, "id=\"([^\"]+)\" data-name=\"Button_Login\"");
        const std::string signedIn = Event(login, "{\"" + password + "\":\"secret\"}", ms);
        const std::string newToken = Find(signedIn, "\"token\":\"([0-9a-f]+)\"");
        // In this answer the markup sits inside a JSON string, so its quotes arrive as \" and the
        // pattern matches the backslash too; the capture stops at the next backslash.
        const std::string save = Find(signedIn, "id=\\\\\"([^\\\\]+)\\\\\" data-name=\\\\\"Button_Save\\\\\"");
        const std::string close = Find(signedIn, "id=\\\\\"([^\\\\]+)\\\\\" data-name=\\\\\"Button_Close\\\\\"");
        if (newToken.empty() || save.empty()) {
          ++errors;
          continue;
        }
        token_ = newToken;
        ++signIns;
        for (int i = 0; i < 20 && Clock::now() < until; ++i)
          if (Event(save, "{}", ms).find("updates") == std::string::npos) ++errors;
        Event(close, "{}", ms);
      } catch (const std::exception&) {
        ++errors;
        // Drops the connection so the next request reconnects; the exception itself is counted as
        // an error.
        http_.reset();
      }
    }
    std::lock_guard g(totals.lock);
    totals.ms.insert(totals.ms.end(), ms.begin(), ms.end());
    // errors_ holds the non-200 answers counted in Timed, added beside the errors counted per
    // round.
    totals.errors += errors + errors_;
    totals.signIns += signIns;
  }

 private:
  std::string Event(const std::string& control, const std::string& values, std::vector<double>& ms) {
    // The form's ID is taken as the control ID up to its first 'c'; an ID with no 'c' is used
    // whole.
    const std::string form = control.substr(0, control.find('c'));
    return Timed("POST", "/ajax",
                 "{\"seq\":" + std::to_string(++seq_) + ",\"form\":\"" + form + "\",\"control\":\"" + control +
                     "\",\"event\":\"click\",\"args\":{},\"values\":" + values + "}",
                 ms);
  }

  // The time runs from building the request to reading the whole body, and it is recorded even for
  // non-200 answers; any session cookie in the answer is kept for the next request.
  std::string Timed(const std::string& method, const std::string& path, const std::string& body,
                    std::vector<double>& ms) {
    const auto start = Clock::now();
    Poco::Net::HTTPRequest req = bench_web::PortalRequest(method, path, cookie_, token_, body.size());
    http_.sendRequest(req) << body;
    Poco::Net::HTTPResponse resp;
    std::string answer;
    Poco::StreamCopier::copyToString(http_.receiveResponse(resp), answer);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (resp.getStatus() != 200) ++errors_;
    bench_web::TakeSessionCookie(resp, cookie_);
    return answer;
  }

  Poco::Net::HTTPClientSession http_;
  std::string cookie_, token_;
  long long seq_ = 0;
  long errors_ = 0;
};

// Connections that send a request head a byte every 200 ms, opened again as the server cuts them.
class SlowConnections {
 public:
  // Every socket is opened before the thread starts, so the thread is the only one that touches
  // fds_ until the destructor joins it.
  SlowConnections(int port, int count) : port_(port) {
    for (int i = 0; i < count; ++i) fds_.push_back(Open());
    thread_ = std::thread([this] { Run(); });
  }
  ~SlowConnections() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_) ::close(fd);
  }
  long Cut() const { return cut_; }

 private:
  int Open() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }
  // Every 200 ms each socket is polled with no wait for a hang-up or error from the server; a cut
  // socket is closed, opened again and counted. Then one more byte is sent without blocking and
  // without SIGPIPE, so each request head grows by a byte per round and never ends.
  void Run() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (int& fd : fds_) {
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
          ::close(fd);
          fd = Open();
          ++cut_;
        }
        (void)::send(fd, "G", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
    }
  }
  int port_;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  // Atomic because Cut() reads it from the main thread while Run() raises it.
  std::atomic<long> cut_{0};
  std::thread thread_;
};

// Memory is read before the slow connections open and again after the clients finish. The cut
// count is taken before reset() stops the thread and closes the sockets.
void RunLoad(const char* name, int port, int clients, int seconds, int slow) {
  const long before = ResidentMiB();
  std::unique_ptr<SlowConnections> slowOnes;
  if (slow > 0) slowOnes = std::make_unique<SlowConnections>(port, slow);
  Totals totals;
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&] {
      Client c(port);
      c.Run(until, totals);
    });
  for (auto& t : threads) t.join();
  const long after = ResidentMiB();
  const long cut = slowOnes ? slowOnes->Cut() : 0;
  slowOnes.reset();
  std::sort(totals.ms.begin(), totals.ms.end());
  // The index is truncated; for example, 1000 samples at q 0.99 give 0.99 × 999 = 989.01, so index
  // 989.
  auto at = [&](double q) {
    return totals.ms.empty() ? 0.0 : totals.ms[static_cast<std::size_t>(q * static_cast<double>(totals.ms.size() - 1))];
  };
  std::printf("%-28s requests %8zu  sign-ins %6ld  errors %4ld  p50 %7.2f ms  p99 %8.2f ms  max %8.1f ms  "
              "memory %4ld -> %4ld MiB  slow cut %ld\n",
              name, totals.ms.size(), totals.signIns, totals.errors, at(0.5), at(0.99),
              totals.ms.empty() ? 0.0 : totals.ms.back(), before, after, cut);
  std::fflush(stdout);
}

// The value is clamped to the range 0 to `most`, so a non-numeric value gives 0; an absent option
// gives `fallback`.
int Arg(int argc, char** argv, const char* name, int fallback, int most) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::clamp(std::atoi(argv[i + 1]), 0, most);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = Arg(argc, argv, "--clients", 300, 1000);
  const int seconds = Arg(argc, argv, "--seconds", 60, 300);
  const int slow = Arg(argc, argv, "--slow", 400, 2000);
  ServerOptions o;
  // Port 0 leaves the choice to the system; the runs use server.Port() instead.
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  // Leaves room for every client and every slow connection at once, with 100 more to spare.
  o.MaxConnections = clients + slow + 100;
  o.MaxSessions = clients * 2;
  o.SessionRestrictions = 0;  // every client comes from 127.0.0.1
  // One temp folder per process ID, removed after the server stops.
  o.TempPath = std::filesystem::temp_directory_path() / ("kr-load-bench-" + std::to_string(::getpid()));
  AppClasses classes;
  classes.LoginForm = [](Session& s) -> TUniForm& { return s.FormOf<TLoadLogin>(); };
  classes.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<TLoadMain>(); };
  auto app = std::make_shared<Application>(o, classes);
  // The sweeper starts before the server and stops only after the server has stopped.
  app->StartSweeper();
  HttpServer server(o, [app](auto& req, auto& resp) { app->Handle(req, resp); });
  server.Start();
  std::printf("%d clients, %d s per run, MaxConnections %d\n", clients, seconds, o.MaxConnections);
  RunLoad("clients alone", server.Port(), clients, seconds, 0);
  RunLoad("beside slow connections", server.Port(), clients, seconds, slow);
  server.Stop();
  app->StopSweeper();
  std::filesystem::remove_all(o.TempPath);
  return 0;
}
