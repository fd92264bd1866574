#pragma once
// An SMTP client for one server (POCO Net/NetSSL), with the TLS, login and checks the settings ask for.

#include <memory>
#include <string>

#include "platform/mail/Message.h"
#include "platform/mail/Settings.h"

namespace mail {

// One SMTP session. Connect() opens the connection (TLS as Settings::UseTLS says, greeting, EHLO, STARTTLS and
// EHLO again); Send() logs in on its first call and sends one message; Disconnect() says QUIT. The server's
// certificate is checked against Settings::CAFile or the system's trusted certificates, and its name against
// Settings::SMTPHost; only TLS 1.2 or newer is spoken. Not for use by two threads at once; Settings::Cancel may
// be cancelled from any thread, and Connect() and Send() then throw Cancelled.
class SmtpClient {
 public:
  explicit SmtpClient(Settings settings);
  ~SmtpClient();  // disconnects
  SmtpClient(const SmtpClient&) = delete;
  SmtpClient& operator=(const SmtpClient&) = delete;

  // Throws ConnectionError (or SettingsError for a port out of range or a CA file that can't be read). Does
  // nothing when already connected.
  void Connect();
  bool Connected() const noexcept;

  // Throws RecipientRefused (the address is checked before any command goes out), AuthenticationError,
  // ServerRefusal (sender or message refused), ConnectionError (not connected: the text says why the connect
  // failed; or the connection was lost), SettingsError. After a RecipientRefused the session can send on.
  void Send(const Message& message);

  // QUIT and close; never throws.
  void Disconnect() noexcept;

 private:
  class Session;
  void Open();
  void Drop() noexcept;
  void Transmit(const Message& message, const std::string& text);
  void LogIn();
  void LogInByLogin();
  std::string Hello();
  void StartTls();
  template <class F> void Guarded(F&& step);
  std::string Where() const;
  bool IsCancelled() const noexcept;
  void ThrowIfCancelled() const;  // throws mail::Cancelled once Settings::Cancel was cancelled

  Settings settings_;
  std::unique_ptr<Session> session_;
  bool loggedIn_ = false;
  std::string extensions_;   // the last EHLO answer
  std::string connectError_;  // why the last Connect() failed
  std::string tlsRefusal_;    // why the certificate check refused the server, filled during a handshake
  int attached_ = -1;         // the socket attached to Settings::Cancel, -1 when none
};

// Connect, send and disconnect: one mail on a connection of its own. The address is checked before connecting.
void SendMail(const Settings& settings, const Message& message);

}  // namespace mail
