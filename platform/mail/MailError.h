#pragma once
#include <stdexcept>
#include <string>

namespace mail {

// Any failure of the mail layer. Texts name the server, the address or the setting and carry the server's
// answer where there is one; they never carry the password.
class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A setting that no mail can be sent with ([Mail] FromAddress with a line break, a CA file that can't be read, ...).
class SettingsError : public MailError {
 public:
  using MailError::MailError;
};

// No working SMTP session: the host can't be resolved or reached, the TLS handshake or the certificate check
// failed, STARTTLS is required but not offered, the greeting or EHLO was refused, the connection was lost or
// timed out, or Send() was called while not connected (the text then gives the cause of the failed connect).
class ConnectionError : public MailError {
 public:
  using MailError::MailError;
};

// The session was ended by its Settings::Cancel handle: nothing more is sent, and a mail under way when the cancel
// came counts as not sent.
class Cancelled : public MailError {
 public:
  using MailError::MailError;
};

// The server answered a command with a refusal. `Code()` is its reply code (0 when the refusal is ours) and
// `Reply()` its answer as it came.
class ServerRefusal : public MailError {
 public:
  ServerRefusal(const std::string& what, int code, std::string reply)
      : MailError(what), code_(code), reply_(std::move(reply)) {}
  int Code() const noexcept { return code_; }
  const std::string& Reply() const noexcept { return reply_; }

 private:
  int code_;
  std::string reply_;
};

// The login was refused, or the server offers no mechanism the settings allow.
class AuthenticationError : public ServerRefusal {
 public:
  using ServerRefusal::ServerRefusal;
};

// This recipient can't be mailed: the server refused it (RCPT TO), or the address holds a character that could
// change the dialogue (CR, LF, NUL, another control character, "<" or ">") and was never sent. Another address
// may still work, so callers that mail a list can go on with the next one.
class RecipientRefused : public ServerRefusal {
 public:
  RecipientRefused(const std::string& what, int code, std::string reply, std::string address)
      : ServerRefusal(what, code, std::move(reply)), address_(std::move(address)) {}
  const std::string& Address() const noexcept { return address_; }

 private:
  std::string address_;
};

}  // namespace mail
