#pragma once
// Inside the HTTP service only: the sockets of a connection, whose reads wait no longer than the running request's
// deadline and whose answers wait no longer than theirs: from the answer's first byte, each wait for the client to
// take more ends within RequestSeconds, and the whole answer within RequestSeconds plus one second for each
// RequestBytesPerSecond bytes sent. A client that does not read its answer is cut then.
#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/web/HttpService.h"
#include "platform/web/ServerOptions.h"

namespace web::detail {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMostHeadBytes = 64 * 1024;

// The socket of one connection. The bytes read ahead (by the head stage, or buffered past the end of the last
// request) come first; while a request runs, no read waits past the request's deadline.
class ConnectionSocket : public Poco::Net::StreamSocketImpl {
 public:
  ConnectionSocket(poco_socket_t fd, const ServerOptions& o)
      : StreamSocketImpl(fd), seconds_(std::max(1, o.RequestSeconds)), rate_(std::max(1, o.RequestBytesPerSecond)) {}

  std::string pending;                        // read from the socket, not yet parsed
  std::optional<Clock::time_point> first;     // the running request's first byte
  std::uint64_t received = 0;                 // bytes of the running request read from the socket
  bool expired = false;                       // a read or a send ran into its deadline
  Clock::time_point idleSince = Clock::now();
  Clock::duration held{};                     // spent waiting for the session's turn (DeadlinePause)
  std::optional<Clock::time_point> sending;   // the running answer's first byte
  std::uint64_t sent = 0;                     // bytes of the running answer sent

  Clock::time_point Deadline() const {
    return *first + held + std::chrono::seconds(seconds_) + std::chrono::milliseconds(received * 1000 / rate_);
  }
  // For a wait to send that starts now.
  Clock::time_point SendDeadline(Clock::time_point now) const {
    const auto whole = sending.value_or(now) + std::chrono::seconds(seconds_) + std::chrono::milliseconds(sent * 1000 / rate_);
    return std::min(now + std::chrono::seconds(seconds_), whole);
  }
  bool Late(Clock::time_point now) const { return first && now > Deadline(); }
  bool HeadComplete() const {
    return pending.find("\r\n\r\n") != std::string::npos || pending.find("\n\n") != std::string::npos;
  }

  // Starts the next request's clock when its first byte is already here.
  void NextRequest(Clock::time_point now) {
    received = pending.size();
    first = pending.empty() ? std::nullopt : std::optional(now);
    expired = false;
    idleSince = now;
    held = {};
    sending.reset();
    sent = 0;
  }

  // Takes what has arrived without waiting, up to a complete head. False when the peer closed or failed.
  bool ReadAvailable(Clock::time_point now) {
    char buf[16384];
    while (!HeadComplete() && pending.size() <= kMostHeadBytes) {
      const ssize_t n = ::recv(sockfd(), buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      if (!first) first = now;
      received += static_cast<std::uint64_t>(n);
      pending.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  using StreamSocketImpl::receiveBytes;
  int receiveBytes(void* buffer, int length, int flags) override {
    if (!pending.empty()) {
      const std::size_t n = std::min(pending.size(), static_cast<std::size_t>(std::max(length, 0)));
      std::memcpy(buffer, pending.data(), n);
      pending.erase(0, n);
      return static_cast<int>(n);
    }
    if (first) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(Deadline() - Clock::now());
      bool ready = left.count() > 0 && poll(Poco::Timespan(0), SELECT_READ | SELECT_ERROR);
      if (!ready && left.count() > 0) {
        ServingWait waiting;
        ready = poll(Poco::Timespan(left.count()), SELECT_READ | SELECT_ERROR);
      }
      if (!ready) {
        expired = true;
        throw Poco::TimeoutException("the request did not arrive within its deadline");
      }
    }
    const int n = StreamSocketImpl::receiveBytes(buffer, length, flags);
    if (n > 0) received += static_cast<std::uint64_t>(n);
    return n;
  }

  // Under TLS the socket is non-blocking and SecureConnectionSocket waits; here a send never blocks the thread
  // past the answer's deadline.
  using StreamSocketImpl::sendBytes;
  int sendBytes(const void* buffer, int length, int flags) override {
    if (!getBlocking()) return StreamSocketImpl::sendBytes(buffer, length, flags);
    if (!sending) sending = Clock::now();
    const char* bytes = static_cast<const char*>(buffer);
    int done = 0;
    while (done < length) {
      const ssize_t n = ::send(sockfd(), bytes + done, static_cast<std::size_t>(length - done),
                               flags | MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n >= 0) {
        done += static_cast<int>(n);
        sent += static_cast<std::uint64_t>(n);
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        WaitToSend(SELECT_WRITE);
      } else if (errno != EINTR) {
        error(errno);
      }
    }
    return done;
  }

  // Waits until the socket is ready for `mode` within the answer's deadline; throws when it passes first.
  void WaitToSend(int mode) {
    const auto now = Clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(SendDeadline(now) - now);
    bool ready = false;
    if (left.count() > 0) {
      ServingWait waiting;
      ready = poll(Poco::Timespan(left.count()), mode | SELECT_ERROR);
    }
    if (!ready) {
      expired = true;
      throw Poco::TimeoutException("the client did not take the answer within its deadline");
    }
  }

 private:
  int seconds_, rate_;
};

inline std::chrono::microseconds Left(const ConnectionSocket& io) {
  return std::chrono::duration_cast<std::chrono::microseconds>(io.Deadline() - Clock::now());
}

// TLS over a connection socket kept non-blocking, so that a record sent a byte at a time cannot hold a read past
// the request's deadline: the handshake and every read wait for the socket only until then.
class SecureConnectionSocket : public Poco::Net::SecureStreamSocketImpl {
 public:
  SecureConnectionSocket(ConnectionSocket* io, Poco::Net::Context::Ptr tls) : SecureStreamSocketImpl(io, tls), io_(io) {
    io_->setBlocking(false);
    acceptSSL();  // the server side of the handshake, run by Handshake()
  }

  // False when the deadline passed first.
  bool Handshake() {
    for (int rc; (rc = completeHandshake()) != 1;)
      if (!Wait(rc == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_WRITE ? SELECT_WRITE : SELECT_READ)) return false;
    return true;
  }

  using SecureStreamSocketImpl::receiveBytes;
  int receiveBytes(void* buffer, int length, int flags) override {
    while (true) {
      const int n = SecureStreamSocketImpl::receiveBytes(buffer, length, flags);
      if (n >= 0) {
        io_->received += static_cast<std::uint64_t>(n);
        return n;
      }
      if (!Wait(n == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_WRITE ? SELECT_WRITE : SELECT_READ)) {
        io_->expired = true;
        throw Poco::TimeoutException("the request did not arrive within its deadline");
      }
    }
  }

  using SecureStreamSocketImpl::sendBytes;
  int sendBytes(const void* buffer, int length, int flags) override {
    if (!io_->sending) io_->sending = Clock::now();
    while (true) {
      const int n = SecureStreamSocketImpl::sendBytes(buffer, length, flags);
      if (n >= 0) {
        io_->sent += static_cast<std::uint64_t>(n);
        return n;
      }
      io_->WaitToSend(n == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_READ ? SELECT_READ : SELECT_WRITE);
    }
  }

 private:
  // The handshake and reads wait until the request's deadline.
  bool Wait(int mode) {
    const auto left = io_->first ? Left(*io_) : std::chrono::microseconds(std::chrono::seconds(60));
    ServingWait waiting;
    return left.count() > 0 && io_->poll(Poco::Timespan(left.count()), mode | SELECT_ERROR);
  }
  ConnectionSocket* io_;
};

struct Connection {
  ConnectionSocket* io;            // owned by `socket`
  Poco::Net::StreamSocket socket;
  std::optional<Poco::Net::StreamSocket> secure;  // HTTPS, after the first request's handshake
  explicit Connection(ConnectionSocket* s) : io(s), socket(s) {}
};

}  // namespace web::detail
