// The front end frames requests as strictly as the proxies in front of it: every malformed or ambiguous head
// gets its status at once and a closed connection, nothing hidden behind it runs, and other clients go on.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/platform/web/HttpFixture.h"
#include "tests/platform/web/RawClient.h"
#include "tests/platform/web/demo/DemoPages.h"

using namespace web;
using webtest::RawClient;
using webtest::Statuses;
using Clock = std::chrono::steady_clock;

namespace {

// What a request smuggled behind another one asks for; it must never be answered after a refusal.
const std::string kHidden = "GET /assets/kr.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

struct FrontEnd : webtest::Server {
  explicit FrontEnd(bool tls) : webtest::Server(Options(tls), DemoClasses()), tls(tls) {}
  static ServerOptions Options(bool tls) {
    ServerOptions o;
    o.RequestSeconds = 1;  // the 408 case
    o.EnableSSL = tls;
    if (tls) {
      o.CertFile = webtest::SharedCertificate().cert.string();
      o.KeyFile = webtest::SharedCertificate().key.string();
      o.KeyPassword = "s3cret";
    }
    return o;
  }
  bool tls;

  // A session's cookie and event token, as a browser gets them from the first page.
  std::pair<std::string, std::string> Session() {
    RawClient c(http->Port(), tls);
    c.Send("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    c.ReadToEnd();
    return {Find(c.received, "_kr_session=([0-9a-zA-Z]+)"), Find(c.received, "\"token\":\"([0-9a-f]+)\"")};
  }
  static std::string Find(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::string(m[1]) : "";
  }

  // Another client, while the first one's connection is still open.
  void ExpectServedAtOnce() {
    const auto start = Clock::now();
    RawClient other(http->Port(), tls);
    other.Send(kHidden);
    EXPECT_TRUE(other.ReadUntil("\r\n\r\n"));
    EXPECT_EQ(other.received.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << other.received;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  }
};

std::string Fields(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "X-F" + std::to_string(i) + ": v\r\n";
  return out;
}

std::string Post(const std::string& path, const std::string& fields, const std::string& body = {}) {
  return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n" + body;
}

struct Case {
  const char* what;
  std::string request;         // kHidden follows it in the same write, unless `alone`
  std::string statusLine;      // the first answer's status line, up to its reason
  bool hiddenServed = false;   // the request after it is a request of its own (plain HTTP: it is answered)
  std::chrono::milliseconds within{1000};
  bool alone = false;          // sent without kHidden behind it
};

std::vector<Case> Cases(const std::string& cookie) {
  const std::string ajax = "Cookie: _kr_session=" + cookie + "\r\n";
  return {
      // Lengths the library cannot read.
      {"length in hex", Post("/nope", "Content-Length: 0x2d\r\n"), "HTTP/1.1 400"},
      {"length listed twice", Post("/nope", "Content-Length: 45, 45\r\n"), "HTTP/1.1 400"},
      {"length past any number", Post("/nope", "Content-Length: 99999999999999999999\r\n"), "HTTP/1.1 413"},
      {"length with letters", Post("/nope", "Content-Length: 0abc\r\n"), "HTTP/1.1 400"},
      {"negative length", Post("/nope", "Content-Length: -1\r\n"), "HTTP/1.1 400"},
      {"two different lengths", Post("/nope", "Content-Length: 0\r\nContent-Length: 45\r\n"), "HTTP/1.1 400"},
      {"space before the colon", Post("/nope", "Content-Length : 45\r\n"), "HTTP/1.1 400"},
      // Heads past the library's limits.
      {"150 fields", "GET /nope HTTP/1.1\r\nHost: x\r\n" + Fields(150) + "\r\n", "HTTP/1.1 431"},
      {"a 10 KB cookie", "GET /nope HTTP/1.1\r\nHost: x\r\nCookie: a=" + std::string(10 * 1024, 'c') + "\r\n\r\n",
       "HTTP/1.1 431"},
      {"a 1000-character method", std::string(1000, 'M') + " /nope HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 501"},
      {"a 9000-character target", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 414"},
      {"a head that never ends", "GET /nope HTTP/1.1\r\nHost: x\r\nX-Slow: ", "HTTP/1.1 408", false,
       std::chrono::milliseconds(3000), true},
      // Bytes no field may hold.
      {"bare CR in a field", "GET /nope HTTP/1.1\r\nHost: x\rX-A: b\r\n\r\n", "HTTP/1.1 400"},
      {"NUL in the request line", std::string("GET /no") + '\0' + "pe HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"NUL in a value", "GET /nope HTTP/1.1\r\nHost: x\r\nX-A: b" + std::string(1, '\0') + "c\r\n\r\n", "HTTP/1.1 400"},
      {"folded field", "GET /nope HTTP/1.1\r\nHost: x\r\nX-A: b\r\n c\r\n\r\n", "HTTP/1.1 400"},
      // Codings beside lengths, and codings other than chunked.
      {"length and chunked", Post("/nope", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n"),
       "HTTP/1.1 400"},
      {"length and Chunked", Post("/nope", "Content-Length: 5\r\nTransfer-Encoding: Chunked\r\n", "0\r\n\r\n"),
       "HTTP/1.1 400"},
      {"length and chunked\\x0b", Post("/nope", "Content-Length: 5\r\nTransfer-Encoding: chunked\x0b\r\n", "0\r\n\r\n"),
       "HTTP/1.1 400"},
      {"xchunked", Post("/nope", "Content-Length: 5\r\nTransfer-Encoding: xchunked\r\n", "0\r\n\r\n"), "HTTP/1.1 501"},
      {"chunked, identity", Post("/nope", "Content-Length: 5\r\nTransfer-Encoding: chunked, identity\r\n", "0\r\n\r\n"),
       "HTTP/1.1 501"},
      {"identity", Post("/nope", "Content-Length: 5\r\nTransfer-Encoding: identity\r\n", "0\r\n\r\n"), "HTTP/1.1 501"},
      {"chunked in HTTP/1.0", "POST /nope HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 400"},
      // Chunk sizes that are not hex.
      {"chunk size g", Post("/nope", "Transfer-Encoding: chunked\r\n", "g\r\n"), "HTTP/1.1 400"},
      {"chunk size zz", Post("/nope", "Transfer-Encoding: chunked\r\n", "zz\r\nabc\r\n0\r\n\r\n"), "HTTP/1.1 400"},
      {"chunk without its CRLF", Post("/nope", "Transfer-Encoding: chunked\r\n", "3\r\nabcX\r\n0\r\n\r\n"),
       "HTTP/1.1 400"},
      // Hosts.
      {"HTTP/1.1 without Host", "GET /nope HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
      {"two Host fields", "GET /nope HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", "HTTP/1.1 400"},
      // Versions.
      {"version FOO/9.9", "GET /nope FOO/9.9\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
      {"version HTTP/3.0", "GET / HTTP/3.0\r\nHost: x\r\n\r\n", "HTTP/1.1 505"},
      {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", "HTTP/1.1 505"},
      {"HTTP/1.0 is answered as 1.0", "GET /nope HTTP/1.0\r\n\r\n", "HTTP/1.0 404"},
      {"HTTP/1.2 is answered as 1.1", "GET /nope HTTP/1.2\r\nHost: x\r\n\r\n", "HTTP/1.1 404", true},
      // Refusals that do not wait for a body that is not coming.
      {"413 for a body past the cap", Post("/ajax", ajax + "Content-Length: 100000000\r\n"), "HTTP/1.1 413"},
      {"404 with a body not sent", Post("/nope", "Content-Length: 1000000\r\n"), "HTTP/1.1 404"},
      {"403 with a body not sent", Post("/ajax", ajax + "X-KR-Token: 00\r\nContent-Length: 1000000\r\n"),
       "HTTP/1.1 403"},
      {"404 that expected to continue", Post("/nope", "Expect: 100-continue\r\nContent-Length: 10\r\n"),
       "HTTP/1.1 404", false, std::chrono::milliseconds(1000), true},
      // Empty lines before a request are skipped.
      {"leading empty line", "\r\nGET /nope HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404", true},
      {"empty line after a body", Post("/nope", "Content-Length: 2\r\n", "ab\r\n"), "HTTP/1.1 404", true},
  };
}

void RunTable(bool tls) {
  FrontEnd s(tls);
  const std::string cookie = s.Session().first;
  ASSERT_FALSE(cookie.empty());
  for (const Case& c : Cases(cookie)) {
    SCOPED_TRACE(c.what);
    RawClient client(s.http->Port(), tls);
    const auto start = Clock::now();
    client.Send(c.alone ? c.request : c.request + kHidden);
    if (!client.ReadUntil("\r\n\r\n")) {
      ADD_FAILURE() << "no answer: " << client.received;
      continue;
    }
    EXPECT_LT(Clock::now() - start, c.within);
    EXPECT_EQ(client.received.rfind(c.statusLine + " ", 0), 0u) << client.received;
    EXPECT_EQ(client.received.find("100 Continue"), std::string::npos);
    s.ExpectServedAtOnce();
    EXPECT_TRUE(client.ReadToEnd()) << "the connection stays open";
    // Over HTTPS a request sent behind another one closes the connection after the first answer.
    const std::size_t answers = c.hiddenServed && !tls ? 2 : 1;
    EXPECT_EQ(Statuses(client.received).size(), answers) << client.received;
    if (tls) {
      EXPECT_NE(client.received.find("Strict-Transport-Security: max-age="), std::string::npos);
    }
  }
}

// The route decides on "100 Continue": sent when it reads the body, never to HTTP/1.0.
void RunContinue(bool tls) {
  FrontEnd s(tls);
  auto [cookie, token] = s.Session();
  const std::string event = "{\"seq\":0,\"form\":\"none\",\"control\":\"none\",\"event\":\"click\"}";
  auto head = [&](const char* version) {
    return std::string("POST /ajax ") + version + "\r\nHost: x\r\nExpect: 100-continue\r\nConnection: close\r\n" +
           "Cookie: _kr_session=" + cookie + "\r\nX-KR-Token: " + token + "\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(event.size()) + "\r\n\r\n";
  };
  {
    RawClient c(s.http->Port(), tls);
    c.Send(head("HTTP/1.1"));
    EXPECT_TRUE(c.ReadUntil("\r\n\r\n"));
    EXPECT_EQ(c.received, "HTTP/1.1 100 Continue\r\n\r\n");
    c.Send(event);
    c.ReadToEnd();
    EXPECT_EQ(Statuses(c.received), (std::vector<int>{100, 200})) << c.received;
    const std::string next = FrontEnd::Find(c.received, "\"token\":\"([0-9a-f]+)\"");
    if (!next.empty()) token = next;
  }
  {
    RawClient c(s.http->Port(), tls);
    c.Send(head("HTTP/1.0"));
    ::usleep(300 * 1000);
    c.Send(event);
    c.ReadToEnd();
    EXPECT_EQ(Statuses(c.received), std::vector<int>{200}) << c.received;
    EXPECT_EQ(c.received.rfind("HTTP/1.0 200", 0), 0u) << c.received;
  }
}

}  // namespace

TEST(StrictFraming, EveryMalformedHeadGetsItsStatusAndNothingBehindItRunsOverHttp) { RunTable(false); }

TEST(StrictFraming, EveryMalformedHeadGetsItsStatusAndNothingBehindItRunsOverHttps) { RunTable(true); }

TEST(StrictFraming, ContinueComesOnlyWhenTheRouteReadsTheBodyOverHttp) { RunContinue(false); }

TEST(StrictFraming, ContinueComesOnlyWhenTheRouteReadsTheBodyOverHttps) { RunContinue(true); }
