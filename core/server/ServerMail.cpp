// The server module's own mail and queries, on its connection ServerConnection with the model "Server".
#include <string>
#include <vector>

#include "core/entities/Entities.h"
#include "core/metrics/MetricValues.h"
#include "core/server/ServerModule.h"
#include "core/session/SessionDatabase.h"
#include "core/settings/MailSettings.h"
#include "platform/db/ServerTime.h"
#include "platform/mail/MailError.h"
#include "platform/mail/SmtpClient.h"
#include "platform/orm/ObjectManager.h"

namespace {

// The server module reads only the tables of its model.
template <ServerModelEntity E>
orm::TCriteria<E> Read(orm::TObjectManager& m) {
  return m.Find<E>();
}

constexpr int kEmailContact = 2;

}  // namespace

const datetime::Clock& TUniServerModule::MachineClock() const {
  static const datetime::SystemClock system;
  return options_.MachineClock ? *options_.MachineClock : system;
}

mail::Settings TUniServerModule::MailSettings() const {
  ServerSettings::MailSection m;
  m.SMTPHost = MailSMTPHost;
  m.SMTPPort = MailSMTPPort;
  m.UseTLS = MailUseTLS;
  m.SMTPAuthType = MailSMTPAuthType;
  m.Username = MailUsername;
  m.Password = MailPassword;
  m.FromAddress = MailFromAddress;
  m.ContentType = MailContentType;
  m.CharSet = MailCharSet;
  mail::Settings settings = MailLayerSettings(m, options_.MailCAFile);
  settings.Cancel = mailCancel_;
  return settings;
}

TSendMailResult TUniServerModule::SendMail(int UserId, const std::string& MailTitle, const std::string& MailText) {
  if (MailFromAddress == PlaceholderMailAddress) {
    TSendMailResult result;
    result.Skipped = true;
    return result;
  }
  return SendMailTo(MailAddressesOf({UserId})[UserId], MailTitle, MailText);
}

std::map<int, std::vector<std::string>> TUniServerModule::MailAddressesOf(const std::vector<int>& userIds) {
  std::map<int, std::vector<std::string>> addresses;
  for (int id : userIds) addresses[id];
  if (userIds.empty()) return addresses;
  orm::TObjectManager m(ServerConnection, ServerDialect);
  const auto workers =
      Read<TLiteWorker>(m).Where(orm::In("WorkerUserId", userIds)).OrderBy("Id").Select({"WorkerUserId"}).List();
  std::vector<int> workerIds;
  for (const TLiteWorker& w : workers) workerIds.push_back(w.Id);
  std::map<int, std::vector<std::string>> ofWorker;
  if (!workerIds.empty())
    for (const TLiteWorkerContact& c : Read<TLiteWorkerContact>(m)
                                           .Where(orm::In("WorkerId", workerIds) && orm::Eq("ContactType", kEmailContact))
                                           .OrderBy("Id")
                                           .List())
      if (c.Contact) ofWorker[c.WorkerId].push_back(*c.Contact);
  // Workers in database order, each with its contacts in database order.
  for (const TLiteWorker& w : workers) {
    auto& list = addresses[w.WorkerUserId];
    const auto& contacts = ofWorker[w.Id];
    list.insert(list.end(), contacts.begin(), contacts.end());
  }
  return addresses;
}

TSendMailResult TUniServerModule::SendMailTo(const std::vector<std::string>& addresses, const std::string& MailTitle,
                                             const std::string& MailText) {
  TSendMailResult result;
  if (MailFromAddress == PlaceholderMailAddress) {
    result.Skipped = true;
    return result;
  }
  result.Addresses = static_cast<int>(addresses.size());
  // The run's mail check found no usable mail server: nothing is attempted, but the run learns whether the user
  // has an address to remind later.
  if (SMTPError) {
    result.Skipped = true;
    return result;
  }
  const mail::Settings settings = MailSettings();
  for (const std::string& address : addresses) {
    mail::Message message;
    message.To = address;
    message.Subject = MailTitle;
    message.Body = MailText;
    try {
      mail::CheckRecipient(address);  // an address that could change the dialogue is refused before connecting
    } catch (const mail::RecipientRefused& e) {
      result.Refusal = e.what();
      return result;
    }
    mail::SmtpClient client(settings);
    try {
      client.Connect();
    } catch (const mail::MailError&) {
      // Send says why the client is not connected.
    }
    try {
      client.Send(message);
    } catch (const mail::AuthenticationError&) {
      throw;
    } catch (const mail::ServerRefusal& e) {
      // This mail was refused (its address or the message); the user's later addresses are not tried.
      result.Refusal = e.what();
      return result;
    }
    ++result.Accepted;
  }
  return result;
}

datetime::TDateTime TUniServerModule::GetCurrentDateTime() {
  const datetime::TDateTime local = MachineClock().Now();
  if (!ServerConnection.IsOpen()) return local;
  if (auto t = db::QueryServerTime(ServerConnection, ServerDialect)) return *t;
  return local;
}

std::string TUniServerModule::GenerateDateFileName() {
  const datetime::CivilTime c = datetime::DecodeDateTime(datetime::DateOf(GetCurrentDateTime()));
  return std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day);
}

bool TUniServerModule::TriggerValueEntered(datetime::TDateTime TriggerDateTime, int TriggerUserId,
                                           int TriggerUserFieldId, int TriggerUserFieldObject,
                                           int TriggerElementId) {
  if (!ServerConnection.IsOpen()) return false;
  // The same test as the session's, on the server's connection.
  const TMetricValues values(TSessionDatabase(ServerConnection, ServerDialect));
  return values.TriggerValueEntered(TriggerDateTime, TriggerUserId, TriggerUserFieldId, TriggerUserFieldObject,
                                    TriggerElementId);
}
