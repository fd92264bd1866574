// The serving threads over real HTTP: a pool of ServingThreads that a burst waits in line for, idle threads
// that end, and requests that wait (for their client, for their session) leaving their place to others.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "platform/web/StdCtrls.h"
#include "tests/platform/web/HttpFixture.h"

using namespace web;
using webtest::Browser;
using webtest::Reply;
using namespace std::chrono_literals;

namespace {

// Handlers wait here until the test opens it.
class Gate {
 public:
  void Pass() {
    std::unique_lock l(lock_);
    most_ = std::max(most_, ++waiting_);
    changed_.notify_all();
    changed_.wait(l, [&] { return open_; });
    --waiting_;
  }
  void Open() {
    std::lock_guard g(lock_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until `n` handlers wait here (a test that never gets there fails at its ctest time-out).
  void AwaitWaiting(int n) {
    std::unique_lock l(lock_);
    changed_.wait(l, [&] { return waiting_ >= n; });
  }
  int Most() {
    std::lock_guard g(lock_);
    return most_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int waiting_ = 0, most_ = 0;
  bool open_ = false;
};

int ServingThreads() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name == "kr-serve") ++n;
  }
  return n;
}

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "cannot connect";
  return fd;
}

void SendAll(int fd, const std::string& bytes) { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

bool HasBytes(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

std::string ReadAnswer(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; out.find("\r\n\r\n") == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  return out;
}

Browser At(int port) { return Browser{port, {}, {}, {}}; }

ServerOptions Pool(int threads, int idleMs = 60000) {
  ServerOptions o;
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  o.ServingThreads = threads;
  o.ServingThreadIdleMs = idleMs;
  return o;
}

// A main page without a login whose button holds its request at the gate.
Gate* g_gate = nullptr;
class THoldForm : public TUniForm {
 public:
  static constexpr const char* FormName = "HoldForm";
  THoldForm() { Button_Hold.OnClick = [] { g_gate->Pass(); }; }
  TUniButton Button_Hold{this, "Button_Hold"};
};

}  // namespace

TEST(ServingThreads, ABurstBeyondThePoolWaitsInLineAndIdleThreadsEnd) {
  Gate gate;
  HttpServer server(Pool(4, 50), [&](auto&, Poco::Net::HTTPServerResponse& resp) {
    gate.Pass();
    resp.setContentLength(2);
    resp.send() << "ok";
  });
  server.Start();
  std::vector<std::future<int>> answers;
  for (int i = 0; i < 16; ++i)
    answers.push_back(std::async(std::launch::async, [&] { return At(server.Port()).Send("GET", "/").status; }));
  gate.AwaitWaiting(4);
  EXPECT_EQ(ServingThreads(), 4);
  gate.Open();
  for (auto& a : answers) EXPECT_EQ(a.get(), 200);
  EXPECT_EQ(gate.Most(), 4);
  EXPECT_LE(ServingThreads(), 4);
  // Idle for 50 ms, all but two end.
  while (ServingThreads() > 2) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(At(server.Port()).Send("GET", "/").status, 200);
  EXPECT_LE(ServingThreads(), 2);
}

TEST(ServingThreads, ARequestWaitingForItsClientLeavesItsPlace) {
  HttpServer server(Pool(1), [](Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
    std::string body;
    Poco::StreamCopier::copyToString(req.stream(), body);
    resp.setContentLength(static_cast<std::streamsize>(body.size()));
    resp.send() << body;
  });
  server.Start();
  const int slow = Connect(server.Port());
  SendAll(slow, "POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc");
  // Once the slow request's head is in, the only serving thread waits for the rest of its body.
  while (ServingThreads() < 1) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(At(server.Port()).Send("POST", "/", "quick").body, "quick");
  EXPECT_FALSE(HasBytes(slow));
  SendAll(slow, "defghij");
  const std::string answer = ReadAnswer(slow);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  ::close(slow);
}

TEST(ServingThreads, ARequestBehindItsSessionsRunningOneLeavesItsPlace) {
  Gate gate;
  g_gate = &gate;
  AppClasses classes;
  classes.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<THoldForm>(); };
  ServerOptions o = Pool(2);
  o.SessionRestrictions = 0;  // every browser here comes from 127.0.0.1
  webtest::Server s(o, classes);
  Browser held = s.NewBrowser();
  held.Open();
  auto holding = std::async(std::launch::async, [&] { return Browser(held).Click("Button_Hold").status; });
  gate.AwaitWaiting(1);
  // Two more requests of that session wait for its lock; each leaves its place.
  std::vector<std::future<int>> behind;
  for (int i = 0; i < 2; ++i)
    behind.push_back(std::async(std::launch::async, [&] { return Browser(held).Send("GET", "/").status; }));
  std::this_thread::sleep_for(100ms);  // lets them reach the lock first (without it the test proves less)
  auto other = std::async(std::launch::async, [&] { return s.NewBrowser().Open().status; });
  // Answered while the held request still holds its place (the wait only keeps a failure from hanging).
  const bool answered = other.wait_for(30s) == std::future_status::ready;
  gate.Open();
  EXPECT_TRUE(answered);
  EXPECT_EQ(other.get(), 200);
  EXPECT_EQ(holding.get(), 200);
  for (auto& b : behind) EXPECT_EQ(b.get(), 200);
  g_gate = nullptr;
}
