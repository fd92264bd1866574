/*
 * Sends one mail over a fresh SMTP session; if Connect or Send throws, Disconnect is skipped and
 * the exception reaches the caller.
 */
#include "config/TestMail.h"

#include "core/settings/MailSettings.h"
#include "platform/mail/SmtpClient.h"

void SendTestMail(const ServerSettings::MailSection& mail, const std::string& caFile, const mail::Message& message) {
  mail::SmtpClient client(MailLayerSettings(mail, caFile));
  client.Connect();
  client.Send(message);
  client.Disconnect();
}
