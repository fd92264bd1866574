#include "config/TestMail.h"

#include "platform/mail/SmtpClient.h"

mail::Settings TestMailSettings(const TestMailInput& in) {
  mail::Settings s;
  s.SMTPHost = in.SMTPHost;
  s.SMTPPort = in.SMTPPort;
  s.Username = in.Username;
  s.Password = in.Password;
  s.FromAddress = in.FromAddress;
  s.ContentType = in.ContentType;
  s.CharSet = in.CharSet;
  s.CAFile = in.CAFile;
  if (in.SMTPAuthType >= 0) s.SMTPAuthType = mail::AuthModeFromSMTPAuthType(in.SMTPAuthType);
  if (in.UseTLS >= 0) s.UseTLS = mail::TlsModeFromUseTLS(in.UseTLS);
  // SSLMode and OpenSSLDefaultPort have no meaning for this client; SSLMethod always negotiates TLS 1.2 or newer.
  return s;
}

void SendTestMail(const TestMailInput& input, const mail::Message& message) {
  mail::SmtpClient client(TestMailSettings(input));
  client.Connect();
  client.Send(message);
  client.Disconnect();
}
