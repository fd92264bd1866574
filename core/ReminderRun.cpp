// The reminder run of MessagesServerTimer: mails each user one reminder of unread messages and one of due metric
// values that no earlier run covered, records what was covered in Reminders.ini and logs its progress in the
// daily log. The timer holds its run lock around the whole run. Users are read in batches, one query per batch
// for what is asked per user, each batch's reads in one read transaction that ends before its mails go; the order
// of the log, the mails and the records is the users' order all the same.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/ConnectionOptions.h"
#include "core/DatabaseKinds.h"
#include "core/Entities.h"
#include "core/MetricValues.h"
#include "core/ReminderFiles.h"
#include "core/ServerModule.h"
#include "core/ServerSettings.h"
#include "core/SessionDatabase.h"
#include "core/TriggerSchedule.h"
#include "platform/mail/MailError.h"
#include "platform/mail/SmtpClient.h"
#include "platform/orm/ObjectManager.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kRemindersSizeLimit = 50000;
constexpr std::size_t kUsersPerBatch = 500;

// The reminders of one kind that one user gets in this run.
struct TUserReminder {
  int Count = 0;
  std::vector<std::string> Keys;  // what the mail covers, recorded once the mail is through
};

// The users of one batch that get a reminder, in the users' order, with what it covers.
using TBatchReminders = std::vector<std::pair<int, TUserReminder>>;

// Closes the connection on every way out of the run.
struct TConnectionCloser {
  db::Connection& c;
  ~TConnectionCloser() { c.Close(); }
};

std::string MailBody(const std::string& hello, const std::string& info, int count, const std::string& view) {
  // Line feed, then carriage return: the separator the mails have always had.
  const std::string separator = "\n\r";
  return hello + separator + info + ": [" + std::to_string(count) + "]." + separator + view;
}

}  // namespace

void TUniServerModule::RunReminders() {
  SMTPError = false;
  if (options_.NodeNumber != 0) return;

  const std::vector<std::string> secrets{MailPassword};
  TDailyLog log(startPath_ / "log" / ("server-" + GenerateDateFileName() + ".html"));
  log.Save("<strong>" + datetime::DateTimeToStr(MachineClock().Now(), formats_) +
           "</strong> - Messages Timer Started<br>");

  // Mail check: connect once as a mail would, send nothing.
  const bool placeholder = MailFromAddress == PlaceholderMailAddress;
  if (placeholder) {
    log.Save("<strong>No Mail Server configured</strong><br>");
    SMTPError = true;
  } else {
    log.Save("Checking Mail Server...<br>");
    try {
      mail::SmtpClient check(MailSettings());
      check.Connect();
      check.Disconnect();
    } catch (const mail::MailError& e) {
      log.Save("<strong>Mail Server Error</strong> " + LogText(e.what(), secrets) + "<br>");
      SMTPError = true;
    }
  }

  // The database connection, from [DB] as it is now.
  log.Save("Connecting to Database...");
  const ServerSettings settings = ReadServerSettings(startPath_);
  const TDatabaseKind kind = DatabaseKindOf(settings.DB.DatabaseType);
  db::ConnectionParams params;
  params.ProviderName = kind.ProviderName;
  params.Server = settings.DB.Server;
  params.Port = settings.DB.Port;
  params.Database = settings.DB.DatabaseName;
  params.UserName = settings.DB.DatabaseUserName;
  params.Password = settings.DB.DBPassword;
  if (kind.ProviderName == "SQLite") params.Options["BusyTimeout"] = "5000";
  if (!kind.ProviderName.empty()) ApplyConnectionOptions(startPath_, params, /*createIfMissing=*/false);
  ServerDialect = DialectNameOfProvider(kind.ProviderName);
  const std::vector<std::string> logSecrets{MailPassword, settings.DB.DBPassword};

  TConnectionCloser closer{ServerConnection};
  try {
    if (settings.HasProblem("DB", "DBPassword"))
      throw db::DbError("[DB] DBPassword: the protected password cannot be read on this machine");
    if (kind.ProviderName.empty())
      throw db::DbError("[DB] DatabaseType " + std::to_string(settings.DB.DatabaseType) + " is no database kind");
    ServerConnection = db::Connection::Open(params);
  } catch (const std::exception& e) {
    log.Save("<strong>Failed to connect to Database </strong> " + LogText(e.what(), logSecrets) + "<br>");
  }

  if (ServerConnection.IsOpen()) {
    log.Save("<strong>Connected Successfully!</strong><br>");
    orm::TObjectManager m(ServerConnection, ServerDialect);
    TRemindersFile reminders(startPath_ / "Reminders.ini");
    log.Save("Checking new messages...<br>");
    const datetime::TDateTime t = GetCurrentDateTime();
    const std::string remindedOn = "Reminded on " + datetime::DateTimeToStr(t, formats_);
    // Keys counted earlier in this run count as recorded, also when their mail did not go through.
    std::unordered_set<std::string> counted;

    // Sends one reminder, logs it and records what it covered: when a mail went through, when the user has no
    // address, and when no mail server is configured; not when every attempted mail failed.
    auto remind = [&](int userId, const std::vector<std::string>& addresses, const std::string& title,
                      const std::string& body, const char* section, const TUserReminder& r) {
      log.Save("Sending email to UserId=" + std::to_string(userId) + "...");
      const TSendMailResult sent = SendMailTo(addresses, title, body);
      if (sent.Refusal)
        log.Save("<strong>Mail Server Error</strong> " + LogText(*sent.Refusal, logSecrets) + "<br>");
      else
        log.Add("Done<br>");
      if (placeholder || sent.Accepted > 0 || sent.Addresses == 0) reminders.Record(section, r.Keys, remindedOn);
    };
    // Users are taken in batches: one query per batch for what would otherwise be read per user, in the same order.
    auto batches = [&](const std::vector<TLiteUsersList>& users, auto&& each) {
      for (std::size_t first = 0; first < users.size(); first += kUsersPerBatch) {
        const std::size_t last = std::min(users.size(), first + kUsersPerBatch);
        std::vector<int> ids;
        for (std::size_t i = first; i < last; ++i) ids.push_back(users[i].Id);
        each(std::span<const TLiteUsersList>(users.data() + first, last - first), ids);
      }
    };
    // The addresses of the batch's users, read only when someone of them gets a mail (none without a mail server).
    auto addressesOf = [&](const TBatchReminders& due, const std::vector<int>& ids) {
      std::map<int, std::vector<std::string>> addresses;
      if (!placeholder && !due.empty()) addresses = MailAddressesOf(ids);
      return addresses;
    };

    // Unread messages of the last 30 days up to the midnight that begins the day after tomorrow.
    const datetime::TDateTime from = datetime::IncDay(datetime::DateOf(t), -30);
    const datetime::TDateTime to = datetime::IncDay(datetime::DateOf(t), 2);
    const bool inSql = ServerDialect != "SQLite";  // SQLite keeps date-times in several forms: compared here
    auto ms = [](datetime::TDateTime v) { return std::llround(v * datetime::MSecsPerDay); };
    const std::int64_t fromMs = ms(from), toMs = ms(to);
    batches(m.Find<TLiteUsersList>().OrderBy("Id").Select({"UserName"}).List(),
            [&](std::span<const TLiteUsersList> users, const std::vector<int>& ids) {
      TBatchReminders due;
      std::map<int, std::vector<std::string>> addresses;
      {
        const db::ReadTransaction reads(ServerConnection);
        auto criteria = m.Find<TLiteMessages>();
        criteria.Where(orm::In("ToUserId", ids) && orm::Eq("ToMessageRead", false));
        if (inSql)
          criteria.Where(orm::Ge("ActionDateTime", orm::TDateTimeValue{from}) &&
                         orm::Le("ActionDateTime", orm::TDateTimeValue{to}));
        std::map<int, std::vector<int>> unread;  // user -> message Ids in database order
        for (const TLiteMessages& message : criteria.OrderBy("Id").Select({"ToUserId", "ActionDateTime"}).List()) {
          if (!inSql) {
            const std::int64_t at = ms(message.ActionDateTime);
            if (at < fromMs || at > toMs) continue;
          }
          unread[message.ToUserId].push_back(message.Id);
        }
        for (const TLiteUsersList& user : users) {
          TUserReminder r;
          for (int id : unread[user.Id]) {
            std::string key = std::to_string(id);
            if (reminders.IsRecorded("Messages", key) || !counted.insert("M" + key).second) continue;
            ++r.Count;
            r.Keys.push_back(std::move(key));
          }
          if (r.Count > 0) due.emplace_back(user.Id, std::move(r));
        }
        addresses = addressesOf(due, ids);
      }
      for (const auto& [userId, r] : due)
        remind(userId, addresses[userId], Lng_NewMessagesTitle,
               MailBody(Lng_Hello, Lng_NewMessagesInfo, r.Count, Lng_ViewMessagesInfo), "Messages", r);
    });
    log.Save("Messages check complete<br>");

    // Due metric values: each trigger's slots of today and of the AllowedDelayDays days before it.
    log.Save("Checking new indicators...<br>");
    const TMetricValues single(TSessionDatabase(ServerConnection, ServerDialect));
    batches(m.Find<TLiteUsersList>().OrderBy("Id").Select({"UserName"}).List(),
            [&](std::span<const TLiteUsersList> users, const std::vector<int>& ids) {
      TBatchReminders dueUsers;
      std::map<int, std::vector<std::string>> addresses;
      {
        const db::ReadTransaction reads(ServerConnection);
        std::map<int, std::vector<TLiteUserFieldMetricTrigger>> triggersOf;
        std::vector<TLiteUserFieldMetricTrigger> due;
        int longestDelay = 0;
        for (auto& trigger : m.Find<TLiteUserFieldMetricTrigger>().Where(orm::In("UserId", ids)).OrderBy("Id").List()) {
          if (trigger.AllowedDelayDays < 0) continue;
          longestDelay = std::max(longestDelay, trigger.AllowedDelayDays);
          due.push_back(trigger);
          triggersOf[trigger.UserId].push_back(std::move(trigger));
        }
        // The stored values of the whole window, read once; a slot outside it is asked for on its own.
        const datetime::TDateTime today = datetime::DateOf(GetCurrentDateTime());
        const TPeriodValues values(single, due, datetime::IncDay(today, -longestDelay), today);
        for (const TLiteUsersList& user : users) {
          TUserReminder r;
          for (const TLiteUserFieldMetricTrigger& trigger : triggersOf[user.Id]) {
            for (int k = 0; k <= trigger.AllowedDelayDays; ++k) {
              const datetime::TDateTime e = datetime::IncDay(datetime::DateOf(GetCurrentDateTime()), -k);
              const int slots = TriggerSlotsOnDay(trigger, e);
              for (int i = 0; i < slots; ++i) {
                const datetime::TDateTime s = TriggerSlotTime(trigger, e);
                std::string key = SlotReminderKey(s, user.Id, trigger.UserFieldId, trigger.UserFieldObject,
                                                  trigger.ElementId, formats_);
                // The stored-value test comes last: the outcome is the same, and the others cost nothing.
                if (reminders.IsRecorded("Indicators", key) || counted.contains("I" + key)) continue;
                if (values.ValueEntered({s, user.Id, trigger.UserFieldId, trigger.UserFieldObject, trigger.ElementId}))
                  continue;
                counted.insert("I" + key);
                ++r.Count;
                r.Keys.push_back(std::move(key));
              }
            }
          }
          if (r.Count > 0) dueUsers.emplace_back(user.Id, std::move(r));
        }
        addresses = addressesOf(dueUsers, ids);
      }
      for (const auto& [userId, r] : dueUsers)
        remind(userId, addresses[userId], Lng_NewIndicatorsTitle,
               MailBody(Lng_Hello, Lng_NewIndicatorsInfo, r.Count, Lng_ViewIndicatorsInfo), "Indicators", r);
    });
    log.Save("Indicators check complete<br>");
  }

  ServerConnection.Close();
  log.Save("<strong>" + datetime::DateTimeToStr(MachineClock().Now(), formats_) +
           "</strong> - Messages Timer Finished!<br><br><br>");
  const fs::path remindersFile = startPath_ / "Reminders.ini";
  if (FileSizeOf(remindersFile) > kRemindersSizeLimit) {
    log.Save("Deleteing Reminders.ini...");
    std::error_code ec;
    fs::remove(remindersFile, ec);  // a failed delete is tried again after the next run
    log.Save("Done.<br><br><br>");
  }
}
