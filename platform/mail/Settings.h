#pragma once
// What the SMTP client needs to know. The server module and the configuration tool fill it from Server.ini
// [Mail] (or from the settings window); tests fill it directly.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

class CancelHandle;

// How TLS is used on the connection ([Mail] UseTLS 0 to 3).
enum class TlsMode {
  Implicit,             // 0: TLS from the first byte (SMTPS, usually port 465)
  None,                 // 1: plain text throughout
  StartTlsRequired,     // 2: STARTTLS after EHLO; a server that does not offer it is an error
  StartTlsWhenOffered,  // 3: STARTTLS when the server offers it, else plain text
};

// How the client logs in ([Mail] SMTPAuthType 0 to 2).
enum class AuthMode {
  Password,  // 0: user name and password by LOGIN (or PLAIN when LOGIN is not offered)
  None,      // 1: no AUTH at all; user name and password are not used
  Sasl,      // 2: the strongest mechanism both sides have: CRAM-SHA1, CRAM-MD5, PLAIN, LOGIN
};

// [Mail] UseTLS; a value outside 0 to 3 gives the key's default, implicit TLS.
TlsMode TlsModeFromUseTLS(int useTls);

// [Mail] SMTPAuthType; a value outside 0 to 2 gives the key's default, user name and password.
AuthMode AuthModeFromSMTPAuthType(int authType);

// [Mail] SSLMethod names a protocol version (0 negotiated, 1 TLS 1.0, 2 TLS 1.1, 3 TLS 1.2, 4 SSL 2, 5 SSL 3);
// whatever it says, TLS 1.2 or newer is negotiated. For a value that names an older version this gives its name
// ("TLS 1.0", "SSL 3"), so the caller can log it once; otherwise nothing. [Mail] SSLMode and OpenSSLDefaultPort
// have no meaning for this client (it is always the TLS client, and the port is SMTPPort).
std::optional<std::string_view> OutdatedSslMethodName(int sslMethod);

struct Settings {
  std::string SMTPHost;                 // host name or address; certificates are checked against it
  int SMTPPort = 465;                   // 1 to 65535
  TlsMode UseTLS = TlsMode::Implicit;
  AuthMode SMTPAuthType = AuthMode::Password;
  std::string Username;
  std::string Password;                 // clear text, in memory only
  std::string FromAddress;              // "addr" or "Name <addr>": the From header and the envelope sender
  std::string ContentType = "text/plain";
  std::string CharSet = "UTF-8";        // subject and body are sent in it; UTF-8 when it can't hold the text
  std::string CAFile;                   // PEM file of trusted authorities; empty: the system's trusted certificates
  std::chrono::milliseconds Timeout{30000};  // connect, and each wait for the server
  std::shared_ptr<CancelHandle> Cancel;      // ends the session's waits from another thread; none: no cancel
};

}  // namespace mail
