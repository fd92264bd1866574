// The test mail of the mail tab against the SMTP server of the test command: the dialog, the form's unsaved
// values, TLS and login, and the messages of a refused login and of a server that cannot be reached.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "config/SendMailUnit.h"
#include "platform/ini/IniFile.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/platform/mail/TestSmtpServer.h"

using namespace configtest;

namespace {

// Each test starts with the window filled for the plain port of the test SMTP server and a dialog
// stub that plays the user. send_ and recipient_ steer the stub; shownRecipient_ and
// recipientSelected_ record what it found when the dialog opened.
class ConfigTestMailMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KR_REQUIRE_SMTP_SERVER(server_);
    App();
    TConfigEnvironment env = TestEnvironment(folder_, rec_);
    // The server's CA file is handed to the window so the TLS cases can check the test server's
    // certificate.
    env.MailCAFile = server_->CAFile;
    // The dialog as a user fills it: shown, the recipient typed over the selected placeholder, sent.
    env.ExecSendMail = [this](TSendMailForm& form) {
      form.FormShow();
      shownRecipient_ = S(form.UserEmail->text());
      // The placeholder must arrive fully selected, so that typing replaces it whole.
      recipientSelected_ = form.UserEmail->selectedText() == form.UserEmail->text();
      if (!send_) {
        form.Button_CloseClick();
        // Both paths end with DoSendEmail, so the window gets the dialog's answer the same way
        // after a close as after a send.
        return form.DoSendEmail();
      }
      form.UserEmail->setText(QString::fromStdString(recipient_));
      form.Button_SendEmailClick();
      return form.DoSendEmail();
    };
    // Server.ini holds a different host and port than the form. A mail that arrives therefore
    // proves the unsaved form values were used, and SMTPPort=1 is checked as unchanged afterwards.
    folder_.Write("Server.ini", "[Mail]\nSMTPPort=1\nSMTPHost=smtp.example.com\n");
    window_ = std::make_unique<TMain>(std::move(env));
    window_->show();
    TMain& m = *window_;
    m.SMTPHost->setText("127.0.0.1");
    m.SMTPPort->setValue(server_->PlainPort);
    m.Box_UseTLS->setCurrentIndex(1);  // utNoTLSSupport
    m.Box_SMTPAuthType->setCurrentIndex(0);
    m.Username->setText(QString::fromStdString(server_->User));
    m.Password->setText(QString::fromStdString(server_->Password));
    m.FromAddress->setText("Портал Korvel <portal@example.test>");
    // Cleared after show() so that nothing reported while loading counts.
    rec_->Errors.clear();
  }
  QString Sent() const { return QString::fromStdString(window_->Texts().Lng_MessageSent); }

  // nullopt when the environment names no test server.
  std::optional<mailtest::TestSmtpServer> server_ = mailtest::ServerFromEnvironment();
  ToolFolder folder_;
  std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
  std::unique_ptr<TMain> window_;
  // A fresh address for each test lets WaitForMail find this test's mail among any others on the
  // server.
  std::string recipient_ = mailtest::UniqueAddress("config");
  bool send_ = true;
  std::string shownRecipient_;
  bool recipientSelected_ = false;
};

TEST_F(ConfigTestMailMailTest, SendsWithTheUnsavedFormValues) {
  window_->Button_SendEmail->click();
  // The dialog opened with the placeholder address.
  EXPECT_EQ(shownRecipient_, std::string(PlaceholderMailAddress));
  EXPECT_TRUE(recipientSelected_);
  EXPECT_TRUE(rec_->Errors.empty()) << S(rec_->Errors.front());
  EXPECT_EQ(rec_->Messages, std::vector<QString>{Sent()});
  const auto mail = mailtest::WaitForMail(*server_, recipient_);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->Text("subject"), "Тест почтового сервера");
  EXPECT_NE(mail->Text("from").find("portal@example.test"), std::string::npos);
  // Nothing of the test reaches Server.ini.
  EXPECT_EQ(ini::IniFile(folder_ / "Server.ini").ReadString("Mail", "SMTPPort", ""), "1");
}

TEST_F(ConfigTestMailMailTest, ImplicitTlsAndStartTlsWithTheServersCertificate) {
  TMain& m = *window_;
  const struct {
    int port, useTls;
    const char* tag;
  } cases[] = {{server_->SmtpsPort, 0, "implicit"}, {server_->StartTlsPort, 2, "starttls"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    rec_->Messages.clear();
    // A new address for each case, so the second wait cannot be satisfied by the first case's
    // mail.
    recipient_ = mailtest::UniqueAddress(c.tag);
    m.SMTPHost->setText("localhost");
    m.SMTPPort->setValue(c.port);
    m.Box_UseTLS->setCurrentIndex(c.useTls);
    m.Button_SendEmail->click();
    EXPECT_TRUE(rec_->Errors.empty()) << S(rec_->Errors.front());
    EXPECT_EQ(rec_->Messages, std::vector<QString>{Sent()});
    EXPECT_TRUE(mailtest::WaitForMail(*server_, recipient_));
  }
}

TEST_F(ConfigTestMailMailTest, ClosingTheDialogSendsNothing) {
  send_ = false;
  window_->Button_SendEmail->click();
  EXPECT_TRUE(rec_->Messages.empty());
  EXPECT_TRUE(rec_->Errors.empty());
  // A short wait is enough here, because the test checks that no mail arrives rather than that one
  // does.
  EXPECT_FALSE(mailtest::WaitForMail(*server_, recipient_, std::chrono::milliseconds(300)));
}

TEST_F(ConfigTestMailMailTest, RefusedLoginAndUnreachableServerAreShown) {
  TMain& m = *window_;
  m.Password->setText("not the password");
  m.Button_SendEmail->click();
  // A refused login gives one error that does not quote the password typed.
  ASSERT_EQ(rec_->Errors.size(), 1u);
  EXPECT_FALSE(rec_->Errors[0].contains("not the password"));
  EXPECT_TRUE(rec_->Messages.empty());

  // A port where nothing listens: the window says why, and a second test can start at once.
  m.Password->setText(QString::fromStdString(server_->Password));
  // Nothing listens on port 1. Errors is not cleared, so the count goes from one to two.
  m.SMTPPort->setValue(1);
  m.Button_SendEmail->click();
  ASSERT_EQ(rec_->Errors.size(), 2u);
  EXPECT_TRUE(rec_->Messages.empty());
  m.SMTPPort->setValue(server_->PlainPort);
  // Back on the right port, the next send succeeds at once, so the failed attempt left nothing in
  // the way.
  m.Button_SendEmail->click();
  EXPECT_EQ(rec_->Messages, std::vector<QString>{Sent()});
  EXPECT_TRUE(mailtest::WaitForMail(*server_, recipient_));
}

}  // namespace
