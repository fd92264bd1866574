// The reminder run against the tests' SMTP server (scripts/servers/smtp-up).
#include <gtest/gtest.h>

#include "tests/core/reminders/ReminderFixture.h"
#include "tests/platform/mail/TestSmtpServer.h"

using namespace remindertest;
using datetime::IncDay;

namespace {

// Each test mails the SMTP server named by the environment; the member is filled in before SetUp
// runs, so SetUp can require it and then send the module's mail to the server's plain port.
class ReminderMail : public ReminderFixture {
 protected:
  void SetUp() override {
    ReminderFixture::SetUp();
    KR_REQUIRE_SMTP_SERVER(server);
    // The requirement is checked first because this line dereferences the optional server.
    MailTo(server->PlainPort);
  }
  std::optional<mailtest::TestSmtpServer> server = mailtest::ServerFromEnvironment();
};

// The two subjects tell the messages mail from the indicators mail, since the test does not rely
// on the order in which they arrive.
const std::string kMessagesSubject = "Уведомление о непрочитанных сообщениях с портала Korvel";
const std::string kIndicatorsSubject = "Напоминания о незаполненных показателях с портала Korvel";

// Counts matches, overlapping ones too, because the search resumes one character past each match:
// Count("aaa", "aa") is 2.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ReminderMail, TwoRemindersOnceAndNotAgainAfterARestart) {
  const std::string address = mailtest::UniqueAddress("ivanov");
  const int user = User("ivanov");
  Worker(user, {address});
  // Date-times count in days, so 0.1 puts the three unread messages 2.4 hours apart, all on the
  // day before Today(); each body below expects the count [3].
  for (int i = 0; i < 3; ++i) Message(user, IncDay(Today(), -1) + 0.1 * i);
  const int metric = Metric();
  Daily(user, metric, 2);

  {
    // The block ends the first module before the restart, so the restarted module finds only what
    // the first one left in Reminders.ini.
    auto m = Start();
    ASSERT_TRUE(m->MessagesServerTimer.Enabled()) << ErrorLog();
    const auto mails = mailtest::MailsFor(*server, address);
    ASSERT_EQ(mails.size(), 2u) << DailyLog();
    // If neither subject matches, these two picks land on the same mail and the checks below fail.
    const auto& messages = mails[0].Text("subject") == kMessagesSubject ? mails[0] : mails[1];
    const auto& indicators = mails[0].Text("subject") == kMessagesSubject ? mails[1] : mails[0];
    EXPECT_EQ(messages.Text("subject"), kMessagesSubject);
    EXPECT_EQ(indicators.Text("subject"), kIndicatorsSubject);
    // Line feed and carriage return between the parts: two line breaks on the wire (as the server decoded them).
    EXPECT_EQ(messages.Text("body"),
              "Здравствуйте!\r\n\r\nНа данный момент у Вас имеются непрочитанные сообщения на корпоративном портале "
              "Korvel: [3].\r\n\r\nВы можете ознакомиться с их содержанием зайдя на портал под своей учётной записью.");
    EXPECT_EQ(indicators.Text("body"),
              "Здравствуйте!\r\n\r\nНа данный момент у Вас имеются незаполненные показатели на корпоративном портале "
              "Korvel: [3].\r\n\r\nВы можете заполнить их зайдя на портал под своей учётной записью.");
    // bare_line_feeds is the server's count of lone LF characters in the received mail, so zero
    // means every line break went out as CR LF.
    for (const auto& mail : mails) {
      EXPECT_EQ(mail.Text("charset"), "utf-8");
      EXPECT_EQ(mail.Text("content_type"), "text/plain");
      EXPECT_EQ(mail.Text("mail_from"), "portal@korvel.test");
      EXPECT_EQ(mail.Number("bare_line_feeds"), 0);
    }
    // Each mail that is sent adds one "Done<br>" line to the day's log, so two mails give two.
    EXPECT_EQ(Count(DailyLog(), "Done<br>"), 2u);

    // A second run of the same module finds both reminders recorded and sends nothing.
    RunAgain(*m);
    EXPECT_EQ(mailtest::MailsFor(*server, address).size(), 2u);
  }
  // A restart: Reminders.ini still covers them.
  Start();
  EXPECT_EQ(mailtest::MailsFor(*server, address).size(), 2u);
  // The restart writes to the same day's log, so two "Sending email" lines in all means it sent
  // none.
  EXPECT_EQ(Count(DailyLog(), "Sending email"), 2u);
}

// Two servers on one database, each in its own start folder: node 2's runs write no log, keep no Reminders.ini and
// send nothing, before and after node 0 mails each reminder once.
TEST_F(ReminderMail, OnlyNodeZeroOfTwoOnOneDatabaseMails) {
  const std::string address = mailtest::UniqueAddress("sidorov");
  const int user = User("sidorov");
  Worker(user, {address});
  Message(user, IncDay(Today(), -1));
  Daily(user, Metric(), 2);
  // Node 2 gets a start folder of its own, with a Languages folder and a copy of Server.ini, so
  // both nodes start with the same settings.
  TempFolder node2;
  fs::create_directory(node2 / "Languages");
  fs::copy_file(home / "Server.ini", node2 / "Server.ini");
  auto options = Options();
  options.StartPath = node2.path();
  options.NodeNumber = 2;
  auto second = Start(std::move(options));
  // Node 2 runs twice before node 0 exists, and no mail arrives.
  RunAgain(*second);
  EXPECT_TRUE(mailtest::MailsFor(*server, address).empty());

  auto first = Start();
  EXPECT_EQ(mailtest::MailsFor(*server, address).size(), 2u) << DailyLog();
  // This is node 2's third run, counting its start, which matches the RunCount of 3 checked at the
  // end.
  RunAgain(*second);
  RunAgain(*first);
  EXPECT_EQ(mailtest::MailsFor(*server, address).size(), 2u);
  EXPECT_EQ(Count(DailyLog(), "Sending email"), 2u);
  EXPECT_FALSE(fs::exists(node2 / "log"));
  EXPECT_FALSE(fs::exists(node2 / "Reminders.ini"));
  EXPECT_TRUE(fs::exists(home / "Reminders.ini"));
  EXPECT_EQ(second->MessagesServerTimer.RunCount(), 3u);  // its timer runs, and does nothing
}

// A slot that the schedule gives twice on one day has one key and counts once: every 0 days (the start day has
// several slots) and the 31st together with the month's last day.
TEST_F(ReminderMail, ASlotTwiceInADayCountsOnce) {
  // 31 March is both a 31st and the month's last day, so the monthly trigger's two rules both fall
  // on the run day.
  clock->Set(datetime::EncodeDateTime(2026, 3, 31, 10, 0, 0));
  const std::string address = mailtest::UniqueAddress("petrova");
  const int user = User("petrova");
  Worker(user, {address});
  const int metric = Metric();
  // Every trigger made here starts at 9:30 on the run day and ends on 3 April; each one is told
  // apart only by its type and element id.
  auto trigger = [&](int type, int element) {
    TLiteUserFieldMetricTrigger t;
    t.TriggerType = type;
    t.TriggerStartDate = datetime::EncodeDateTime(2026, 3, 31, 9, 30, 0);
    t.TriggerEndDate = datetime::EncodeDate(2026, 4, 3);
    t.UserFieldId = metric;
    t.UserFieldObject = 3;
    t.ElementId = element;
    t.UserId = user;
    return t;
  };
  auto everyZeroDays = trigger(1, 40);
  everyZeroDays.TriggerFrequencyDays = 0;
  Put(everyZeroDays);
  auto monthly = trigger(3, 41);
  monthly.n31 = true;
  monthly.LastDayOfMonth = true;
  Put(monthly);
  Start();
  const auto mails = mailtest::MailsFor(*server, address);
  ASSERT_EQ(mails.size(), 1u) << DailyLog("2026-3-31");
  // Two triggers, each slot counted once, give [2] in the body and two keys in the Indicators
  // section.
  EXPECT_NE(mails[0].Text("body").find("Korvel: [2]."), std::string::npos) << mails[0].Text("body");
  EXPECT_EQ(ini::IniFile(home / "Reminders.ini").ReadSection("Indicators").size(), 2u);
}

TEST_F(ReminderMail, RefusedAddressIsLoggedAndTheNextUsersAreMailed) {
  const std::string first = mailtest::UniqueAddress("first"), last = mailtest::UniqueAddress("last"),
                    second = mailtest::UniqueAddress("second"), injected = mailtest::UniqueAddress("injected");
  const int u1 = User("first"), u2 = User("refused"), u3 = User("injecting"), u4 = User("last");
  Worker(u1, {first});
  // refused.test is the domain the server refuses (the log line checked below holds its 550), and
  // the run moves on to the next user without trying this worker's second address.
  Worker(u2, {mailtest::UniqueAddress("nobody", "refused.test"), second});  // the second is not tried
  // The address carries CR LF and a second RCPT command; the injected recipient must get nothing,
  // and the logged error must have no CR and an escaped angle bracket.
  Worker(u3, {"x@example.test\r\nRCPT TO:<" + injected + ">"});
  Worker(u4, {last});
  // One day before the run time, since date-times count in days.
  const int m1 = Message(u1, RunTime() - 1), m2 = Message(u2, RunTime() - 1), m3 = Message(u3, RunTime() - 1),
            m4 = Message(u4, RunTime() - 1);

  auto m = Start();
  EXPECT_TRUE(m->MessagesServerTimer.Enabled()) << ErrorLog();
  EXPECT_EQ(mailtest::MailsFor(*server, first).size(), 1u);
  EXPECT_EQ(mailtest::MailsFor(*server, last).size(), 1u);
  EXPECT_TRUE(mailtest::MailsFor(*server, second).empty());
  EXPECT_TRUE(mailtest::MailsFor(*server, injected).empty());

  const auto lines = LogLines(DailyLog());
  // Returns the log line that follows the first "Sending email" line for that user, or "(no line)"
  // when there is none.
  auto after = [&](int user) {
    const std::string sending = "Sending email to UserId=" + std::to_string(user) + "...";
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == sending) return lines[i + 1];
    return std::string("(no line)");
  };
  EXPECT_EQ(after(u1), "Done<br>");
  // rfind with position 0 tests whether the line starts with the prefix.
  EXPECT_EQ(after(u2).rfind("<strong>Mail Server Error</strong> ", 0), 0u) << after(u2);
  EXPECT_NE(after(u2).find("550"), std::string::npos) << after(u2);
  EXPECT_EQ(after(u3).rfind("<strong>Mail Server Error</strong> ", 0), 0u) << after(u3);
  EXPECT_EQ(after(u3).find('\r'), std::string::npos);
  EXPECT_NE(after(u3).find("&lt;"), std::string::npos) << after(u3);  // the address, escaped
  EXPECT_EQ(after(u4), "Done<br>");

  // Only mailed messages are recorded, so the refused ones stay due for the next run.
  EXPECT_TRUE(Reminded("Messages", std::to_string(m1)));
  EXPECT_FALSE(Reminded("Messages", std::to_string(m2)));
  EXPECT_FALSE(Reminded("Messages", std::to_string(m3)));
  EXPECT_TRUE(Reminded("Messages", std::to_string(m4)));

  // The refused users are tried again; the others are not mailed twice.
  RunAgain(*m);
  EXPECT_EQ(mailtest::MailsFor(*server, first).size(), 1u);
  // The refused user's send line shows up once in each of the two runs.
  EXPECT_EQ(Count(DailyLog(), "Sending email to UserId=" + std::to_string(u2) + "..."), 2u);
}

TEST_F(ReminderMail, RefusedLoginEndsTheRunAndSwitchesTheTimerOff) {
  const std::string address = mailtest::UniqueAddress("login");
  const int user = User("login");
  Worker(user, {address});
  const int message = Message(user, RunTime() - 1);
  SetIni("Mail", "SMTPAuthType", "0");
  SetIni("Mail", "Username", server->User);
  SetIni("Mail", "Password", "Wrong-Password-7");
  auto m = Start();
  EXPECT_FALSE(m->MessagesServerTimer.Enabled());
  // A refused login fails the whole run: the error log names the timer, and the timer is switched
  // off.
  EXPECT_NE(ErrorLog().find("TUniThreadTimer.OnTimer (MessagesServerTimer)"), std::string::npos) << ErrorLog();
  EXPECT_EQ(ErrorLog().find("Wrong-Password-7"), std::string::npos);
  EXPECT_EQ(DailyLog().find("Wrong-Password-7"), std::string::npos);
  EXPECT_TRUE(mailtest::MailsFor(*server, address).empty());
  EXPECT_FALSE(Reminded("Messages", std::to_string(message)));
  const auto lines = LogLines(DailyLog());
  ASSERT_FALSE(lines.empty());
  // The log stops at the send line, with no Done or Finished line after it.
  EXPECT_EQ(lines.back(), "Sending email to UserId=" + std::to_string(user) + "...");
  EXPECT_FALSE(m->ServerConnection.IsOpen());
}

TEST_F(ReminderMail, ImplicitTlsWithTheTestAuthority) {
  const std::string address = mailtest::UniqueAddress("tls");
  const int user = User("tls");
  Worker(user, {address});
  Message(user, RunTime() - 1);
  SetIni("Mail", "SMTPPort", std::to_string(server->SmtpsPort));
  // Here the connection goes to the SMTPS port, and the test authority's CA file is passed through
  // the start options.
  SetIni("Mail", "UseTLS", "0");
  SetIni("Mail", "SMTPAuthType", "0");
  SetIni("Mail", "Username", server->User);
  SetIni("Mail", "Password", server->Password);
  auto options = Options();
  options.MailCAFile = server->CAFile;
  auto m = Start(std::move(options));
  const auto mails = mailtest::MailsFor(*server, address);
  ASSERT_EQ(mails.size(), 1u) << DailyLog() << ErrorLog();
  // The server records the TLS session it saw and the login name it was given, and the password
  // must not appear in the day's log.
  EXPECT_NE(mails[0].Text("tls"), "none");
  EXPECT_EQ(mails[0].Text("auth_login"), server->User);
  EXPECT_EQ(DailyLog().find(server->Password), std::string::npos);
}

}  // namespace
