#pragma once
// The test mail of the mail-server tab: one mail built and sent with the form's values by the same mail layer as
// the server's reminder mails.
#include <string>

#include "platform/mail/Message.h"
#include "platform/mail/Settings.h"

// The mail tab's values as they stand in the form (saved or not); the lists by item index (-1: no selection).
struct TestMailInput {
  std::string FromAddress, Username, Password, ContentType, CharSet, SMTPHost;
  int SMTPPort = 465;
  int SMTPAuthType = 0, OpenSSLDefaultPort = 0, SSLMode = 0, SSLMethod = 0, UseTLS = 0;
  // Trusted authorities for the server's certificate; empty: the system's.
  std::string CAFile;
};

// The mail layer's settings for those values. A list without a selection leaves the layer's own default.
mail::Settings TestMailSettings(const TestMailInput& input);

// Connects, sends `message` and disconnects. Throws mail::MailError: ConnectionError when no session could be
// opened, AuthenticationError, RecipientRefused, ServerRefusal, SettingsError.
void SendTestMail(const TestMailInput& input, const mail::Message& message);
