#pragma once
// The tests' SMTP server (scripts/servers/smtp-up): where it listens and what it received.
// Mail is found by its envelope recipient, so tests that run at the same time don't see each other's mail.

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace mailtest {

struct TestSmtpServer {
  int PlainPort = 0;      // no TLS; AUTH (PLAIN, LOGIN, CRAM-MD5) in the clear
  int StartTlsPort = 0;   // STARTTLS required; AUTH after it
  int SmtpsPort = 0;      // TLS from the first byte
  int OtherNamePort = 0;  // TLS from the first byte, certificate for "mail.other.test"
  std::string CAFile, Maildir, Decoded, User, Password;
};

inline std::optional<TestSmtpServer> ServerFromEnvironment() {
  auto env = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
  auto plain = env("KR_TEST_SMTP_PORT"), starttls = env("KR_TEST_SMTP_STARTTLS_PORT"),
       smtps = env("KR_TEST_SMTPS_PORT"), other = env("KR_TEST_SMTPS_OTHER_NAME_PORT"), ca = env("KR_TEST_SMTP_CA"),
       maildir = env("KR_TEST_SMTP_MAILDIR"), decoded = env("KR_TEST_SMTP_DECODED"),
       user = env("KR_TEST_SMTP_USER"), password = env("KR_TEST_SMTP_PASSWORD");
  if (!plain || !starttls || !smtps || !other || !ca || !maildir || !decoded || !user || !password)
    return std::nullopt;
  return TestSmtpServer{std::stoi(*plain), std::stoi(*starttls), std::stoi(*smtps), std::stoi(*other), *ca,
                        *maildir, *decoded, *user, *password};
}

inline bool ServersRequired() {
  const char* v = std::getenv("KR_REQUIRE_SERVERS");
  return v && std::string(v) == "1";
}

// In a test body or fixture SetUp: skip without the server, or fail when scripts/test promised one.
#define KR_REQUIRE_SMTP_SERVER(server)                                                              \
  do {                                                                                              \
    if (!(server)) {                                                                                \
      if (::mailtest::ServersRequired()) FAIL() << "KR_REQUIRE_SERVERS=1 but KR_TEST_SMTP_* unset"; \
      GTEST_SKIP() << "no test SMTP server (scripts/servers/smtp-up)";                              \
    }                                                                                               \
  } while (0)

// A recipient no other test uses: "tag-<random>@example.test".
inline std::string UniqueAddress(const std::string& tag, const std::string& domain = "example.test") {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream s;
  s << tag << "-" << std::hex << rng() << "@" << domain;
  return s.str();
}

// A received mail as the server decoded it (see scripts/servers/smtp_server.py for the fields).
struct ReceivedMail {
  Poco::JSON::Object::Ptr Fields;
  std::string Text(const std::string& field) const {
    return Fields->has(field) && !Fields->isNull(field) ? Fields->getValue<std::string>(field) : std::string();
  }
  int Number(const std::string& field) const { return Fields->getValue<int>(field); }
  // The message exactly as it arrived (behind the server's X-Test-* trace lines).
  std::string Raw() const {
    std::ifstream in(Text("path"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Every mail received so far for `recipient`.
inline std::vector<ReceivedMail> MailsFor(const TestSmtpServer& server, const std::string& recipient) {
  std::vector<ReceivedMail> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(server.Decoded, ec)) {
    if (entry.path().extension() != ".json" || entry.path().filename().string().front() == '.') continue;
    std::ifstream in(entry.path());
    Poco::JSON::Parser parser;
    auto fields = parser.parse(in).extract<Poco::JSON::Object::Ptr>();
    auto rcpts = fields->getArray("rcpt_tos");
    for (size_t i = 0; rcpts && i < rcpts->size(); ++i)
      if (rcpts->getElement<std::string>(static_cast<unsigned>(i)) == recipient) found.push_back({fields});
  }
  return found;
}

// The one mail for `recipient`, waiting up to `timeout` for it; nothing when none came.
inline std::optional<ReceivedMail> WaitForMail(const TestSmtpServer& server, const std::string& recipient,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto mails = MailsFor(server, recipient);
    if (!mails.empty()) return mails.front();
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace mailtest
