// The message text before it goes on the wire, the address checks and the [Mail] value mappings.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/mail/MailError.h"
#include "platform/mail/Message.h"
#include "platform/mail/Settings.h"

namespace {

using namespace mail;

// Minimal settings for ComposeMessage: only the sender is set, and every other field keeps its
// Settings default.
Settings Base() {
  Settings s;
  s.FromAddress = "portal@example.test";
  return s;
}

// A header's value as it stands in the text (folded lines included), "<none>" when it is absent.
std::string Header(const std::string& text, const std::string& name) {
  // Cuts the head just after the CRLF that ends its last header and prefixes a CRLF, so the first
  // header is found by the same "\r\n" + name + ": " search as the rest. With no blank line, find
  // gives npos, and npos + 2 wraps to 1, leaving only the first character.
  const std::string head = "\r\n" + text.substr(0, text.find("\r\n\r\n") + 2);
  const size_t at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "<none>";
  // Skips the leading CRLF, the name, the colon and the space: 2 + name.size() + 2.
  const size_t start = at + name.size() + 4;
  size_t end = start;
  // Moves past each CRLF followed by a space, so a folded value comes back whole with its folding
  // breaks. It stops at a CRLF that starts the next header or ends the head.
  while ((end = head.find("\r\n", end)) != std::string::npos && end + 2 < head.size() && head[end + 2] == ' ')
    end += 2;
  return head.substr(start, end - start);
}

// The body starts after the first blank line, and the offset of 4 skips the CRLF CRLF.
std::string BodyOf(const std::string& text) { return text.substr(text.find("\r\n\r\n") + 4); }

TEST(Message, HeadersNameTheCharsetAndEncodeWhatIsNotAscii) {
  Settings s = Base();
  s.FromAddress = "Портал <portal@example.test>";
  s.ContentType = " text/html ";
  s.CharSet = "windows-1251";
  const auto date = std::chrono::system_clock::from_time_t(1797000000);  // 2026-12-11 12:00:00 UTC
  const std::string text = ComposeMessage(s, {"ivanov@example.test", "Тема", "Текст", date});
  EXPECT_EQ(Header(text, "Content-Type"), "text/html; charset=windows-1251");
  EXPECT_EQ(Header(text, "MIME-Version"), "1.0");
  // Non-ASCII text goes as a base64 encoded word in the configured charset. In From, only the
  // display name is encoded, and the address in angle brackets stays readable.
  EXPECT_EQ(Header(text, "Subject"), "=?windows-1251?B?0uXs4A==?=");
  EXPECT_EQ(Header(text, "From"), "=?windows-1251?B?z+7w8uDr?= <portal@example.test>");
  EXPECT_EQ(Header(text, "To"), "<ivanov@example.test>");
  EXPECT_NE(Header(text, "Date").find("11 Dec 2026"), std::string::npos) << Header(text, "Date");
  EXPECT_NE(Header(text, "Message-ID").find("@example.test>"), std::string::npos);
  // Every byte of the composed text is 7-bit, so no raw windows-1251 byte reaches the wire.
  for (unsigned char c : text) EXPECT_LT(c, 0x80);
}

TEST(Message, BodyTransferEncodingFitsTheText) {
  const struct {
    std::string body, encoding, wire;
  } cases[] = {
      {"Hello,\r\nall well.", "7bit", "Hello,\r\nall well."},
      // Lone LF and CR become CRLF; LF CR is two line breaks.
      {"one\ntwo\rthree\n\rfour", "7bit", "one\r\ntwo\r\nthree\r\n\r\nfour"},
      {"Café au lait, s'il vous plaît", "quoted-printable", "Caf=C3=A9 au lait, s'il vous pla=C3=AEt"},
      {"Здравствуйте!", "base64", "0JfQtNGA0LDQstGB0YLQstGD0LnRgtC1IQ=="},
      {std::string(100, 'a'), "quoted-printable", std::string(75, 'a') + "=\r\n" + std::string(25, 'a')},
      {".\r\n..dots", "7bit", ".\r\n..dots"},  // dot-stuffing is the session's job, not the text's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = ComposeMessage(Base(), {"a@example.test", "s", c.body, {}});
    // Across these cases, plain ASCII stays 7bit, mostly-ASCII accented text goes quoted-printable
    // and Cyrillic goes base64. The 100-character line goes quoted-printable so that a soft break
    // (=CRLF) after 75 characters keeps lines short.
    EXPECT_EQ(Header(text, "Content-Transfer-Encoding"), c.encoding);
    std::string body = BodyOf(text);
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    EXPECT_EQ(body, c.wire);
  }
}

TEST(Message, SettingsThatCannotGoIntoAHeaderAreRefused) {
  const struct {
    std::string from, contentType, charset;
  } cases[] = {
      {"portal@example.test\r\nBcc: all@example.test", "text/plain", "UTF-8"},
      {"portal@example.test", "text/plain\r\nBcc: all@example.test", "UTF-8"},
      {"portal@example.test", "plain", "UTF-8"},
      {"portal@example.test", "text/plain", "UTF-8\r\nBcc: all@example.test"},
      {"portal@example.test", "text/plain", "utf 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " | " + c.contentType + " | " + c.charset);
    Settings s = Base();
    s.FromAddress = c.from;
    s.ContentType = c.contentType;
    s.CharSet = c.charset;
    // Each case carries a CR LF that would add a header line, a content type without a slash, or a
    // charset with a space. ComposeMessage throws SettingsError rather than writing any of them.
    EXPECT_THROW(ComposeMessage(s, {"a@example.test", "s", "b", {}}), SettingsError);
  }
  // Empty ones mean the usual values.
  Settings s = Base();
  // Empty content type and charset are not refused: they fall back to text/plain and UTF-8.
  s.ContentType = "";
  s.CharSet = "";
  EXPECT_EQ(Header(ComposeMessage(s, {"a@example.test", "s", "b", {}}), "Content-Type"),
            "text/plain; charset=UTF-8");
}

TEST(Message, RecipientCheckAndEnvelopeAddress) {
  // Line breaks, NUL, tab, angle brackets and text after a closing bracket are refused locally.
  // Code 0 marks a refusal made here, not a server reply, and the exception keeps the address
  // exactly as given.
  for (std::string bad : std::initializer_list<std::string>{"a@b.test\r\n", "a@b\n.test", "a@b\r.test", std::string("a@b\0.test", 9), "a\t@b.test",
                          "<a@b.test>", "a@b.test> NOTIFY=NEVER"}) {
    SCOPED_TRACE(bad);
    try {
      CheckRecipient(bad);
      ADD_FAILURE() << "accepted";
    } catch (const RecipientRefused& e) {
      EXPECT_EQ(e.Code(), 0);
      EXPECT_EQ(e.Address(), bad);
    }
  }
  // Empty, non-ASCII, quoted local parts and surrounding spaces pass the check. The empty address
  // is left for the server to refuse.
  for (std::string good : {"", "a@b.test", "иван@пример.рф", "\"quoted local\"@b.test", " a@b.test "})
    EXPECT_NO_THROW(CheckRecipient(good)) << good;

  EXPECT_EQ(EnvelopeAddress("portal@example.test"), "portal@example.test");
  EXPECT_EQ(EnvelopeAddress("  portal@example.test "), "portal@example.test");
  // EnvelopeAddress trims spaces and, when there is a display name, keeps only the address between
  // the angle brackets.
  EXPECT_EQ(EnvelopeAddress("Портал Korvel <portal@example.test>"), "portal@example.test");
}

TEST(Settings, MailKeysMapOntoTheModes) {
  EXPECT_EQ(TlsModeFromUseTLS(0), TlsMode::Implicit);
  EXPECT_EQ(TlsModeFromUseTLS(1), TlsMode::None);
  EXPECT_EQ(TlsModeFromUseTLS(2), TlsMode::StartTlsRequired);
  EXPECT_EQ(TlsModeFromUseTLS(3), TlsMode::StartTlsWhenOffered);
  // UseTLS values outside 0..3 fall back to Implicit, the same as 0.
  EXPECT_EQ(TlsModeFromUseTLS(4), TlsMode::Implicit);   // out of range: the key's default
  EXPECT_EQ(TlsModeFromUseTLS(-1), TlsMode::Implicit);
  EXPECT_EQ(AuthModeFromSMTPAuthType(0), AuthMode::Password);
  EXPECT_EQ(AuthModeFromSMTPAuthType(1), AuthMode::None);
  EXPECT_EQ(AuthModeFromSMTPAuthType(2), AuthMode::Sasl);
  // 7 is out of range and maps to Password, as 0 does.
  EXPECT_EQ(AuthModeFromSMTPAuthType(7), AuthMode::Password);
  // Methods 0, 3 and 6, and the out-of-range -1, test false. Methods 1, 2, 4 and 5 yield the
  // outdated protocol's name.
  for (int method : {0, 3, 6, -1}) EXPECT_FALSE(OutdatedSslMethodName(method)) << method;
  EXPECT_EQ(OutdatedSslMethodName(1), "TLS 1.0");
  EXPECT_EQ(OutdatedSslMethodName(2), "TLS 1.1");
  EXPECT_EQ(OutdatedSslMethodName(4), "SSL 2");
  EXPECT_EQ(OutdatedSslMethodName(5), "SSL 3");
}

}  // namespace
