// TLS against the tests' SMTP server: STARTTLS and implicit TLS with the test CA, refused certificates and
// host names, and STARTTLS that the settings require but the server does not offer.
#include <gtest/gtest.h>

#include "platform/mail/MailError.h"
#include "platform/mail/SmtpClient.h"
#include "tests/platform/mail/TestSmtpServer.h"

namespace {

using namespace mail;
using mailtest::UniqueAddress;
using mailtest::WaitForMail;

// Each test talks to the server that ServerFromEnvironment describes. With builds settings for one
// host, port and TLS mode, with the test CA as the trust file and no login.
class SmtpTlsMailTest : public ::testing::Test {
 protected:
  void SetUp() override { KR_REQUIRE_SMTP_SERVER(server_); }
  // Auth defaults to None here, so only cases that set SMTPAuthType log in. Pointing CAFile at the
  // test CA lets the server's certificates verify.
  Settings With(const std::string& host, int port, TlsMode tls) const {
    Settings s;
    s.SMTPHost = host;
    s.SMTPPort = port;
    s.UseTLS = tls;
    s.SMTPAuthType = AuthMode::None;
    s.FromAddress = "portal@example.test";
    s.CAFile = server_->CAFile;
    s.Timeout = std::chrono::seconds(10);
    return s;
  }
  std::optional<mailtest::TestSmtpServer> server_ = mailtest::ServerFromEnvironment();
};

TEST_F(SmtpTlsMailTest, StartTlsAndImplicitTlsWithTheTrustedTestCa) {
  const struct {
    const char* name;
    std::string host;
    int port;
    TlsMode tls;
    AuthMode auth;
  } cases[] = {
      {"STARTTLS required", "localhost", server_->StartTlsPort, TlsMode::StartTlsRequired, AuthMode::None},
      {"STARTTLS when offered", "127.0.0.1", server_->StartTlsPort, TlsMode::StartTlsWhenOffered, AuthMode::None},
      // This server offers AUTH only after TLS: the login needs the second EHLO.
      {"STARTTLS with login", "localhost", server_->StartTlsPort, TlsMode::StartTlsRequired, AuthMode::Password},
      {"STARTTLS with SASL", "localhost", server_->StartTlsPort, TlsMode::StartTlsRequired, AuthMode::Sasl},
      {"implicit", "localhost", server_->SmtpsPort, TlsMode::Implicit, AuthMode::None},
      {"implicit by address", "127.0.0.1", server_->SmtpsPort, TlsMode::Implicit, AuthMode::Password},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s = With(c.host, c.port, c.tls);
    s.SMTPAuthType = c.auth;
    s.Username = server_->User;
    s.Password = server_->Password;
    const std::string to = UniqueAddress("tls");
    SendMail(s, {to, "Проверка TLS", "Текст", {}});
    auto mail = WaitForMail(*server_, to);
    ASSERT_TRUE(mail);
    // Either version passes, whichever the handshake settles on.
    EXPECT_TRUE(mail->Text("tls") == "TLSv1.2" || mail->Text("tls") == "TLSv1.3") << mail->Text("tls");
    // An empty login on the server's record shows that no AUTH took place.
    EXPECT_EQ(mail->Text("auth_login"), c.auth == AuthMode::None ? "" : server_->User);
    EXPECT_EQ(mail->Text("subject"), "Проверка TLS");
  }
}

TEST_F(SmtpTlsMailTest, ServerIsRefusedWhenItsCertificateIsNotTrustedOrNamesAnotherHost) {
  const struct {
    const char* name;
    std::string host;
    int port;
    TlsMode tls;
    bool trustTestCa;
    const char* reason;
  } cases[] = {
      // The system's trusted certificates don't include the test CA.
      {"STARTTLS, system CAs", "localhost", server_->StartTlsPort, TlsMode::StartTlsRequired, false, "issuer"},
      {"implicit, system CAs", "localhost", server_->SmtpsPort, TlsMode::Implicit, false, "issuer"},
      // A refused certificate is no reason to go on in plain text.
      {"STARTTLS when offered, system CAs", "localhost", server_->StartTlsPort, TlsMode::StartTlsWhenOffered, false,
       "issuer"},
      // A trusted certificate for "mail.other.test" is no good for 127.0.0.1 or localhost.
      {"other name by address", "127.0.0.1", server_->OtherNamePort, TlsMode::Implicit, true, "mismatch"},
      {"other name by host name", "localhost", server_->OtherNamePort, TlsMode::Implicit, true, "mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s = With(c.host, c.port, c.tls);
    // Clearing CAFile leaves only the system's trusted certificates, which cannot verify the test
    // server.
    if (!c.trustTestCa) s.CAFile.clear();
    s.SMTPAuthType = AuthMode::Password;
    s.Username = server_->User;
    s.Password = server_->Password;
    const std::string to = UniqueAddress("untrusted");
    SmtpClient client(s);
    try {
      // Connect must throw ConnectionError whose message names the certificate and the case's
      // reason, "issuer" or "mismatch".
      client.Connect();
      ADD_FAILURE() << "connected";
    } catch (const ConnectionError& e) {
      EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    // After the failed connect, Send throws ConnectionError too, and the server records no mail
    // for the address.
    EXPECT_THROW(client.Send({to, "s", "b", {}}), ConnectionError);
    EXPECT_TRUE(mailtest::MailsFor(*server_, to).empty());
  }
}

TEST_F(SmtpTlsMailTest, StartTlsRequiredButNotOfferedIsAnErrorWhenOfferedGoesOnInPlainText) {
  {
    // The plain listener offers no STARTTLS, so requiring it makes Connect fail rather than go on
    // unencrypted.
    SmtpClient client(With("127.0.0.1", server_->PlainPort, TlsMode::StartTlsRequired));
    try {
      client.Connect();
      FAIL() << "went on without TLS";
    } catch (const ConnectionError& e) {
      EXPECT_NE(std::string(e.what()).find("does not offer STARTTLS"), std::string::npos) << e.what();
    }
  }
  const std::string to = UniqueAddress("plain-fallback");
  // The same server with StartTlsWhenOffered delivers in plain text, recorded as tls "none".
  SendMail(With("127.0.0.1", server_->PlainPort, TlsMode::StartTlsWhenOffered), {to, "s", "b", {}});
  auto mail = WaitForMail(*server_, to);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->Text("tls"), "none");
}

TEST_F(SmtpTlsMailTest, PlainTextToAServerThatRequiresStartTlsIsRefused) {
  const std::string to = UniqueAddress("needs-tls");
  // With TlsMode::None on the STARTTLS port, the server itself refuses, so SendMail throws
  // ServerRefusal rather than ConnectionError.
  EXPECT_THROW(SendMail(With("localhost", server_->StartTlsPort, TlsMode::None), {to, "s", "b", {}}),
               ServerRefusal);
  // And TLS from the first byte to a server that expects plain text fails in the handshake.
  EXPECT_THROW(SendMail(With("localhost", server_->PlainPort, TlsMode::Implicit), {to, "s", "b", {}}),
               ConnectionError);
  // Neither attempt delivers anything to the address.
  EXPECT_TRUE(mailtest::MailsFor(*server_, to).empty());
}

TEST_F(SmtpTlsMailTest, UnreadableCaFileIsASettingsError) {
  Settings s = With("localhost", server_->SmtpsPort, TlsMode::Implicit);
  s.CAFile = "/nonexistent/ca.pem";
  // An unreadable CA file is reported at Connect as SettingsError, distinct from the
  // ConnectionError of a refused certificate.
  EXPECT_THROW(SmtpClient(s).Connect(), SettingsError);
}

}  // namespace
