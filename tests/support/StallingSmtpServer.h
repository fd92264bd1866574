#pragma once
// An SMTP server on loopback that accepts mails in the clear without a login until a set number of them has
// gone through, then takes the next MAIL FROM and never answers it: a mail server that hangs mid-dialogue.
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class StallingSmtpServer {
 public:
  explicit StallingSmtpServer(int answeredMails)
      : answered_(answeredMails), listener_(Poco::Net::SocketAddress("127.0.0.1", 0)), thread_([this] { Serve(); }) {}
  ~StallingSmtpServer() {
    stop_ = true;
    thread_.join();
  }
  StallingSmtpServer(const StallingSmtpServer&) = delete;
  StallingSmtpServer& operator=(const StallingSmtpServer&) = delete;

  int Port() const { return listener_.address().port(); }
  // True once a MAIL FROM went unanswered (within `limit`).
  bool WaitUntilStalled(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!stalled_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return stalled_;
  }

 private:
  static constexpr long kSlice = 50000;  // microseconds between looks at stop_

  void Serve() {
    while (!stop_) {
      if (!listener_.poll(Poco::Timespan(kSlice), Poco::Net::Socket::SELECT_READ)) continue;
      Poco::Net::StreamSocket peer = listener_.acceptConnection();
      try {
        Talk(peer);
      } catch (const Poco::Exception&) {
        // the client went away
      }
    }
  }

  // One line from the peer, without its CRLF; false when the peer closed or the server stops.
  bool Line(Poco::Net::StreamSocket& peer, std::string& line) {
    line.clear();
    char c = 0;
    while (!stop_) {
      if (!peer.poll(Poco::Timespan(kSlice), Poco::Net::Socket::SELECT_READ)) continue;
      if (peer.receiveBytes(&c, 1) != 1) return false;
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      line += c;
    }
    return false;
  }

  void Say(Poco::Net::StreamSocket& peer, const std::string& text) { peer.sendBytes(text.data(), int(text.size())); }

  void Talk(Poco::Net::StreamSocket& peer) {
    Say(peer, "220 stalling.test ESMTP\r\n");
    std::string line;
    while (Line(peer, line)) {
      const std::string verb = line.substr(0, 4);
      if (verb == "EHLO" || verb == "HELO") {
        Say(peer, "250 stalling.test\r\n");
      } else if (verb == "MAIL") {
        if (mails_ >= answered_) {
          stalled_ = true;
          while (Line(peer, line)) {
          }
          return;
        }
        Say(peer, "250 OK\r\n");
      } else if (verb == "DATA") {
        Say(peer, "354 go on\r\n");
        while (Line(peer, line) && line != ".") {
        }
        ++mails_;
        Say(peer, "250 queued\r\n");
      } else if (verb == "QUIT") {
        Say(peer, "221 bye\r\n");
        return;
      } else {
        Say(peer, "250 OK\r\n");  // RCPT, RSET, NOOP
      }
    }
  }

  const int answered_;
  int mails_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stalled_{false};
  Poco::Net::ServerSocket listener_;
  std::thread thread_;
};
