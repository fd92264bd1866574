// The reminder run on the PostgreSQL test server: the run's time is the database server's, not the machine's.
#include <gtest/gtest.h>

#include "platform/db/TestServers.h"
#include "tests/core/reminders/ReminderFixture.h"

using namespace remindertest;

namespace {

class ReminderRunOnPostgreSQL : public ReminderFixture {
 protected:
  void SetUp() override {
    ReminderFixture::SetUp();
    auto params = db::TestScratchDatabase(db::Provider::PostgreSQL, "kr_reminder_clock");
    if (!params) {
      if (db::TestServersRequired()) FAIL() << "KR_REQUIRE_SERVERS=1 but KR_TEST_PG unset";
      GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG unset)";
    }
    pg = db::Connection::Open(*params);
    std::vector<const orm::TableInfo*> tables;
    TServerModel::ForEach([&]<class E>() { tables.push_back(&orm::MappingOf<E>()); });
    orm::CreateTables(pg, *orm::TSQLGeneratorRegister::Instance().GetGenerator("PostgreSQL"), tables);
    ini::IniFile(home / "Server.ini").Update([&](ini::IniFile& f) {
      f.WriteInteger("DB", "DatabaseType", 5);
      f.WriteString("DB", "Server", params->Server);
      f.WriteInteger("DB", "Port", params->Port);
      f.WriteString("DB", "DatabaseName", params->Database);
      f.WriteString("DB", "DatabaseUserName", params->UserName);
      f.WriteString("DB", "DBPassword", params->Password);
    });
    home.Write("Connection.ini", "[PostgreSQL]\nSchema=" + params->Options.at("Schema") + "\n");
  }
  template <class E>
  int PutPg(E e) {
    orm::TObjectManager m(pg, "PostgreSQL");
    m.Save(e);
    return e.Id;
  }
  int MessageTo(int userId, datetime::TDateTime at) {
    TLiteMessages m;
    m.FromUserId = 999;
    m.ToUserId = userId;
    m.MessageName = "hello";
    m.ActionDateTime = at;
    return PutPg(m);
  }

  db::Connection pg;
};

TEST_F(ReminderRunOnPostgreSQL, TheRunTakesTheServersTimeNotTheMachines) {
  // The machine's clock says 2001; the server's is the real time. Messages count within 30 days of the run's time.
  clock->Set(datetime::EncodeDateTime(2001, 1, 1, 10, 0, 0));
  TLiteUsersList u;
  u.UserName = "ivanov";
  const int user = PutPg(u);
  const int recent = MessageTo(user, datetime::Now() - 1.0 / 24);
  const int byMachine = MessageTo(user, datetime::EncodeDateTime(2001, 1, 1, 9, 0, 0));
  auto m = Start();
  ASSERT_NE(DailyLog("2001-1-1").find("<strong>Connected Successfully!</strong><br>"), std::string::npos)
      << DailyLog("2001-1-1");
  EXPECT_TRUE(Reminded("Messages", std::to_string(recent)));
  EXPECT_FALSE(Reminded("Messages", std::to_string(byMachine)));
  const auto on = Reminded("Messages", std::to_string(recent));
  ASSERT_TRUE(on);
  EXPECT_EQ(on->find("2001"), std::string::npos) << *on;  // "Reminded on" the server's date
}

// The server's time is read anew for every day of a trigger's window, also inside the batch's read transaction:
// with a slow step between the reads, the two days' times differ.
TEST_F(ReminderRunOnPostgreSQL, EveryDayOfTheWindowReadsTheServersClockAnew) {
  TLiteUsersList u;
  u.UserName = "petrov";
  const int user = PutPg(u);
  const int metric = PutPg(TLiteUserFields{0, "Metric", 3, 49, std::nullopt, 1});
  TLiteUserFieldMetricTrigger t;
  t.TriggerType = 0;  // daily, open two days
  t.TriggerStartDate = datetime::IncDay(datetime::DateOf(datetime::Now()), -7) + datetime::EncodeTime(9, 30, 0);
  t.TriggerEndDate = datetime::IncDay(datetime::Now(), 365);
  t.UserFieldId = metric;
  t.UserFieldObject = 3;
  t.ElementId = 40;
  t.UserId = user;
  t.AllowedDelayDays = 1;
  PutPg(t);
  std::mutex timesLock;
  std::vector<datetime::TDateTime> times;
  ServerModuleOptions o = Options();
  o.ReminderDayTimeRead = [&](datetime::TDateTime at) {
    {
      std::lock_guard lock(timesLock);
      times.push_back(at);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  auto m = Start(std::move(o));
  std::lock_guard lock(timesLock);
  ASSERT_EQ(times.size(), 2u) << ErrorLog();
  EXPECT_NE(times[0], times[1]);
}

}  // namespace
