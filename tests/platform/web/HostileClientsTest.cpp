// The web layer under clients that do not behave: forged upload events, a session id planted before sign-in,
// bodies that carry a request of their own, pictures asked for without a session.
#include <gtest/gtest.h>

#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <functional>
#include <regex>
#include <thread>

#include "tests/platform/web/HttpFixture.h"
#include "tests/platform/web/RawClient.h"
#include "tests/support/ResidentMemory.h"
#include "tests/platform/web/demo/DemoPages.h"

using namespace web;
using webtest::Browser;
using webtest::Reply;
using webtest::Statuses;
namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Returns the first capture group of the first match, or an empty string when nothing matches;
// callers assert on the empty case.
std::string Match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
}

// A test server running the demo pages, with ServerOptions{} unless a test passes its own.
struct DemoServer : webtest::Server {
  explicit DemoServer(ServerOptions o = {}) : webtest::Server(std::move(o), DemoClasses()) {}

  // A browser past the demo's login page, as a user signs in.
  Browser SignedIn() {
    Browser b = NewBrowser();
    b.Open();
    // The login click carries the Password field's value in `values`, keyed by that control's
    // element id.
    b.Event("Button_Login", "click", "{}", "{\"" + b.IdOf("Password") + "\":\"secret\"}");
    return b;
  }
};

// One multipart part named file with the given file name and bytes, closed by the final boundary.
std::string MultipartBody(const std::string& boundary, const std::string& fileName, const std::string& content) {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
}

// Reads a file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Writes `raw` on one connection and reads until the server closes it.
std::string Exchange(int port, const std::string& raw) {
  Poco::Net::StreamSocket s(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(port)));
  s.setReceiveTimeout(Poco::Timespan(10, 0));
  // With SIGPIPE ignored, a write to a connection the server already closed fails with an error
  // instead of ending the test process. This holds for the whole process.
  std::signal(SIGPIPE, SIG_IGN);  // the server may close before all is written
  try {
    s.sendBytes(raw.data(), static_cast<int>(raw.size()));
  } catch (const Poco::Exception&) {
  }
  std::string out;
  char buf[8192];
  try {
    // Reads until receiveBytes returns 0 at close. The 10 s receive timeout bounds a server that
    // keeps the connection open.
    for (int n; (n = s.receiveBytes(buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  } catch (const Poco::Exception&) {
    // reset or time-out: what came so far is the answer
  }
  return out;
}

}  // namespace

TEST(HostileClients, ForgedUploadEventNeitherReadsNorRemovesAFile) {
  DemoServer s;
  const fs::path outside = s.temp.path() / "outside.txt";
  std::ofstream(outside) << "keep me";
  Browser b = s.SignedIn();
  const Reply asked = b.Click("Button_Upload");
  // The upload command in the click answer names the form and the control; the second pattern
  // skips past f to capture c.
  const std::string form = Match(asked.body, "\"t\":\"upload\",\"f\":\"([^\"]+)\"");
  const std::string control = Match(asked.body, "\"t\":\"upload\",\"f\":\"[^\"]+\",\"c\":\"([^\"]+)\"");
  ASSERT_FALSE(control.empty()) << asked.body;

  // An upload event posted by hand, naming a path outside any upload as if the page had stored it
  // there. It must get a normal 200 answer, yet report nothing uploaded and leave the file as it
  // was.
  const Reply forged = b.Post(form, control, "upload",
                              "{\"name\":\"outside.txt\",\"path\":\"" + outside.string() + "\",\"size\":\"7\"}");
  EXPECT_EQ(forged.status, 200);
  EXPECT_FALSE(Contains(forged.body, "Uploaded")) << forged.body;
  EXPECT_EQ(ReadFile(outside), "keep me");

  // The upload the page asked for still takes the file the server's own route stores.
  const std::string boundary = "----B";
  // The real route: the file arrives as multipart on /upload with the same form and control ids,
  // and its 3 bytes are reported, while the outside file still keeps its text.
  const Reply real = b.Send("POST", "/upload?f=" + form + "&c=" + control + "&s=0", MultipartBody(boundary, "a.txt", "abc"),
                            {{"Content-Type", "multipart/form-data; boundary=" + boundary}, {"X-KR-Token", b.token}});
  EXPECT_EQ(real.status, 200);
  EXPECT_TRUE(Contains(real.body, "Uploaded a.txt 3 bytes")) << real.body;
  EXPECT_EQ(ReadFile(outside), "keep me");
}

TEST(HostileClients, SignInGivesANewSessionIdAndToken) {
  DemoServer s;
  Browser b = s.NewBrowser();
  b.Open();
  // The cookie and event token from before sign-in are kept, to show that both stop working once
  // the login event succeeds.
  const std::string plantedId = b.cookies.at("_kr_session"), oldToken = b.token;
  // A copy of the browser keeps the old cookie jar and token.
  Browser attacker = b;  // knows the id and token from before the sign-in
  b.Event("Button_Login", "click", "{}", "{\"" + b.IdOf("Password") + "\":\"secret\"}");
  ASSERT_TRUE(Contains(b.document, "TDemoMainForm"));
  EXPECT_NE(b.cookies.at("_kr_session"), plantedId);
  EXPECT_NE(b.token, oldToken);
  // The old id no longer finds any session.
  EXPECT_EQ(s.app->Sessions().Find(plantedId), nullptr);

  // The new id needs the new token.
  Browser stale = b;
  stale.token = oldToken;
  // The new cookie with the old token is refused with 403.
  EXPECT_EQ(stale.Click("Button_Question").status, 403);
  // The old id opens nothing: no event, no page of the signed-in session.
  attacker.document = b.document;
  EXPECT_EQ(attacker.Click("Button_Question").body, "{\"end\":true}");
  EXPECT_FALSE(Contains(attacker.Open().body, "TDemoMainForm"));
}

TEST(HostileClients, SignInKeepsTheSessionForItsBrowser) {
  DemoServer s;
  Browser b = s.SignedIn();
  const Reply r = b.Click("Button_Question");
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(Contains(r.body, "\"t\":\"msg\""));
  const Reply reload = b.Open();  // a reload shows the signed-in page again
  EXPECT_TRUE(Contains(reload.body, "TDemoMainForm"));
  // A single session after sign-in and reload shows that the new id replaced the old one instead
  // of adding a second session.
  EXPECT_EQ(s.app->Sessions().Count(), 1u);
}

TEST(HostileClients, ABodyLeftUnreadIsNeverTakenForARequest) {
  DemoServer s;
  Browser b = s.SignedIn();
  const std::string cookie = "_kr_session=" + b.cookies.at("_kr_session");
  // The body holds a request of its own; the next request on the connection must be answered as itself.
  const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string next = "GET /assets/kr.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  auto withBody = [&](const std::string& head, const std::string& body) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // Each request carries a complete GET as its body, followed by a real GET for the stylesheet on
  // the same connection. Exactly two statuses must come back, the second 200 with text/css, so the
  // body was consumed as a body whether the first answer was 200, 403 or 404.
  struct Case { const char* what; std::string request; int status; };
  // The chunked case writes the chunk size in hex, then the chunk, then the closing zero-size
  // chunk.
  const Case cases[] = {
      {"event without a session", withBody("POST /ajax HTTP/1.1\r\nHost: x\r\n", smuggled), 200},
      {"event with a wrong token", withBody("POST /ajax HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
                                                "\r\nX-KR-Token: 00\r\n", smuggled), 403},
      {"404 with a body", withBody("POST /nothing HTTP/1.1\r\nHost: x\r\n", smuggled), 404},
      {"GET with a body", withBody("GET /assets/kr.js HTTP/1.1\r\nHost: x\r\n", smuggled), 200},
      {"upload nobody asked for", withBody("POST /upload?f=f1&c=f1c1 HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
                                               "\r\nX-KR-Token: " + b.token + "\r\n", smuggled), 403},
      {"chunked body", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                           [&] { std::ostringstream h; h << std::hex << smuggled.size(); return h.str(); }() +
                           "\r\n" + smuggled + "\r\n0\r\n\r\n", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answers = Exchange(s.http->Port(), c.request + next);
    const auto statuses = Statuses(answers);
    ASSERT_EQ(statuses.size(), 2u) << answers;
    EXPECT_EQ(statuses[0], c.status);
    EXPECT_EQ(statuses[1], 200);
    EXPECT_TRUE(Contains(answers, "Content-Type: text/css")) << answers;
  }
  // An event too large to read: refused, and the connection is closed rather than its body taken for requests.
  const std::string big = withBody("POST /ajax HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\nX-KR-Token: " +
                                       b.token + "\r\n", smuggled + std::string(9 * 1024 * 1024, ' '));
  EXPECT_EQ(Statuses(Exchange(s.http->Port(), big + next)), std::vector<int>{413});
}

TEST(HostileClients, PicturesOnlyForSignedInSessions) {
  ServerOptions o;
  // Picture URLs are taken from the signed-in page. The same URL must give 404 to a browser with
  // no session and to one still at its login page, and the owner's copy must be marked private for
  // caches.
  o.SessionRestrictions = 0;
  DemoServer s(o);
  Browser b = s.SignedIn(), atLogin = s.NewBrowser();
  atLogin.Open();
  const std::string url = Match(b.document, "(/assets/img/[0-9a-f]+)");
  ASSERT_FALSE(url.empty());
  const Reply mine = b.Send("GET", url);
  EXPECT_EQ(mine.status, 200);
  EXPECT_TRUE(Contains(mine.head.get("Cache-Control", ""), "private"));
  EXPECT_EQ(s.NewBrowser().Send("GET", url).status, 404);  // no session
  EXPECT_EQ(atLogin.Send("GET", url).status, 404);          // a session still at its login page
}

using testsupport::PeakGrowthKiB;

TEST(HostileClients, AChunkedUploadOfManyFieldsKeepsMemoryBounded) {
  DemoServer s;
  Browser b = s.SignedIn();
  const Reply asked = b.Click("Button_Upload");
  const std::string form = Match(asked.body, "\"t\":\"upload\",\"f\":\"([^\"]+)\"");
  const std::string control = Match(asked.body, "\"t\":\"upload\",\"f\":\"[^\"]+\",\"c\":\"([^\"]+)\"");
  std::signal(SIGPIPE, SIG_IGN);
  // The growth reported by PeakGrowthKiB while the lambda runs must stay under 64 * 1024 KiB, that
  // is 64 MiB, against up to 1.5 GB sent.
  const long growth = PeakGrowthKiB([&] {
    Poco::Net::HTTPClientSession c("127.0.0.1", static_cast<Poco::UInt16>(s.http->Port()));
    Poco::Net::HTTPRequest req("POST", "/upload?f=" + form + "&c=" + control + "&s=0", Poco::Net::HTTPMessage::HTTP_1_1);
    req.setChunkedTransferEncoding(true);
    req.set("Content-Type", "multipart/form-data; boundary=B");
    req.set("X-KR-Token", b.token);
    req.set("Cookie", "_kr_session=" + b.cookies.at("_kr_session"));
    // Each part carries 60,000 bytes under a new field name, f0, f1 and so on. The loop stops at
    // 1.5 GB or as soon as the stream fails because the server stopped reading.
    const std::string value(60000, 'v');
    try {
      std::ostream& out = c.sendRequest(req);
      // 1,500 MB of small fields, as long as the server reads.
      for (long long sent = 0, i = 0; sent < 1500ll * 1000 * 1000 && out; ++i) {
        const std::string part = "--B\r\nContent-Disposition: form-data; name=\"f" + std::to_string(i) + "\"\r\n\r\n" +
                                 value + "\r\n";
        out << part;
        sent += static_cast<long long>(part.size());
      }
      out << "--B--\r\n";
      Poco::Net::HTTPResponse head;
      // Up to 1 MiB of the answer is discarded. Reaching this line and landing in the catch both
      // pass; only the memory growth and the later click are judged.
      c.receiveResponse(head).ignore(1 << 20);
    } catch (const Poco::Exception&) {
      // the server stopped reading and closed the connection
    }
  });
  EXPECT_LT(growth, 64 * 1024) << "KiB";
  EXPECT_EQ(b.Click("Button_Question").status, 200);  // the session and the server go on
}

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A client that sends its request head one byte at a time.
struct SlowClient {
  int fd = -1;
  Clock::time_point first;
  // Connects a blocking IPv4 socket to loopback, stamps the time of the first byte and sends it;
  // throws if the connection fails.
  static SlowClient Open(int port) {
    SlowClient c;
    c.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(c.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect failed");
    c.first = Clock::now();
    c.Trickle();
    return c;
  }
  // Sends one 'G' without blocking and without SIGPIPE. The result is ignored, so a byte that a
  // full or closed socket refuses is lost silently.
  void Trickle() const { (void)::send(fd, "G", 1, MSG_NOSIGNAL | MSG_DONTWAIT); }
  // Polls without waiting. It is true when the peer hung up, shut down its writing side or the
  // socket reported an error; data waiting to be read alone does not count.
  bool ClosedByServer() const {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
  }
};

}  // namespace

TEST(HostileClients, SlowClientsAreCutAtTheirDeadlineAndKeepNobodyWaiting) {
  ServerOptions o;
  // The cap of 500 connections stays above the 400 slow clients, so only the 2 s request deadline
  // can free them.
  o.MaxConnections = 500;
  o.RequestSeconds = 2;
  DemoServer s(o);
  std::vector<SlowClient> slow;
  for (int i = 0; i < 400; ++i) slow.push_back(SlowClient::Open(s.http->Port()));

  std::atomic<bool> done{false};
  std::vector<double> waits;
  // While the slow clients hold connections, a second thread fetches the stylesheet every 100 ms,
  // and each fetch must finish in under 2 s.
  std::thread other([&] {
    while (!done) {
      const auto start = Clock::now();
      Browser b = s.NewBrowser();
      EXPECT_EQ(b.Send("GET", "/assets/kr.css").status, 200);
      waits.push_back(SecondsSince(start));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // A byte every 200 ms: an idle limit counted from the last byte would never cut them.
  std::vector<double> cutAfter;
  const auto start = Clock::now();
  while (SecondsSince(start) < 5.0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Every 200 ms each slow client is either found closed, recorded and replaced by a fresh one,
    // or sends one more byte.
    for (auto& c : slow) {
      if (c.ClosedByServer()) {
        cutAfter.push_back(SecondsSince(c.first));
        ::close(c.fd);
        c = SlowClient::Open(s.http->Port());  // renewed as the deadline cuts them
      } else {
        c.Trickle();
      }
    }
  }
  done = true;
  other.join();
  for (auto& c : slow) ::close(c.fd);

  // At least 400 cuts within 5 s, each between 1.9 and 3.0 s after the client's first byte, so the
  // 2 s deadline counts from the start of the request.
  EXPECT_GE(cutAfter.size(), 400u);
  for (double t : cutAfter) {
    EXPECT_GE(t, 1.9);
    EXPECT_LE(t, 3.0);
  }
  ASSERT_FALSE(waits.empty());
  EXPECT_LT(*std::max_element(waits.begin(), waits.end()), 2.0);
}

TEST(HostileClients, ASlowBodyIsCutAtTheRequestsDeadline) {
  ServerOptions o;
  o.RequestSeconds = 1;
  DemoServer s(o);
  std::vector<SlowClient> slow;
  for (int i = 0; i < 20; ++i) {
    SlowClient c = SlowClient::Open(s.http->Port());
    // Open already sent the 'G', so the rest of the head starts with "ET". The head declares a
    // 100,000-byte body, which then trickles in at one byte per loop.
    const std::string head = "ET /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n";
    (void)::send(c.fd, head.data(), head.size(), MSG_NOSIGNAL);
    slow.push_back(c);
  }
  std::vector<double> cutAfter;
  const auto start = Clock::now();
  // Waits up to 4 s for all 20 to be cut; an fd of -1 marks a connection already recorded.
  while (cutAfter.size() < slow.size() && SecondsSince(start) < 4.0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto& c : slow) {
      if (c.fd < 0) continue;
      if (c.ClosedByServer()) {
        cutAfter.push_back(SecondsSince(c.first));
        ::close(c.fd);
        c.fd = -1;
      } else {
        c.Trickle();
      }
    }
  }
  for (auto& c : slow)
    if (c.fd >= 0) ::close(c.fd);
  EXPECT_EQ(cutAfter.size(), slow.size());
  // With a 1 s deadline, every cut must come within 2 s of the first byte, even though bytes keep
  // arriving.
  for (double t : cutAfter) EXPECT_LE(t, 2.0);
}
