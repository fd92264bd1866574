// The reminder run of MessagesServerTimer: mails each user one reminder of unread messages and one of due metric
// values that no earlier run covered, records what was covered in Reminders.ini and logs its progress in the
// daily log. The timer holds its run lock around the whole run. Users are read in batches, one query per batch
// for what is asked per user, each batch's reads in one read transaction that ends before its mails go; the order
// of the log, the mails and the records is the users' order all the same.
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/entities/Entities.h"
#include "core/messenger/MessageWindow.h"
#include "core/metrics/DueSlotCount.h"
#include "core/metrics/MetricValues.h"
#include "core/metrics/TriggerSchedule.h"
#include "core/reminders/ReminderFiles.h"
#include "core/server/ServerModule.h"
#include "core/session/SessionDatabase.h"
#include "core/settings/ConnectionOptions.h"
#include "core/settings/DatabaseKinds.h"
#include "core/settings/ServerSettings.h"
#include "platform/db/ServerTime.h"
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

// Calls each(users, ids) for the users in batches of kUsersPerBatch, in their order.
template <class Each>
void ForEachBatch(const std::vector<TLiteUsersList>& users, Each&& each) {
  for (std::size_t first = 0; first < users.size(); first += kUsersPerBatch) {
    const std::size_t last = std::min(users.size(), first + kUsersPerBatch);
    std::vector<int> ids;
    for (std::size_t i = first; i < last; ++i) ids.push_back(users[i].Id);
    each(std::span<const TLiteUsersList>(users.data() + first, last - first), ids);
  }
}

}  // namespace

// One run, step by step; the module's connection, mail and texts are its own.
class TReminderRun {
 public:
  explicit TReminderRun(TUniServerModule& module)
      : m_(module),
        log_(module.startPath_ / "log" / ("server-" + module.GenerateDateFileName() + ".html")),
        placeholder_(module.MailFromAddress == PlaceholderMailAddress),
        secrets_{module.MailPassword} {}

  void Run() {
    log_.Save("<strong>" + Now() + "</strong> - Messages Timer Started<br>");
    CheckMailServer();
    {
      TConnectionCloser closer{m_.ServerConnection};
      if (Connect()) {
        orm::TObjectManager manager(m_.ServerConnection, m_.ServerDialect);
        TRemindersFile reminders(m_.startPath_ / "Reminders.ini");
        RemindOfMessages(manager, reminders);
        RemindOfIndicators(manager, reminders);
      }
    }
    log_.Save("<strong>" + Now() + "</strong> - Messages Timer Finished!<br><br><br>");
    TrimRemindersFile();
  }

 private:
  std::string Now() const { return datetime::DateTimeToStr(m_.MachineClock().Now(), m_.formats_); }

  // Connects once as a mail would, sends nothing.
  void CheckMailServer() {
    if (placeholder_) {
      log_.Save("<strong>No Mail Server configured</strong><br>");
      m_.SMTPError = true;
      return;
    }
    log_.Save("Checking Mail Server...<br>");
    try {
      mail::SmtpClient check(m_.MailSettings());
      check.Connect();
      check.Disconnect();
    } catch (const mail::Cancelled&) {
      throw;  // the server is stopping: the run ends here
    } catch (const mail::MailError& e) {
      log_.Save("<strong>Mail Server Error</strong> " + LogText(e.what(), secrets_) + "<br>");
      m_.SMTPError = true;
    }
  }

  // The database connection, from [DB] as it is now.
  bool Connect() {
    log_.Save("Connecting to Database...");
    const ServerSettings settings = ReadServerSettings(m_.startPath_);
    const std::optional<db::Provider> provider = ProviderOfDatabaseType(settings.DB.DatabaseType);
    db::ConnectionParams params;
    if (provider) params.ProviderName = db::ProviderName(*provider);
    params.Server = settings.DB.Server;
    params.Port = settings.DB.Port;
    params.Database = settings.DB.DatabaseName;
    params.UserName = settings.DB.DatabaseUserName;
    params.Password = settings.DB.DBPassword;
    if (provider == db::Provider::SQLite) params.Options["BusyTimeout"] = "5000";
    if (provider) ApplyConnectionOptions(m_.startPath_, params, /*createIfMissing=*/false);
    m_.ServerDialect = provider ? DialectNameOf(*provider) : "";
    secrets_ = {m_.MailPassword, settings.DB.DBPassword};
    try {
      if (settings.HasProblem("DB", "DBPassword"))
        throw db::DbError("[DB] DBPassword: the protected password cannot be read on this machine");
      if (!provider)
        throw db::DbError("[DB] DatabaseType " + std::to_string(settings.DB.DatabaseType) + " is no database kind");
      m_.ServerConnection = db::Connection::Open(params);
      // The run goes through every user: a longer bound than a browser's request, but one all the same.
      m_.ServerConnection.SetStatementBound(std::chrono::minutes(2));
    } catch (const std::exception& e) {
      log_.Save("<strong>Failed to connect to Database </strong> " + LogText(e.what(), secrets_) + "<br>");
      return false;
    }
    log_.Save("<strong>Connected Successfully!</strong><br>");
    return true;
  }

  // Unread messages of the message window of the run's time.
  void RemindOfMessages(orm::TObjectManager& m, TRemindersFile& reminders) {
    log_.Save("Checking new messages...<br>");
    const datetime::TDateTime t = m_.GetCurrentDateTime();
    remindedOn_ = "Reminded on " + datetime::DateTimeToStr(t, m_.formats_);
    const TMessageWindow window = MessageWindowOf(t);
    const bool inSql = ComparesDateTimesInSql(m_.ServerDialect);
    ForEachBatch(Users(m), [&](std::span<const TLiteUsersList> users, const std::vector<int>& ids) {
      TBatchReminders due;
      std::map<int, std::vector<std::string>> addresses;
      {
        const db::ReadTransaction reads(m_.ServerConnection);
        auto criteria = m.Find<TLiteMessages>();
        criteria.Where(orm::In("ToUserId", ids) && orm::Eq("ToMessageRead", false));
        LimitToMessageWindow(criteria, inSql, window);
        std::map<int, std::vector<int>> unread;  // user -> message Ids in database order
        for (const TLiteMessages& message : criteria.OrderBy("Id").Select({"ToUserId", "ActionDateTime"}).List()) {
          if (!inSql && !window.Contains(message.ActionDateTime)) continue;
          unread[message.ToUserId].push_back(message.Id);
        }
        for (const TLiteUsersList& user : users) {
          TUserReminder r;
          for (int id : unread[user.Id]) {
            std::string key = std::to_string(id);
            if (reminders.IsRecorded("Messages", key) || !counted_.insert("M" + key).second) continue;
            ++r.Count;
            r.Keys.push_back(std::move(key));
          }
          if (r.Count > 0) due.emplace_back(user.Id, std::move(r));
        }
        addresses = AddressesOf(due, ids);
      }
      for (const auto& [userId, r] : due)
        Remind(reminders, userId, addresses[userId], m_.Lng_NewMessagesTitle,
               MailBody(m_.Lng_Hello, m_.Lng_NewMessagesInfo, r.Count, m_.Lng_ViewMessagesInfo), "Messages", r);
    });
    log_.Save("Messages check complete<br>");
  }

  // Due metric values: each trigger's slots of today and of the AllowedDelayDays days before it, each slot once.
  void RemindOfIndicators(orm::TObjectManager& m, TRemindersFile& reminders) {
    log_.Save("Checking new indicators...<br>");
    const TMetricValues single(TSessionDatabase(m_.ServerConnection, m_.ServerDialect));
    ForEachBatch(Users(m), [&](std::span<const TLiteUsersList> users, const std::vector<int>& ids) {
      TBatchReminders dueUsers;
      std::map<int, std::vector<std::string>> addresses;
      {
        const db::ReadTransaction reads(m_.ServerConnection);
        std::map<int, std::vector<TLiteUserFieldMetricTrigger>> triggersOf;
        std::vector<TLiteUserFieldMetricTrigger> due;
        for (auto& trigger : m.Find<TLiteUserFieldMetricTrigger>().Where(orm::In("UserId", ids)).OrderBy("Id").List()) {
          if (trigger.AllowedDelayDays < 0) continue;
          due.push_back(trigger);
          triggersOf[trigger.UserId].push_back(std::move(trigger));
        }
        // The stored values of the whole window, read once; a slot outside it is asked for on its own.
        const datetime::TDateTime today = datetime::DateOf(m_.GetCurrentDateTime());
        const TPeriodValues values(single, due, WindowFirstDay(due, today), today);
        for (const TLiteUsersList& user : users) {
          TUserReminder r;
          for (const TLiteUserFieldMetricTrigger& trigger : triggersOf[user.Id]) {
            ForEachWindowSlot(trigger, user.Id, [&] { return DayTime(); },
                              [&](const TSlotKey& slot, int /*times*/) {
              std::string key = SlotReminderKey(slot.SlotTime, user.Id, trigger.UserFieldId, trigger.UserFieldObject,
                                                trigger.ElementId, m_.formats_);
              // The stored-value test comes last: the outcome is the same, and the others cost nothing.
              if (reminders.IsRecorded("Indicators", key) || counted_.contains("I" + key)) return;
              if (values.ValueEntered(slot)) return;
              counted_.insert("I" + key);
              ++r.Count;
              r.Keys.push_back(std::move(key));
            });
          }
          if (r.Count > 0) dueUsers.emplace_back(user.Id, std::move(r));
        }
        addresses = AddressesOf(dueUsers, ids);
      }
      for (const auto& [userId, r] : dueUsers)
        Remind(reminders, userId, addresses[userId], m_.Lng_NewIndicatorsTitle,
               MailBody(m_.Lng_Hello, m_.Lng_NewIndicatorsInfo, r.Count, m_.Lng_ViewIndicatorsInfo), "Indicators",
               r);
    });
    log_.Save("Indicators check complete<br>");
  }

  // The server's time for one day of a trigger's window, read anew for every day. It is read inside the batch's
  // read transaction, so by the statement's own clock (PostgreSQL's NOW() would stand still there).
  datetime::TDateTime DayTime() {
    const datetime::TDateTime local = m_.MachineClock().Now();
    std::optional<datetime::TDateTime> server;
    if (m_.ServerConnection.IsOpen()) server = db::QueryStatementTime(m_.ServerConnection, m_.ServerDialect);
    const datetime::TDateTime t = server.value_or(local);
    if (m_.options_.ReminderDayTimeRead) m_.options_.ReminderDayTimeRead(t);
    return t;
  }

  static std::vector<TLiteUsersList> Users(orm::TObjectManager& m) {
    return m.Find<TLiteUsersList>().OrderBy("Id").Select({"UserName"}).List();
  }

  // The addresses of the batch's users, read only when someone of them gets a mail (none without a mail server).
  std::map<int, std::vector<std::string>> AddressesOf(const TBatchReminders& due, const std::vector<int>& ids) {
    if (placeholder_ || due.empty()) return {};
    return m_.MailAddressesOf(ids);
  }

  // Sends one reminder, logs it and records what it covered: when a mail went through, when the user has no
  // address, and when the mail check failed (no mail server configured, or none reachable): the run then counts
  // and records as if it had mailed. Not when every attempted mail failed.
  void Remind(TRemindersFile& reminders, int userId, const std::vector<std::string>& addresses,
              const std::string& title, const std::string& body, const char* section, const TUserReminder& r) {
    log_.Save("Sending email to UserId=" + std::to_string(userId) + "...");
    const TSendMailResult sent = m_.SendMailTo(addresses, title, body);
    if (sent.Refusal)
      log_.Save("<strong>Mail Server Error</strong> " + LogText(*sent.Refusal, secrets_) + "<br>");
    else
      log_.Add("Done<br>");
    if (m_.SMTPError || sent.Accepted > 0 || sent.Addresses == 0) reminders.Record(section, r.Keys, remindedOn_);
  }

  // A file past the size limit is deleted; a failed delete is tried again after the next run.
  void TrimRemindersFile() {
    const fs::path remindersFile = m_.startPath_ / "Reminders.ini";
    if (FileSizeOf(remindersFile) <= kRemindersSizeLimit) return;
    log_.Save("Deleteing Reminders.ini...");
    std::error_code ec;
    fs::remove(remindersFile, ec);
    log_.Save("Done.<br><br><br>");
  }

  TUniServerModule& m_;
  TDailyLog log_;
  const bool placeholder_;
  std::vector<std::string> secrets_;
  std::string remindedOn_;
  // Keys counted earlier in this run count as recorded, also when their mail did not go through.
  std::unordered_set<std::string> counted_;
};

void TUniServerModule::RunReminders() {
  SMTPError = false;
  if (options_.NodeNumber != 0) return;
  TReminderRun(*this).Run();
}
