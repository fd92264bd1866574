// One client that floods its session with events or leaves its answers unread, over real HTTP, beside another
// user who must not notice: what the server holds for it stays bounded.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <random>
#include <regex>
#include <thread>

#include "platform/web/StdCtrls.h"
#include "tests/platform/web/HttpFixture.h"
#include "tests/platform/web/demo/DemoPages.h"
#include "tests/support/ResidentMemory.h"

using namespace web;
using webtest::Browser;
using webtest::Reply;

namespace {

using Clock = std::chrono::steady_clock;

// kr_service keeps the allocator to two arenas; so does this process, so that what it holds is what the server
// would hold (with an arena per thread, each serving thread keeps the last large page it rendered).
const int kArenas = mallopt(M_ARENA_MAX, 2);

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

using testsupport::PeakGrowthKiB;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build runs several times slower and keeps freed blocks resident: there only the behaviour counts.
constexpr bool kMeasured = false;
#else
constexpr bool kMeasured = true;
#endif

// A connection of its own, written and read by hand.
struct RawConnection {
  int fd = -1;
  explicit RawConnection(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect failed");
  }
  ~RawConnection() {
    if (fd >= 0) ::close(fd);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False once the server stopped taking bytes (it answered and closed).
  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Whether the first bytes of an answer arrived within `seconds` (nothing is read).
  bool AnswerStarted(double seconds) const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(seconds * 1000)) > 0;
  }
  // Everything until the server closes (or 10 s pass).
  std::string ReadAll() const {
    std::string out;
    char buf[65536];
    pollfd p{fd, POLLIN, 0};
    const auto start = Clock::now();
    while (SecondsSince(start) < 10 && ::poll(&p, 1, 10000) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // The status of the answer (the head only); 0 when none came.
  int Status() const {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && AnswerStarted(10) && ::recv(fd, &c, 1, 0) == 1) head += c;
    return head.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(head.substr(9, 3)) : 0;
  }
};

std::string EventHead(const Browser& b, const std::string& framing) {
  return "POST /ajax HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nCookie: _kr_session=" +
         b.cookies.at("_kr_session") + "\r\nX-KR-Token: " + b.token + "\r\n" + framing + "\r\n";
}

// An event of the login page that carries `text` as the user name typed.
std::string EventBody(const Browser& b, const std::string& text) {
  const std::string id = b.IdOf("Edit_User");
  return "{\"seq\":0,\"form\":\"" + id.substr(0, id.find('c')) + "\",\"control\":\"" + id +
         "\",\"event\":\"change\",\"args\":{},\"values\":{\"" + id + "\":\"" + text + "\"}}";
}

std::string Chunked(const std::string& body) {
  std::string out;
  constexpr std::size_t kChunk = 65536;
  for (std::size_t at = 0; at < body.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, body.size() - at);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", n);
    out += size + body.substr(at, n) + "\r\n";
  }
  return out + "0\r\n\r\n";
}

double Percentile95(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

// Another user beside the flood: signs in, then clicks until told to stop.
struct OtherUser {
  double signIn = 0;
  std::vector<double> events;
  void Run(webtest::Server& s, const std::atomic<bool>& stop) {
    auto start = Clock::now();
    Browser b = s.NewBrowser();
    b.Open();
    b.Event("Button_Login", "click", "{}", "{\"" + b.IdOf("Password") + "\":\"secret\"}");
    signIn = SecondsSince(start);
    EXPECT_NE(b.document.find("TDemoMainForm"), std::string::npos);
    while (!stop) {
      start = Clock::now();
      EXPECT_EQ(b.Click("Button_Question").status, 200);
      events.push_back(SecondsSince(start));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

}  // namespace

TEST(SessionFlood, ParallelLargeEventsOfOneSessionCostLittleAndOthersStayFast) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Shape { const char* what; bool chunked; };
  for (const Shape shape : {Shape{"8 MB events with their length", false}, Shape{"8 MB events chunked", true}}) {
    SCOPED_TRACE(shape.what);
    ServerOptions o;
    o.SessionRestrictions = 0;
    webtest::Server s(o, DemoClasses());
    Browser attacker = s.NewBrowser();
    attacker.Open();  // an anonymous session: its cookie and token
    const std::string body = EventBody(attacker, std::string(8'000'000, 'a'));
    const std::string request = shape.chunked ? EventHead(attacker, "Transfer-Encoding: chunked\r\n") + Chunked(body)
                                              : EventHead(attacker, "Content-Length: " + std::to_string(body.size()) +
                                                                        "\r\n") + body;
    std::mutex statusLock;
    std::map<int, int> statuses;
    OtherUser other;
    const long growth = PeakGrowthKiB([&] {
      std::atomic<bool> stop{false};
      std::thread user([&] { other.Run(s, stop); });
      std::vector<std::thread> flood;
      const auto start = Clock::now();
      for (int i = 0; i < 40; ++i)
        flood.emplace_back([&] {
          do {
            RawConnection c(s.http->Port());
            c.Write(request);
            const int status = c.Status();
            std::lock_guard g(statusLock);
            ++statuses[status];
          } while (SecondsSince(start) < 3);
        });
      for (auto& t : flood) t.join();
      stop = true;
      user.join();
    });
    if (kMeasured) {
      EXPECT_LT(growth, 256 * 1024) << "KiB";
      EXPECT_LT(other.signIn, 2.0);
      EXPECT_LT(Percentile95(other.events), 0.3);
    }
    // 0: the server closed before the client had sent all (it does not read what it refused).
    for (const auto& [status, count] : statuses)
      EXPECT_TRUE(status == 413 || status == 429 || status == 0) << status << " x" << count;
    // The refusal says why, and the session goes on.
    RawConnection one(s.http->Port());
    one.Write(request);
    const std::string answer = one.ReadAll();
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 300);
    EXPECT_NE(answer.find("too long"), std::string::npos) << answer.substr(0, 300);
    EXPECT_EQ(attacker.Event("Edit_User", "change", "{}", "{\"" + attacker.IdOf("Edit_User") + "\":\"ann\"}").status,
              200);
  }
}

TEST(SessionFlood, ASessionRunsOneRequestAndKeepsAFewWaitingTheRestAreRefusedAtOnce) {
  std::signal(SIGPIPE, SIG_IGN);
  webtest::Server s({}, DemoClasses());
  Browser b = s.NewBrowser();
  b.Open();
  // The first event's body is still on its way: the session's turn is its own until it is read.
  RawConnection first(s.http->Port());
  const std::string firstBody = Chunked(EventBody(b, "ann"));
  first.Write(EventHead(b, "Transfer-Encoding: chunked\r\n") + firstBody.substr(0, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::string body = EventBody(b, "bob");
  const std::string request = EventHead(b, "Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
  std::vector<std::unique_ptr<RawConnection>> others;
  for (int i = 0; i < 20; ++i) {
    others.push_back(std::make_unique<RawConnection>(s.http->Port()));
    others.back()->Write(request);
  }
  // All but the few that may wait are refused at once.
  const auto start = Clock::now();
  std::vector<RawConnection*> waiting;
  for (auto& c : others) {
    if (c->AnswerStarted(std::max(0.0, 1.0 - SecondsSince(start)))) EXPECT_EQ(c->Status(), 429);
    else waiting.push_back(c.get());
  }
  EXPECT_GE(waiting.size(), 1u);
  EXPECT_LE(waiting.size(), 4u);
  // Once the first is in, the waiting ones are served in turn.
  first.Write(firstBody.substr(10));
  EXPECT_EQ(first.Status(), 200);
  for (RawConnection* c : waiting) EXPECT_EQ(c->Status(), 200);
}

namespace {

// A main page without a login whose label grows to about 15 MB at a click: as long as a big organisation's
// page with every node open. `random` letters pack poorly, the rows of a tree well.
std::string BigCaption(bool random) {
  std::string s;
  s.reserve(15'500'000);
  std::mt19937 next(7);
  for (int i = 0; s.size() < 15'000'000; ++i) {
    if (random) {
      for (int k = 0; k < 60; ++k) s += static_cast<char>('a' + next() % 26);
    } else {
      s += "Worker " + std::to_string(i) + " of subdivision " + std::to_string(i / 40) + "; ";
    }
  }
  return s;
}

class TBigPage : public TUniForm {
 public:
  static constexpr const char* FormName = "BigPage";
  static inline std::string Caption;
  TBigPage() {
    Text_Big.SetCaption("small");
    Button_Grow.OnClick = [this] { Text_Big.SetCaption(Caption); };
    Button_Ping.OnClick = [this] { Text_Big.SetCaption(Text_Big.Caption().size() < 100 ? "pong" : Caption); };
  }
  TUniLabel Text_Big{this, "Text_Big"};
  TUniButton Button_Grow{this, "Button_Grow"};
  TUniButton Button_Ping{this, "Button_Ping"};
};

AppClasses BigPageClasses() {
  AppClasses c;
  c.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<TBigPage>(); };
  return c;
}

std::string PageRequest(const Browser& b) {
  return "GET / HTTP/1.1\r\nHost: x\r\nCookie: _kr_session=" + b.cookies.at("_kr_session") + "\r\n\r\n";
}

}  // namespace

TEST(SessionFlood, UnreadAnswersOfABigPageHoldLittleAndOthersStayFast) {
  std::signal(SIGPIPE, SIG_IGN);
  for (const bool random : {false, true}) {
    SCOPED_TRACE(random ? "a page that packs poorly" : "a page that packs well");
    TBigPage::Caption = BigCaption(random);
    ServerOptions o;
    o.SessionRestrictions = 0;
    o.MaxConnections = 200;
    webtest::Server s(o, BigPageClasses());
    Browser big = s.NewBrowser(), other = s.NewBrowser();
    big.Open();
    big.Click("Button_Grow");
    other.Open();
    std::vector<double> events;
    int started = 0;
    const long growth = PeakGrowthKiB([&] {
      std::vector<std::unique_ptr<RawConnection>> unread;
      // One after the other, each answer begun before the next asks: 60 answers of the page wait for a reader.
      for (int i = 0; i < 60; ++i) {
        unread.push_back(std::make_unique<RawConnection>(s.http->Port()));
        unread.back()->Write(PageRequest(big));
        started += unread.back()->AnswerStarted(10) ? 1 : 0;
      }
      for (int i = 0; i < 30; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(other.Click("Button_Ping").status, 200);
        events.push_back(SecondsSince(start));
      }
    });
    EXPECT_EQ(started, 60);
    if (kMeasured) {
      EXPECT_LT(growth, 200 * 1024) << "KiB";
      EXPECT_LT(Percentile95(events), 0.3);
    }
    // The page still comes whole to a client that reads it.
    const Reply page = big.Send("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_GT(page.body.size(), 15'000'000u);
  }
}

TEST(SessionFlood, AnAnswerNotTakenIsCutAtItsDeadline) {
  std::signal(SIGPIPE, SIG_IGN);
  TBigPage::Caption = BigCaption(false);
  ServerOptions o;
  o.RequestSeconds = 1;
  webtest::Server s(o, BigPageClasses());
  Browser big = s.NewBrowser();
  big.Open();
  big.Click("Button_Grow");
  RawConnection unread(s.http->Port());
  unread.Write(PageRequest(big));
  ASSERT_TRUE(unread.AnswerStarted(10));
  std::this_thread::sleep_for(std::chrono::seconds(4));
  const std::string got = unread.ReadAll();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(got, m, std::regex("Content-Length: (\\d+)"))) << got.substr(0, 300);
  EXPECT_LT(got.size() - got.find("\r\n\r\n") - 4, std::stoull(m[1]));  // cut short: the server gave up on it
}
