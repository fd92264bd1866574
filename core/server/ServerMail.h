#pragma once
// What the server module's SendMail reports to the reminder run.
#include <optional>
#include <string>

#include "platform/mail/Settings.h"

struct TSendMailResult {
  // Nothing was attempted: the placeholder sender (no mail server configured) or SMTPError set for this run.
  bool Skipped = false;
  int Addresses = 0;  // e-mail contacts found for the user (not counted under the placeholder sender)
  int Accepted = 0;   // mails the SMTP server accepted
  // The server's refusal of a mail (a refused or unusable address, a refused message); the user's later
  // addresses were not tried.
  std::optional<std::string> Refusal;
};
