// Settings::Cancel ends the client's waits: a server that takes the connection and never answers, and a handle
// cancelled before the client starts.
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/mail/CancelHandle.h"
#include "platform/mail/MailError.h"
#include "platform/mail/SmtpClient.h"

using namespace std::chrono_literals;

namespace {

mail::Settings SilentServer(const Poco::Net::ServerSocket& listener) {
  mail::Settings s;
  s.SMTPHost = "127.0.0.1";
  s.SMTPPort = listener.address().port();
  s.UseTLS = mail::TlsMode::None;
  s.SMTPAuthType = mail::AuthMode::None;
  s.FromAddress = "portal@korvel.test";
  s.Timeout = 60s;  // far longer than the test waits
  s.Cancel = std::make_shared<mail::CancelHandle>();
  return s;
}

TEST(SmtpCancel, CancelEndsTheWaitForTheGreetingAndEveryLaterStep) {
  // The kernel takes the connection; nobody ever answers it.
  Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
  const mail::Settings settings = SilentServer(listener);
  mail::SmtpClient client(settings);
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    settings.Cancel->Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.Connect(), mail::Cancelled);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_FALSE(client.Connected());
  mail::Message message;
  message.To = "ivanov@example.test";
  EXPECT_THROW(client.Send(message), mail::Cancelled);
}

TEST(SmtpCancel, CancelledHandleConnectsNowhere) {
  Poco::Net::ServerSocket listener(Poco::Net::SocketAddress("127.0.0.1", 0));
  const mail::Settings settings = SilentServer(listener);
  settings.Cancel->Cancel();
  mail::SmtpClient client(settings);
  EXPECT_THROW(client.Connect(), mail::Cancelled);
  EXPECT_FALSE(listener.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ));  // no connection came
}

}  // namespace
