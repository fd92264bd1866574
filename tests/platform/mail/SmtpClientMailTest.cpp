// Delivery, login and refusals against the tests' SMTP server (plain listener).
#include <gtest/gtest.h>
#include <Poco/Net/ServerSocket.h>

#include "platform/mail/MailError.h"
#include "platform/mail/SmtpClient.h"
#include "tests/platform/mail/TestSmtpServer.h"

namespace {

using namespace mail;
using mailtest::UniqueAddress;
using mailtest::WaitForMail;

const std::string kSubject = "Уведомление о непрочитанных сообщениях с портала Korvel";
const std::string kBody =
    "Здравствуйте!\n\rНа данный момент у Вас имеются непрочитанные сообщения на корпоративном портале Korvel: 3"
    "\n\rВы можете ознакомиться с их содержанием зайдя на портал под своей учётной записью.";

// A text with every line end (CRLF, lone CR, lone LF) as one "\n" and none at the end: what was sent, as the
// receiver reads it. (The mail's last line always ends, so the received body has one more line end.)
std::string Lines(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i] == '\r' ? '\n' : s[i];
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class SmtpClientMailTest : public ::testing::Test {
 protected:
  void SetUp() override { KR_REQUIRE_SMTP_SERVER(server_); }
  Settings Plain() const {
    Settings s;
    s.SMTPHost = "127.0.0.1";
    s.SMTPPort = server_->PlainPort;
    s.UseTLS = TlsMode::None;
    s.SMTPAuthType = AuthMode::None;
    s.FromAddress = "Портал Korvel <portal@example.test>";
    s.Timeout = std::chrono::seconds(10);
    return s;
  }
  std::optional<mailtest::TestSmtpServer> server_ = mailtest::ServerFromEnvironment();
};

TEST_F(SmtpClientMailTest, CyrillicSubjectAndBodyArriveIntactInTheirCharset) {
  const struct {
    std::string charset, subject, body, arrivesAs;
  } cases[] = {
      {"UTF-8", kSubject, kBody, "utf-8"},
      {"windows-1251", kSubject, kBody, "windows-1251"},
      {"KOI8-R", kSubject, kBody, "koi8-r"},
      // A set that can't hold the text would lose it: the mail goes in UTF-8.
      {"windows-1251", "Отчёт 報告", "Текст 日本語", "utf-8"},
      {"no-such-charset", kSubject, kBody, "utf-8"},
      // A line of its own "." would end the DATA early: the session must double it.
      {"UTF-8", "Dots", ".\n..two\n.\nend", "utf-8"},
      // Short ASCII subject, long ASCII body lines.
      {"UTF-8", "Hello", std::string(300, 'x') + "\nend", "utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset + " / " + c.subject);
    Settings s = Plain();
    s.CharSet = c.charset;
    const std::string to = UniqueAddress("cyrillic");
    SendMail(s, {to, c.subject, c.body, {}});
    auto mail = WaitForMail(*server_, to);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->Text("subject"), c.subject);
    EXPECT_EQ(Lines(mail->Text("body")), Lines(c.body));
    EXPECT_EQ(mail->Text("charset"), c.arrivesAs);
    EXPECT_EQ(mail->Text("content_type"), "text/plain");
    EXPECT_EQ(mail->Text("from"), "Портал Korvel <portal@example.test>");
    EXPECT_EQ(mail->Text("mail_from"), "portal@example.test");
    EXPECT_FALSE(mail->Text("date").empty());
    EXPECT_FALSE(mail->Text("message_id").empty());
    EXPECT_EQ(mail->Fields->getArray("defects")->size(), 0u);
    // On the wire: 7-bit only, CRLF only, no line past what RFC 5322 allows.
    EXPECT_EQ(mail->Number("non_ascii_bytes"), 0);
    EXPECT_EQ(mail->Number("bare_line_feeds"), 0);
    EXPECT_LE(mail->Number("longest_line"), 78);
    EXPECT_EQ(mail->Text("tls"), "none");
    EXPECT_EQ(mail->Text("auth_login"), "");
  }
}

TEST_F(SmtpClientMailTest, HtmlContentTypeAndEmptySubject) {
  Settings s = Plain();
  s.ContentType = "text/html";
  const std::string to = UniqueAddress("html");
  SendMail(s, {to, "", "<p>Здравствуйте!</p>", {}});
  auto mail = WaitForMail(*server_, to);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->Text("content_type"), "text/html");
  EXPECT_EQ(Lines(mail->Text("body")), "<p>Здравствуйте!</p>");
  EXPECT_EQ(mail->Text("subject"), "");
}

TEST_F(SmtpClientMailTest, LogsInWithUserAndPassword) {
  const struct {
    AuthMode mode;
    std::string mechanism;
  } cases[] = {
      {AuthMode::Password, "LOGIN"},
      // The strongest of what both sides have: the server offers CRAM-MD5, LOGIN and PLAIN.
      {AuthMode::Sasl, "CRAM-MD5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mechanism);
    Settings s = Plain();
    s.SMTPAuthType = c.mode;
    s.Username = server_->User;
    s.Password = server_->Password;
    const std::string to = UniqueAddress("login");
    SendMail(s, {to, "login", "text", {}});
    auto mail = WaitForMail(*server_, to);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->Text("auth_login"), server_->User);
    EXPECT_EQ(mail->Text("auth_mechanism"), c.mechanism);
  }
}

TEST_F(SmtpClientMailTest, RefusedLoginCarriesTheAnswerButNeverThePassword) {
  for (AuthMode mode : {AuthMode::Password, AuthMode::Sasl}) {
    Settings s = Plain();
    s.SMTPAuthType = mode;
    s.Username = server_->User;
    s.Password = "Wrong-Secret-42";
    const std::string to = UniqueAddress("badlogin");
    try {
      SendMail(s, {to, "login", "text", {}});
      ADD_FAILURE() << "a wrong password was accepted";
    } catch (const AuthenticationError& e) {
      EXPECT_EQ(e.Code(), 535);
      EXPECT_NE(std::string(e.what()).find("535"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("Wrong-Secret-42"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(mailtest::MailsFor(*server_, to).empty());
  }
}

TEST_F(SmtpClientMailTest, RefusedRecipientIsReportedAsSuchAndTheSessionGoesOn) {
  SmtpClient client(Plain());
  client.Connect();
  const std::string refused = UniqueAddress("nobody", "refused.test");
  try {
    client.Send({refused, "s", "b", {}});
    FAIL() << "the refused recipient was accepted";
  } catch (const RecipientRefused& e) {
    EXPECT_EQ(e.Code(), 550);
    EXPECT_EQ(e.Address(), refused);
    EXPECT_NE(e.Reply().find("Recipient address rejected"), std::string::npos) << e.Reply();
  }
  // An empty address is attempted, and refused by the server like any other bad recipient.
  EXPECT_THROW(client.Send({"", "s", "b", {}}), RecipientRefused);

  const std::string good = UniqueAddress("after-refusal");
  client.Send({good, "s", "b", {}});
  client.Disconnect();
  EXPECT_TRUE(WaitForMail(*server_, good));
}

TEST_F(SmtpClientMailTest, AddressThatCouldChangeTheDialogueNeverReachesIt) {
  const std::string victim = UniqueAddress("injected");
  const std::string cases[] = {
      UniqueAddress("a") + "\r\nRCPT TO:<" + victim + ">",
      UniqueAddress("b") + "\nRCPT TO:<" + victim + ">",
      UniqueAddress("c") + "\rDATA",
      std::string("d@example.test\0RCPT TO:<", 24) + victim + ">",
      UniqueAddress("e") + "> NOTIFY=NEVER",
  };
  for (const std::string& address : cases) {
    SCOPED_TRACE(address);
    SmtpClient client(Plain());
    client.Connect();
    try {
      client.Send({address, "s", "b", {}});
      ADD_FAILURE() << "sent";
    } catch (const RecipientRefused& e) {
      EXPECT_EQ(e.Code(), 0);  // refused here, not by the server
      EXPECT_EQ(e.Address(), address);
    }
    // The session was not disturbed: the next mail goes out normally.
    const std::string next = UniqueAddress("next");
    client.Send({next, "s", "b", {}});
    EXPECT_TRUE(WaitForMail(*server_, next));
  }
  EXPECT_TRUE(mailtest::MailsFor(*server_, victim).empty());
}

// Needs no server: a port that nobody listens on.
TEST(SmtpClientUnreachable, ClosedPortIsAConnectionError) {
  int port = 0;
  {
    Poco::Net::ServerSocket probe(Poco::Net::SocketAddress("127.0.0.1", 0));
    port = probe.address().port();
  }
  Settings s;
  s.SMTPHost = "127.0.0.1";
  s.SMTPPort = port;
  s.UseTLS = TlsMode::None;
  s.SMTPAuthType = AuthMode::None;
  s.FromAddress = "portal@example.test";
  s.Timeout = std::chrono::seconds(5);

  SmtpClient client(s);
  EXPECT_THROW(client.Connect(), ConnectionError);
  EXPECT_FALSE(client.Connected());
  // The send after a failed connect fails too, and says why the connect failed.
  try {
    client.Send({"x@example.test", "s", "b", {}});
    FAIL() << "sent without a connection";
  } catch (const ConnectionError& e) {
    EXPECT_NE(std::string(e.what()).find("not connected"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
  }
  EXPECT_THROW(SendMail(s, {"x@example.test", "s", "b", {}}), ConnectionError);
  // A bad address is refused before any connection is tried.
  EXPECT_THROW(SendMail(s, {"x@example.test\r\nQUIT", "s", "b", {}}), RecipientRefused);

  s.SMTPPort = 0;
  EXPECT_THROW(SmtpClient(s).Connect(), SettingsError);
}

}  // namespace
