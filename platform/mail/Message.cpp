/*
 * Builds the wire text of one mail from the settings and a Message. The From, ContentType and
 * CharSet settings and the recipient are checked first, then one character set is chosen for both
 * subject and body. The body's line ends become CRLF, and headers and body go to POCO's
 * MailMessage, which writes the final text. EnvelopeAddress and CheckRecipient are also used by
 * the SMTP dialogue, so the addresses checked and parsed here are the ones that go into MAIL FROM
 * and RCPT TO.
 */
#include "platform/mail/Message.h"

#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MailRecipient.h>
#include <Poco/Timestamp.h>
#include <Poco/UUIDGenerator.h>

#include <algorithm>
#include <sstream>

#include "platform/mail/Charset.h"
#include "platform/mail/HeaderEncoding.h"
#include "platform/mail/MailError.h"

namespace mail {
namespace {

// Tab (0x09) counts as control here, and so does DEL (0x7F).
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Only spaces and tabs are stripped; CR and LF stay, so CheckFrom and CheckRecipient still see
// them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// RFC 2045 token characters: what a media type, subtype or charset name may hold.
bool IsToken(std::string_view s) {
  // An empty part is not a token, so "/plain" and "text/" both fail in MediaType.
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7F || std::string_view("()<>@,;:\\\"/[]?=").find(static_cast<char>(c)) !=
                                      std::string_view::npos)
      return false;
  return true;
}

std::string MediaType(const std::string& setting) {
  // Everything from the first ';' on is dropped: "text/html; charset=x" gives "text/html", and the
  // charset comes from CharSet alone. A blank setting gives text/plain.
  const std::string_view value = Trim(std::string_view(setting).substr(0, setting.find(';')));
  if (value.empty()) return "text/plain";
  const size_t slash = value.find('/');
  if (slash == std::string_view::npos || !IsToken(value.substr(0, slash)) || !IsToken(value.substr(slash + 1)))
    throw SettingsError("[Mail] ContentType \"" + setting + "\" is not a media type such as text/plain");
  return std::string(value);
}

std::string CharsetName(const std::string& setting) {
  const std::string_view value = Trim(setting);
  // Only the name's characters are checked here; whether the set is known is found later, when
  // EncodeText fails and UTF-8 is used instead.
  if (value.empty()) return "UTF-8";
  if (!IsToken(value)) throw SettingsError("[Mail] CharSet \"" + setting + "\" is not a character set name");
  return std::string(value);
}

void CheckFrom(const std::string& from) {
  // Angle brackets are allowed because "Name <addr>" is an accepted form.
  for (unsigned char c : from)
    if (IsControl(c)) throw SettingsError("[Mail] FromAddress holds a line break or another control character");
}

// "Name <addr>" with a non-ASCII name gets the name as encoded words; the address stays as it is.
std::string FromHeader(const std::string& from, const std::string& charset) {
  // The first '<' splits the value. Everything from it on is kept as written, '>' included, and
  // only the name before it may be encoded: "Büro <addr>" gives the encoded "Büro", a space and
  // "<addr>".
  const size_t open = from.find('<');
  if (open == std::string::npos) return std::string(Trim(from));
  const std::string_view name = Trim(std::string_view(from).substr(0, open));
  const std::string address(Trim(std::string_view(from).substr(open)));
  if (name.empty()) return address;
  // 6 is the width of "From: " on the header's first line.
  return EncodeHeaderText(name, charset, 6) + " " + address;
}

// Every lone CR or LF becomes CRLF: SMTP carries no other line end.
std::string CanonicalLines(std::string_view text) {
  std::string out;
  // The extra sixteenth is room for the CRs that get added.
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR followed by an LF counts as one line end: "a\r\nb" stays as it is, while "a\rb" and
    // "a\nb" both become "a\r\nb".
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The body reaches this point already converted and with CRLF line ends. Line length counts every
// byte before each LF, CR included.
Poco::Net::MailMessage::ContentTransferEncoding BodyEncoding(std::string_view body) {
  size_t nonAscii = 0, line = 0, longest = 0;
  for (char c : body) {
    if (static_cast<unsigned char>(c) >= 0x80) ++nonAscii;
    if (c == '\n') {
      line = 0;
    } else {
      longest = std::max(longest, ++line);
    }
  }
  if (nonAscii == 0 && longest <= 78) return Poco::Net::MailMessage::ENCODING_7BIT;
  // Base64 is chosen when more than a third of the bytes are 0x80 or above. For a 300-byte body,
  // 101 such bytes give 303 > 300 and base64, while 100 give quoted-printable.
  if (nonAscii * 3 > body.size()) return Poco::Net::MailMessage::ENCODING_BASE64;
  return Poco::Net::MailMessage::ENCODING_QUOTED_PRINTABLE;
}

std::string MessageId(const std::string& envelopeFrom) {
  // The last '@' is the one used. With no '@', an empty domain or one holding non-token
  // characters, "localhost" is used.
  const size_t at = envelopeFrom.rfind('@');
  std::string domain = at == std::string::npos ? std::string() : envelopeFrom.substr(at + 1);
  if (domain.empty() || !IsToken(domain)) domain = "localhost";
  // A random UUID makes each call produce a different ID.
  return "<" + Poco::UUIDGenerator::defaultGenerator().createRandom().toString() + "@" + domain + ">";
}

}  // namespace

void CheckRecipient(std::string_view address) {
  for (unsigned char c : address) {
    // The message shows at most 200 characters of the address, but Address() keeps all of it.
    if (IsControl(c) || c == '<' || c == '>')
      throw RecipientRefused("the address \"" + std::string(address.substr(0, 200)) +
                                 "\" holds a line break, another control character or an angle bracket; not sent",
                             0, "", std::string(address));
  }
}

std::string EnvelopeAddress(std::string_view from) {
  const size_t open = from.find('<');
  if (open != std::string_view::npos) {
    const size_t close = from.find('>', open);
    // When there is no '>', everything after '<' is taken.
    return std::string(from.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                               : close - open - 1));
  }
  return std::string(Trim(from));
}

std::string ComposeMessage(const Settings& settings, const Message& message) {
  // All checks throw before any encoding is done, so a bad setting fails the same way whatever the
  // message is.
  CheckFrom(settings.FromAddress);
  CheckRecipient(message.To);
  const std::string mediaType = MediaType(settings.ContentType);
  std::string charset = CharsetName(settings.CharSet);

  // One character set for the whole mail: the configured one when it holds subject and body, else UTF-8.
  const std::string body = CanonicalLines(message.Body);
  // The subject is only tested here to see whether it can be encoded; its header form comes later
  // from EncodeHeaderText with the same charset.
  auto encodedBody = EncodeText(body, charset);
  if (!encodedBody || !EncodeText(message.Subject, charset)) {
    charset = "UTF-8";
    encodedBody = EncodeText(body, charset);
  }

  Poco::Net::MailMessage mail;
  const auto date = message.Date.value_or(std::chrono::system_clock::now());
  mail.setDate(Poco::Timestamp(std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()).count()));
  mail.setSender(FromHeader(settings.FromAddress, charset));
  mail.addRecipient(Poco::Net::MailRecipient(Poco::Net::MailRecipient::PRIMARY_RECIPIENT, message.To));
  // 9 is the width of "Subject: ".
  mail.setSubject(EncodeHeaderText(message.Subject, charset, 9));
  mail.set("Message-ID", MessageId(EnvelopeAddress(settings.FromAddress)));
  mail.set("MIME-Version", "1.0");
  // This charset is the one the body was actually encoded in, including after the fallback to
  // UTF-8.
  mail.setContentType(mediaType + "; charset=" + charset);
  mail.setContent(*encodedBody, BodyEncoding(*encodedBody));

  std::ostringstream out;
  mail.write(out);
  return out.str();
}

}  // namespace mail
