/*
 * Runs one SMTP session over POCO's SMTPClientSession. Connect opens the socket, sets up TLS
 * (implicit or by STARTTLS) with OpenSSL doing the certificate check, and reads the EHLO answer.
 * Send composes the mail, logs in once per session using a mechanism the settings allow, and runs
 * MAIL FROM, RCPT TO and DATA. The members session_, extensions_ (the last EHLO answer, which
 * LogIn parses), loggedIn_, attached_ and connectError_ carry state between these calls. Drop
 * resets all of them after a failure, so a later Connect starts over from scratch.
 */
#include "platform/mail/SmtpClient.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Environment.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SMTPClientSession.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/mail/CancelHandle.h"
#include "platform/mail/MailError.h"

namespace mail {

// POCO's session with the protected steps this client drives itself: EHLO with its answer (the offered
// extensions), STARTTLS on a socket of our own making, and the SASL mechanisms one by one.
class SmtpClient::Session : public Poco::Net::SMTPClientSession {
 public:
  using SMTPClientSession::SMTPClientSession;
  // Called with only a name, login() sends no AUTH; the answer it fills is the EHLO reply, which
  // lists the extensions.
  std::string Hello(const std::string& name) {
    std::string answer;
    login(name, answer);  // greeting, then EHLO (HELO when EHLO is not known)
    return answer;
  }
  void Plain(const std::string& user, const std::string& password) { loginUsingPlain(user, password); }
  void CramMd5(const std::string& user, const std::string& password) { loginUsingCRAMMD5(user, password); }
  void CramSha1(const std::string& user, const std::string& password) { loginUsingCRAMSHA1(user, password); }
  Poco::Net::DialogSocket& Socket() { return socket(); }
};

namespace {

// The first digit of every 2xx reply.
const int kPositive = 2;

// The index is allocated once per process on first use; its slot in each SSL_CTX holds a pointer
// to the string where a refusal is recorded.
int VerifyRecordIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// OpenSSL's own chain and host-name check, with the first reason for a refusal kept for the error text. It stands
// in for POCO's callback, so no certificate handler installed elsewhere in the process can wave a server through.
int VerifyCallback(int ok, X509_STORE_CTX* store) {
  // The callback only records why a check failed and never turns a failure into a pass.
  if (ok) return ok;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* record = ssl ? static_cast<std::string*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), VerifyRecordIndex()))
                     : nullptr;
  // Only the first failure is kept, because later calls find the record already filled. StartTls
  // clears the record before each handshake.
  if (record && record->empty()) {
    *record = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
    if (X509* cert = X509_STORE_CTX_get_current_cert(store)) {
      // X509_NAME_oneline truncates subjects longer than this 256-byte buffer.
      char subject[256];
      X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof subject);
      *record += std::string(" (certificate ") + subject + ")";
    }
  }
  return ok;
}

Poco::Net::Context::Ptr ClientContext(const Settings& settings, std::string* refusal) {
  static std::once_flag initialised;
  // POCO's SSL setup runs once per process, even when several threads connect at the same time.
  std::call_once(initialised, [] { Poco::Net::initializeSSL(); });

  std::error_code ec;
  // A missing CA file is reported as a setting before any TLS context is built.
  if (!settings.CAFile.empty() && !std::filesystem::is_regular_file(settings.CAFile, ec))
    throw SettingsError("CA file not found: " + settings.CAFile);
  Poco::Net::Context::Params params;
  params.verificationMode = Poco::Net::Context::VERIFY_RELAXED;
  params.verificationDepth = 9;
  params.caLocation = settings.CAFile;
  // The system's trusted certificates are loaded only when no CA file is given.
  params.loadDefaultCAs = settings.CAFile.empty();
  params.cipherList = "HIGH:!aNULL:!eNULL:!MD5:!RC4:!3DES";
  Poco::Net::Context::Ptr ctx;
  try {
    ctx = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
  } catch (const Poco::Exception& e) {
    throw SettingsError("cannot use the CA file " + settings.CAFile + ": " + e.displayText());
  }
  // TLS 1.2 is the floor, whatever [Mail] SSLMethod says.
  ctx->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);

  SSL_CTX* ssl = ctx->sslContext();
  // This replaces the verify mode and callback that the Context set up, so OpenSSL calls
  // VerifyCallback.
  SSL_CTX_set_verify(ssl, SSL_VERIFY_PEER, VerifyCallback);
  // Only a pointer is stored: StartTls passes tlsRefusal_, a member that lives as long as the
  // client.
  SSL_CTX_set_ex_data(ssl, VerifyRecordIndex(), refusal);
  X509_VERIFY_PARAM* check = SSL_CTX_get0_param(ssl);
  Poco::Net::IPAddress ip;
  // An IP literal is matched against the certificate's IP addresses, and a name against its DNS
  // names. Partial wildcards such as "w*" are not accepted.
  if (Poco::Net::IPAddress::tryParse(settings.SMTPHost, ip)) {
    X509_VERIFY_PARAM_set1_ip_asc(check, settings.SMTPHost.c_str());
  } else {
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    X509_VERIFY_PARAM_set1_host(check, settings.SMTPHost.c_str(), settings.SMTPHost.size());
  }
  return ctx;
}

// The lines of a reply without their "250-" prefixes.
std::vector<std::string> ReplyLines(const std::string& reply) {
  std::vector<std::string> lines;
  std::istringstream in(reply);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "250-STARTTLS\r" gives "STARTTLS"; a line of four characters or fewer, such as "250 ", is
    // kept unchanged.
    lines.push_back(line.size() > 4 && (line[3] == '-' || line[3] == ' ') ? line.substr(4) : line);
  }
  return lines;
}

std::string Upper(std::string s) {
  // Only ASCII letters are changed, so the result does not depend on the locale.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool Offers(const std::string& ehlo, const std::string& keyword) {
  for (const std::string& line : ReplyLines(ehlo))
    if (Upper(line.substr(0, line.find(' '))) == keyword) return true;
  return false;
}

// The SASL mechanisms after "AUTH" (or the old "AUTH=") in the EHLO answer.
std::vector<std::string> Mechanisms(const std::string& ehlo) {
  std::vector<std::string> out;
  for (const std::string& line : ReplyLines(ehlo)) {
    const std::string upper = Upper(line);
    // rfind with position 0 works as a prefix test. Names listed on both an "AUTH" and an "AUTH="
    // line appear twice, which does no harm to the find in LogIn.
    if (upper.rfind("AUTH ", 0) != 0 && upper.rfind("AUTH=", 0) != 0) continue;
    std::istringstream words(upper.substr(5));
    for (std::string w; words >> w;) out.push_back(w);
  }
  return out;
}

std::string Base64(const std::string& text) {
  std::ostringstream out;
  Poco::Base64Encoder encoder(out);
  // A line length of 0 means no line breaks, so each AUTH LOGIN answer goes out on one line.
  encoder.rdbuf()->setLineLength(0);
  encoder << text;
  encoder.close();
  return out.str();
}

std::string Trimmed(std::string reply) {
  while (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n')) reply.pop_back();
  return reply;
}

}  // namespace

SmtpClient::SmtpClient(Settings settings) : settings_(std::move(settings)) {}

SmtpClient::~SmtpClient() { Disconnect(); }

// This only says that a session object exists; Drop resets it after any failure.
bool SmtpClient::Connected() const noexcept { return session_ != nullptr; }

std::string SmtpClient::Where() const { return settings_.SMTPHost + ":" + std::to_string(settings_.SMTPPort); }

// Runs one step of the dialogue; a network failure inside it is a ConnectionError, an SMTP refusal that POCO
// raised is a ServerRefusal, both with the server's answer.
template <class F>
void SmtpClient::Guarded(F&& step) {
  // Mail errors thrown by the step itself pass through unchanged. SMTPException has to be caught
  // before Poco::Exception, from which it derives.
  try {
    step();
  } catch (const MailError&) {
    throw;
  } catch (const Poco::Net::SMTPException& e) {
    throw ServerRefusal(Where() + " refused: " + e.message(), e.code(), e.message());
  } catch (const Poco::Exception& e) {
    throw ConnectionError("connection to " + Where() + " failed: " + e.displayText());
  }
}

// Without a handle, a session is never cancelled.
bool SmtpClient::IsCancelled() const noexcept { return settings_.Cancel && settings_.Cancel->Cancelled(); }

void SmtpClient::ThrowIfCancelled() const {
  if (IsCancelled()) throw Cancelled("the session with " + Where() + " was cancelled");
}

void SmtpClient::Connect() {
  // Calling Connect while connected does nothing. connectError_ is cleared so that an old cause is
  // not reported after a new attempt.
  if (session_) return;
  connectError_.clear();
  try {
    ThrowIfCancelled();
    Open();
  } catch (const MailError& e) {
    connectError_ = e.what();
    Drop();
    // A wait the cancel cut short fails as whatever the cut looked like; the caller learns the real cause.
    ThrowIfCancelled();
    throw;
  }
}

// Closes the socket without QUIT: after a failed handshake or a lost connection a QUIT would only wait for
// an answer that never comes.
void SmtpClient::Drop() noexcept {
  if (session_) {
    // attached_ is zero or more only when Open registered the descriptor with a Cancel handle.
    if (attached_ >= 0) settings_.Cancel->Detach(attached_);
    attached_ = -1;
    try {
      session_->Socket().close();
    } catch (...) {
      // already closed
    }
  }
  session_.reset();
  // Clearing these means the next Connect runs EHLO and the login again.
  loggedIn_ = false;
  extensions_.clear();
}

void SmtpClient::Open() {
  // Bad settings are reported before any socket is opened.
  if (settings_.SMTPPort < 1 || settings_.SMTPPort > 65535)
    throw SettingsError("[Mail] SMTPPort " + std::to_string(settings_.SMTPPort) + " is not a port (1 to 65535)");
  if (settings_.SMTPHost.empty()) throw SettingsError("[Mail] SMTPHost is empty");
  // The same limit applies to the connect, to each send and receive, and to the session's reads.
  const Poco::Timespan timeout(std::chrono::duration_cast<std::chrono::microseconds>(settings_.Timeout).count());

  Poco::Net::StreamSocket socket;
  try {
    socket.connect(Poco::Net::SocketAddress(settings_.SMTPHost, static_cast<Poco::UInt16>(settings_.SMTPPort)),
                   timeout);
    socket.setReceiveTimeout(timeout);
    socket.setSendTimeout(timeout);
  } catch (const Poco::Exception& e) {
    throw ConnectionError("cannot connect to " + Where() + ": " + e.displayText());
  }
  session_ = std::make_unique<Session>(socket);
  session_->setTimeout(timeout);
  if (settings_.Cancel) {
    attached_ = session_->Socket().impl()->sockfd();  // TLS, attached later, keeps the descriptor
    settings_.Cancel->Attach(attached_);
  }
  // With implicit TLS the handshake comes before the greeting, so the greeting is already read
  // over TLS.
  if (settings_.UseTLS == TlsMode::Implicit) StartTls();

  try {
    extensions_ = Hello();
  } catch (const Poco::Net::SMTPException& e) {
    throw ConnectionError(Where() + " refused the session: " + e.message());
  }
  const bool wantStartTls =
      settings_.UseTLS == TlsMode::StartTlsRequired || settings_.UseTLS == TlsMode::StartTlsWhenOffered;
  if (!wantStartTls) return;
  if (!Offers(extensions_, "STARTTLS")) {
    // In StartTlsWhenOffered mode, a server without STARTTLS is used in plain text without any
    // error.
    if (settings_.UseTLS == TlsMode::StartTlsWhenOffered) return;
    throw ConnectionError(Where() + " does not offer STARTTLS, which the settings require; its EHLO answer: " +
                          Trimmed(extensions_));
  }
  std::string reply;
  int code = 0;
  Guarded([&] { code = session_->sendCommand("STARTTLS", reply); });
  // Any reply outside 2xx, for example 454, ends the connect.
  if (code / 100 != kPositive) throw ConnectionError(Where() + " refused STARTTLS: " + Trimmed(reply));
  StartTls();
  // The server forgets everything it said before TLS; the extensions (AUTH among them) are asked again.
  try {
    extensions_ = Hello();
  } catch (const Poco::Net::SMTPException& e) {
    throw ConnectionError(Where() + " refused EHLO after STARTTLS: " + e.message());
  }
}

std::string SmtpClient::Hello() {
  std::string answer;
  std::string name = Poco::Environment::nodeName();
  if (name.empty()) name = "localhost";
  try {
    answer = session_->Hello(name);
  } catch (const Poco::Net::SMTPException&) {
    throw;
  } catch (const Poco::Exception& e) {
    throw ConnectionError("connection to " + Where() + " failed: " + e.displayText());
  }
  return answer;
}

void SmtpClient::StartTls() {
  // Cleared so that only this handshake's refusal can appear in the error.
  tlsRefusal_.clear();
  Poco::Net::Context::Ptr ctx = ClientContext(settings_, &tlsRefusal_);
  // The timeout is saved because the socket is replaced below, and it is set again afterwards.
  const Poco::Timespan timeout = session_->getTimeout();
  try {
    // The connected socket is wrapped in TLS on the same descriptor; the host name is passed on
    // for the handshake.
    session_->Socket() = Poco::Net::SecureStreamSocket::attach(session_->Socket(), settings_.SMTPHost, ctx);
  } catch (const Poco::Exception& e) {
    const std::string why =
        tlsRefusal_.empty() ? e.displayText() : "the server's certificate was refused: " + tlsRefusal_;
    throw ConnectionError("TLS with " + Where() + " failed: " + why);
  }
  session_->setTimeout(timeout);
}

void SmtpClient::LogIn() {
  // A login happens once per session, and Drop clears this flag.
  if (loggedIn_) return;
  if (settings_.SMTPAuthType == AuthMode::None) {
    loggedIn_ = true;
    return;
  }
  const std::vector<std::string> offered = Mechanisms(extensions_);
  auto has = [&](const char* m) { return std::find(offered.begin(), offered.end(), m) != offered.end(); };
  // The list order is the preference, and the first one the server offers wins. If the server
  // offers "PLAIN LOGIN CRAM-MD5", Sasl picks CRAM-MD5 and Password picks LOGIN.
  const std::vector<const char*> wanted = settings_.SMTPAuthType == AuthMode::Sasl
                                              ? std::vector<const char*>{"CRAM-SHA1", "CRAM-MD5", "PLAIN", "LOGIN"}
                                              : std::vector<const char*>{"LOGIN", "PLAIN"};
  std::string mechanism;
  for (const char* m : wanted)
    if (has(m)) {
      mechanism = m;
      break;
    }
  // Code 0 marks this refusal as the client's own; no command has been sent yet.
  if (mechanism.empty())
    throw AuthenticationError(Where() + " offers no login mechanism that the settings allow; its EHLO answer: " +
                                  Trimmed(extensions_),
                              0, Trimmed(extensions_));

  const std::string& user = settings_.Username;
  const std::string& password = settings_.Password;
  try {
    // Refusals raised by POCO reach the handler below as ServerRefusal and become
    // AuthenticationError with the same code and reply. LogInByLogin's own AuthenticationError
    // passes through unchanged.
    Guarded([&] {
      if (mechanism == "LOGIN") {
        LogInByLogin();
      } else if (mechanism == "PLAIN") {
        session_->Plain(user, password);
      } else if (mechanism == "CRAM-MD5") {
        session_->CramMd5(user, password);
      } else {
        session_->CramSha1(user, password);
      }
    });
  } catch (const AuthenticationError&) {
    throw;
  } catch (const ServerRefusal& e) {
    throw AuthenticationError("login as \"" + user + "\" by " + mechanism + " refused by " + Where() + ": " +
                                  Trimmed(e.Reply()),
                              e.Code(), e.Reply());
  }
  loggedIn_ = true;
}

// LOGIN by hand: POCO's version goes on without logging in when the server's prompt is not the usual
// "Username:" text, and the mail then leaves unauthenticated or is refused for a reason that hides the cause.
void SmtpClient::LogInByLogin() {
  std::string reply;
  // Each step needs exactly this code: 334 is the server's prompt and 235 means the login
  // succeeded.
  const auto step = [&](const std::string& line, int expected) {
    const int code = session_->sendCommand(line, reply);
    if (code != expected)
      throw AuthenticationError("login as \"" + settings_.Username + "\" by LOGIN refused by " + Where() + ": " +
                                    Trimmed(reply),
                                code, Trimmed(reply));
  };
  step("AUTH LOGIN", 334);
  step(Base64(settings_.Username), 334);
  step(Base64(settings_.Password), 235);
}

void SmtpClient::Send(const Message& message) {
  // The recipient and the settings are checked before the connection, so their faults are reported
  // even when there is no session.
  CheckRecipient(message.To);
  const std::string text = ComposeMessage(settings_, message);
  ThrowIfCancelled();
  if (!session_)
    throw ConnectionError("not connected to " + Where() + (connectError_.empty() ? "" : " (" + connectError_ + ")"));

  try {
    Transmit(message, text);
  } catch (const ConnectionError&) {
    Drop();  // the session is gone; Connected() says so
    ThrowIfCancelled();
    throw;
  } catch (const MailError&) {
    // Other refusals leave the session usable for the next mail. Only when a cancel came is the
    // session dropped and Cancelled thrown instead.
    if (!IsCancelled()) throw;
    Drop();
    ThrowIfCancelled();
  }
}

void SmtpClient::Transmit(const Message& message, const std::string& text) {
  Guarded([&] {
    LogIn();
    std::string reply;
    // The envelope sender is the bare address taken from FromAddress, without a display name.
    const std::string from = EnvelopeAddress(settings_.FromAddress);
    int code = session_->sendCommand("MAIL FROM:<" + from + ">", reply);
    if (code / 100 != kPositive)
      throw ServerRefusal("sender <" + from + "> refused by " + Where() + ": " + Trimmed(reply), code,
                          Trimmed(reply));
    code = session_->sendCommand("RCPT TO:<" + message.To + ">", reply);
    if (code / 100 != kPositive) {
      std::string ignored;
      // RSET ends the half-built transaction so that the session can take the next mail; its reply
      // is not used.
      session_->sendCommand("RSET", ignored);
      throw RecipientRefused("recipient <" + message.To + "> refused by " + Where() + ": " + Trimmed(reply), code,
                             Trimmed(reply), message.To);
    }
    code = session_->sendCommand("DATA", reply);
    // DATA is accepted only with 354, the go-ahead for the message text.
    if (code != 354) {
      std::string ignored;
      session_->sendCommand("RSET", ignored);
      throw ServerRefusal("message to <" + message.To + "> refused by " + Where() + ": " + Trimmed(reply), code,
                          Trimmed(reply));
    }
    std::istringstream in(text);
    try {
      session_->sendMessage(in);  // dot-stuffing and the final "." are POCO's
    } catch (const Poco::Net::SMTPException& e) {
      throw ServerRefusal("message to <" + message.To + "> refused by " + Where() + ": " + e.message(), e.code(),
                          e.message());
    }
  });
}

void SmtpClient::Disconnect() noexcept {
  if (!session_) return;
  try {
    // close() sends QUIT and waits for the reply, using the session's timeout.
    session_->close();
  } catch (...) {
    // QUIT on a connection that is already gone: nothing more to do.
  }
  Drop();
}

void SendMail(const Settings& settings, const Message& message) {
  // Faults of the message and the settings come out before any connection is made.
  ComposeMessage(settings, message);
  // If Connect or Send throws, the client's destructor still closes the session.
  SmtpClient client(settings);
  client.Connect();
  client.Send(message);
  client.Disconnect();
}

}  // namespace mail
