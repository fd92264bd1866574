// The listener: plain page and 404, HTTPS with a pass-phrase key checked by a verifying client, and the start
// failures that must name their setting.
#include <gtest/gtest.h>

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/web/HttpServer.h"
#include "platform/web/ServerError.h"
#include "tests/platform/web/RawClient.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace web;

namespace {


using webtest::SharedCertificate;

// Port 0 lets the system pick a free port, which tests read back through Port(); the title is the
// text the page tests look for in the body.
ServerOptions Loopback() {
  ServerOptions o;
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  o.Title = "KR Razazi v.3.0 2023 - Build: 1";
  return o;
}

// Builds on Loopback with SSL on, using the shared test certificate and key; the default pass
// phrase is the one the key is encrypted with, and callers pass another or an empty one to make
// Start fail.
ServerOptions Https(std::string pass = "s3cret") {
  ServerOptions o = Loopback();
  o.EnableSSL = true;
  o.CertFile = SharedCertificate().cert.string();
  o.KeyFile = SharedCertificate().key.string();
  o.KeyPassword = std::move(pass);
  return o;
}

// Sends one GET and reads the whole body before returning status and body; the session is passed
// by reference, so repeated calls can reuse its open connection.
std::pair<int, std::string> Get(Poco::Net::HTTPClientSession& s, const std::string& path) {
  Poco::Net::HTTPRequest req(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
  s.sendRequest(req);
  Poco::Net::HTTPResponse resp;
  std::string body;
  Poco::StreamCopier::copyToString(s.receiveResponse(resp), body);
  return {resp.getStatus(), body};
}

// Gives the ServerError message from Start, or "started" when Start did not throw; any other
// exception type reaches the test. The server is destroyed on return either way.
std::string StartError(const ServerOptions& o) {
  HttpServer server(o);
  try {
    server.Start();
  } catch (const ServerError& e) {
    return e.what();
  }
  return "started";
}

}  // namespace

TEST(HttpServer, PlainPageAndNotFound) {
  HttpServer server(Loopback());
  server.Start();
  Poco::Net::HTTPClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()));
  auto [status, body] = Get(s, "/");
  EXPECT_EQ(status, 200);
  EXPECT_NE(body.find("KR Razazi v.3.0 2023 - Build: 1"), std::string::npos);
  EXPECT_EQ(Get(s, "/nothing/here").first, 404);  // same keep-alive connection
}

TEST(HttpServer, HttpsWithPassPhraseKeyForEverySslVersion) {
  // The client takes the shared certificate as its CA file, so relaxed verification can still
  // succeed against the self-signed server.
  Poco::Net::Context::Ptr client = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "",
                                                          SharedCertificate().cert.string(),
                                                          Poco::Net::Context::VERIFY_RELAXED);
  // A fresh server for each SSLVersion value; SCOPED_TRACE tags any failure with the value being
  // tried.
  for (int version : {0, 1, 2, 3, 4, 5, 9}) {
    SCOPED_TRACE(version);
    ServerOptions o = Https();
    o.SSLVersion = version;
    HttpServer server(o);
    server.Start();
    Poco::Net::HTTPSClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()), client);
    auto [status, body] = Get(s, "/");
    EXPECT_EQ(status, 200);
    EXPECT_NE(body.find("KR Razazi"), std::string::npos);
  }
}

TEST(HttpServer, HttpsRefusesAClientThatDoesNotTrustTheCertificate) {
  HttpServer server(Https());
  server.Start();
  // The system's trust store does not know the self-signed certificate: a verifying client must refuse it.
  Poco::Net::Context::Ptr strict = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
                                                          Poco::Net::Context::VERIFY_STRICT, 9, false);
  Poco::Net::HTTPSClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()), strict);
  // The handshake fails inside sendRequest, so Get throws before any status is read.
  EXPECT_ANY_THROW(Get(s, "/"));
}

TEST(HttpServer, StartFailuresNameTheSetting) {
  // This socket holds a free loopback port for the whole test, so a server told to use it cannot
  // bind.
  Poco::Net::ServerSocket taken(Poco::Net::SocketAddress("127.0.0.1", 0));
  ServerOptions busy = Loopback();
  busy.Port = taken.address().port();
  ServerOptions wrongPass = Https("wrong");
  ServerOptions noPass = Https("");
  ServerOptions noCert = Https();
  noCert.CertFile = "/nonexistent/cert.pem";
  ServerOptions noKey = Https();
  noKey.KeyFile = "/nonexistent/key.pem";
  ServerOptions noRoot = Https();
  noRoot.RootCertFile = "/nonexistent/root.pem";
  // Each case pairs options with the setting name the error message must start with.
  const struct { const char* what; ServerOptions options; const char* setting; } cases[] = {
      {"port in use", busy, "[Server] Port"},
      {"wrong pass phrase", wrongPass, "[SSL] SSLPassword"},
      {"no pass phrase for an encrypted key", noPass, "[SSL] SSLPassword"},
      {"missing certificate", noCert, "[SSL] CertFile"},
      {"missing key", noKey, "[SSL] KeyFile"},
      {"missing root certificate", noRoot, "[SSL] RootCertFile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = StartError(c.options);
    // rfind from position 0 can match only at the start, so this checks a prefix: a message such
    // as "[SSL] KeyFile ..." gives 0, any other message gives npos.
    EXPECT_EQ(error.rfind(c.setting, 0), 0u) << error;
    // No message may repeat the default pass phrase, even for the wrong or empty pass phrase
    // cases.
    EXPECT_EQ(error.find("s3cret"), std::string::npos);
  }
}

TEST(HttpServer, StopReturnsQuicklyWithAnOpenKeepAliveConnection) {
  ServerOptions o = Loopback();
  // With a two-minute idle timeout, a Stop that waited for the kept-alive connection to expire
  // could not meet the three-second bound below.
  o.ConnectionTimeoutSeconds = 120;
  HttpServer server(o);
  server.Start();
  Poco::Net::HTTPClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()));
  // The session stays open after this request, leaving an idle keep-alive connection on the
  // server.
  ASSERT_EQ(Get(s, "/").first, 200);
  const auto start = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(server.Running());
}

TEST(HttpServer, SslVersionNamingTls10StillRefusesOldProtocols) {
  ServerOptions o = Https();
  o.SSLVersion = 0;  // "TLS 1.0"
  HttpServer server(o);
  server.Start();
  // Runs the openssl command-line client; exit status 0 means the handshake worked. Empty stdin
  // makes it quit at once, and its output is thrown away.
  auto handshake = [&](const std::string& flags) {
    const std::string cmd = "openssl s_client -connect 127.0.0.1:" + std::to_string(server.Port()) + " " + flags +
                            " </dev/null >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  };
  // Even with SSLVersion 0, only the TLS 1.2 handshake may succeed.
  EXPECT_TRUE(handshake("-tls1_2"));
  // SECLEVEL=0 lets the client itself offer the older protocol, so a failure comes from the server
  // refusing it.
  EXPECT_FALSE(handshake("-tls1_1 -cipher DEFAULT@SECLEVEL=0"));
  EXPECT_FALSE(handshake("-tls1 -cipher DEFAULT@SECLEVEL=0"));
}

TEST(HttpServer, HttpsCarriesLargeAnswersAndBodiesOnAKeptConnection) {
  // Four MiB plus three bytes, so the length is not a multiple of any round buffer size.
  const std::string big(4 * 1024 * 1024 + 3, 'a');
  // The handler answers an empty request body with the large string and a non-empty one with its
  // length in decimal.
  HttpServer server(Https(), [&](Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
    std::string body;
    Poco::StreamCopier::copyToString(req.stream(), body);
    const std::string answer = body.empty() ? big : std::to_string(body.size());
    resp.setContentLength(static_cast<std::streamsize>(answer.size()));
    resp.send() << answer;
  });
  server.Start();
  Poco::Net::Context::Ptr client = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "",
                                                          SharedCertificate().cert.string(),
                                                          Poco::Net::Context::VERIFY_RELAXED);
  Poco::Net::HTTPSClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()), client);
  // All three exchanges below go over this one connection.
  s.setKeepAlive(true);
  EXPECT_EQ(Get(s, "/").second.size(), big.size());
  Poco::Net::HTTPRequest post(Poco::Net::HTTPRequest::HTTP_POST, "/", Poco::Net::HTTPMessage::HTTP_1_1);
  post.setContentLength(static_cast<std::streamsize>(big.size()));
  // The upload of the large string is answered with its length, "4194307".
  s.sendRequest(post) << big;
  Poco::Net::HTTPResponse resp;
  std::string answer;
  Poco::StreamCopier::copyToString(s.receiveResponse(resp), answer);
  EXPECT_EQ(answer, std::to_string(big.size()));
  // A third request on the same connection shows the stream is still in step after the large
  // upload.
  EXPECT_EQ(Get(s, "/").second.size(), big.size());
}

// The first bytes a TLS client sends (its hello), caught on a listener of our own.
std::string ClientHello() {
  // A plain TCP listener poses as the server: a client thread starts a real TLS handshake against
  // it, and the first bytes are read raw.
  Poco::Net::ServerSocket catcher(Poco::Net::SocketAddress("127.0.0.1", 0));
  std::thread client([port = catcher.address().port()] {
    try {
      Poco::Net::Context::Ptr c = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
                                                         Poco::Net::Context::VERIFY_NONE);
      // Constructing the socket connects and starts the handshake; it throws once the catcher
      // hangs up.
      Poco::Net::SecureStreamSocket s(Poco::Net::SocketAddress("127.0.0.1", port), c);
    } catch (const Poco::Exception&) {
      // the catcher hangs up after the hello
    }
  });
  Poco::Net::StreamSocket in = catcher.acceptConnection();
  // Bounds the wait for the hello to five seconds.
  in.setReceiveTimeout(Poco::Timespan(5, 0));
  char buf[4096];
  const int n = in.receiveBytes(buf, sizeof buf);
  // Closing before join ends the client's handshake, so the thread can finish.
  in.close();
  client.join();
  // A negative count from receiveBytes becomes an empty string.
  return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

TEST(HttpServer, HttpsClientsThatSendSlowlyAreCutAtTheDeadline) {
  const std::string hello = ClientHello();
  // Each client sends at most one byte per round, and each round sleeps 100 ms, so a 4 s loop
  // needs at most about 40 bytes; a hello over 100 bytes never runs out.
  ASSERT_GT(hello.size(), 100u);
  ServerOptions o = Https();
  // One second for a whole request, so a client that trickles bytes is still cut.
  o.RequestSeconds = 1;
  HttpServer server(o);
  server.Start();
  // Each sends a handshake one byte at a time: a limit counted from the last byte would never cut them.
  std::vector<Poco::Net::StreamSocket> slow;
  // Twenty raw TCP connections with no TLS of their own; they only replay the captured hello
  // bytes.
  for (int i = 0; i < 20; ++i)
    slow.emplace_back(Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(server.Port())));
  const auto start = std::chrono::steady_clock::now();
  std::vector<bool> cut(slow.size(), false);
  std::vector<std::size_t> sent(slow.size(), 0);
  std::size_t cuts = 0;
  Poco::Net::Context::Ptr client = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "",
                                                          SharedCertificate().cert.string(),
                                                          Poco::Net::Context::VERIFY_RELAXED);
  while (cuts < slow.size() && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
    for (std::size_t i = 0; i < slow.size(); ++i) {
      if (cut[i]) continue;
      try {
        // sent[i]++ moves this client one byte further into the hello each round.
        slow[i].sendBytes(&hello[sent[i]++], 1);
        // A zero timeout checks without waiting; readable with no bytes, or a failed call, means
        // the server hung up.
        if (slow[i].poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ)) {
          char buf[256];
          if (slow[i].receiveBytes(buf, sizeof buf) <= 0) cut[i] = true;
        }
      } catch (const Poco::Exception&) {
        cut[i] = true;
      }
      // Counted once per client, since a cut client is skipped by the continue above.
      if (cut[i]) ++cuts;
    }
    // Another client is answered meanwhile.
    Poco::Net::HTTPSClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()), client);
    EXPECT_EQ(Get(s, "/").first, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Every slow client must be cut.
  EXPECT_EQ(cuts, slow.size());
  // With a one-second deadline, all cuts should land well inside the loop's four-second bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}
