#pragma once
// One mail to one recipient, and its text as it goes on the wire.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mail/Settings.h"

namespace mail {

struct Message {
  std::string To;       // the recipient's address, as stored (an empty one is attempted, and refused by the server)
  std::string Subject;  // UTF-8
  std::string Body;     // UTF-8; line ends of any kind (LF, CR, CRLF) go out as CRLF
  std::optional<std::chrono::system_clock::time_point> Date;  // empty: the moment it is composed
};

// Throws RecipientRefused, before anything is sent, for an address that holds CR, LF, NUL or another control
// character, "<" or ">": put into RCPT TO or the To header, it could change the dialogue.
void CheckRecipient(std::string_view address);

// The envelope address of a From value: what is inside "<...>" of "Name <addr>", else the trimmed value.
std::string EnvelopeAddress(std::string_view from);

// The message after DATA (before dot-stuffing): headers (Date, From, To, Subject, Message-ID, MIME-Version,
// Content-Type with the charset, Content-Transfer-Encoding), a blank line and the body, all lines ending in
// CRLF. Subject and body are in Settings::CharSet, or in UTF-8 when that set is unknown or can't hold them (the
// Content-Type then says UTF-8). The body is 7bit when it is short-lined ASCII, else quoted-printable, or base64
// when most of it is not ASCII. Throws SettingsError for a FromAddress, ContentType or CharSet that can't go
// into a header, RecipientRefused as CheckRecipient does.
std::string ComposeMessage(const Settings& settings, const Message& message);

}  // namespace mail
