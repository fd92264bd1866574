/*
 * Builds the mail layer's settings from [Mail] values by straight copies. The exceptions are
 * UseTLS and SMTPAuthType, which pass through the layer's mode conversions, and the caller's CA
 * file, which is added.
 */
#include "core/settings/MailSettings.h"

mail::Settings MailLayerSettings(const ServerSettings::MailSection& mail, const std::string& caFile) {
  mail::Settings s;
  s.SMTPHost = mail.SMTPHost;
  s.SMTPPort = mail.SMTPPort;
  s.UseTLS = mail::TlsModeFromUseTLS(mail.UseTLS);
  s.SMTPAuthType = mail::AuthModeFromSMTPAuthType(mail.SMTPAuthType);
  s.Username = mail.Username;
  s.Password = mail.Password;
  s.FromAddress = mail.FromAddress;
  s.ContentType = mail.ContentType;
  s.CharSet = mail.CharSet;
  s.CAFile = caFile;
  return s;
}
