// HTTPS as a current server configuration has it: forward secrecy and AEAD suites only, chosen in the server's
// order, DHE on a standard group, and the headers that keep browsers on HTTPS and the pages out of other sites'
// frames.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/web/HttpServer.h"
#include "tests/platform/web/RawClient.h"

using namespace web;
using webtest::RawClient;

namespace {

ServerOptions Options(bool tls) {
  ServerOptions o;
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  o.EnableSSL = tls;
  o.CertFile = webtest::SharedCertificate().cert.string();
  o.KeyFile = webtest::SharedCertificate().key.string();
  o.KeyPassword = "s3cret";
  return o;
}

std::string Head(int port, bool tls, const std::string& path) {
  RawClient c(port, tls);
  c.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  c.ReadUntil("\r\n\r\n");
  return c.received.substr(0, c.received.find("\r\n\r\n") + 2);
}

}  // namespace

TEST(TlsSuites, SuitesWithoutForwardSecrecyOrWithCbcAreRefused) {
  HttpServer server(Options(true));
  server.Start();
  for (const char* suite : {"AES128-GCM-SHA256", "AES256-GCM-SHA384", "AES128-SHA256", "ECDHE-RSA-AES128-SHA",
                            "ECDHE-RSA-AES256-SHA384", "DHE-RSA-AES128-SHA256", "CAMELLIA256-SHA256"}) {
    SCOPED_TRACE(suite);
    EXPECT_FALSE(RawClient(server.Port(), true, suite).Handshake());
  }
  for (const char* suite : {"ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-RSA-AES256-GCM-SHA384",
                            "ECDHE-RSA-CHACHA20-POLY1305", "DHE-RSA-AES128-GCM-SHA256"}) {
    SCOPED_TRACE(suite);
    RawClient c(server.Port(), true, suite);
    EXPECT_TRUE(c.Handshake());
    EXPECT_EQ(c.Cipher(), suite);
  }
  // DHE on the standard group of the key's strength, not a fixed prime of its own.
  EXPECT_EQ(RawClient(server.Port(), true, "DHE-RSA-AES256-GCM-SHA384").KeyGroup(), "ffdhe2048");
  RawClient tls13(server.Port(), true);  // TLS 1.3 as OpenSSL offers it
  EXPECT_TRUE(tls13.Handshake());
  EXPECT_EQ(tls13.Cipher().rfind("TLS_", 0), 0u) << tls13.Cipher();
}

TEST(TlsSuites, TheServerChoosesWhateverTheClientsOrder) {
  HttpServer server(Options(true));
  server.Start();
  const std::string a = "ECDHE-RSA-CHACHA20-POLY1305", b = "ECDHE-RSA-AES128-GCM-SHA256";
  const std::string ab = RawClient(server.Port(), true, a + ":" + b).Cipher();
  const std::string ba = RawClient(server.Port(), true, b + ":" + a).Cipher();
  EXPECT_FALSE(ab.empty());
  EXPECT_EQ(ab, ba);
}

TEST(TlsSuites, HttpsAnswersKeepBrowsersOnHttpsAndPagesRefuseForeignFrames) {
  HttpServer https(Options(true)), http(Options(false));
  https.Start();
  http.Start();
  for (const char* path : {"/", "/nothing"}) {
    SCOPED_TRACE(path);
    const std::string secure = Head(https.Port(), true, path), plain = Head(http.Port(), false, path);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(secure, m, std::regex("\r\nStrict-Transport-Security: max-age=(\\d+)\r\n")))
        << secure;
    EXPECT_GE(std::stoll(m[1]), 180ll * 24 * 3600);
    EXPECT_EQ(secure.find("includeSubDomains"), std::string::npos);
    EXPECT_EQ(plain.find("Strict-Transport-Security"), std::string::npos) << plain;
    for (const std::string& head : {secure, plain})
      EXPECT_NE(head.find("\r\nContent-Security-Policy: frame-ancestors 'self'\r\n"), std::string::npos) << head;
  }
}
