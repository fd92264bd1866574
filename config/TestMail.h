#pragma once
// The test mail of the mail-server tab: one mail built and sent with the form's values by the same mail layer and
// the same settings mapping as the server's reminder mails.
#include <string>

#include "core/settings/ServerSettings.h"
#include "platform/mail/Message.h"

// Connects with the mail tab's values as they stand in the form (saved or not; a list without a selection is -1),
// sends `message` and disconnects. `caFile`: trusted authorities for the server's certificate; empty: the
// system's. Throws mail::MailError: ConnectionError when no session could be opened, AuthenticationError,
// RecipientRefused, ServerRefusal, SettingsError.
void SendTestMail(const ServerSettings::MailSection& mail, const std::string& caFile, const mail::Message& message);
