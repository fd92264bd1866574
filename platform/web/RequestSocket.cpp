/*
 * RequestSocket stands between the HTTP library and the client's connection. It hands the library
 * the checked head on its own, then the body, with a chunked body cut where its framing breaks. It
 * also collects the library's answer pieces in held_ until Flush sends them. The first read that
 * needs new client bytes flushes the answer first, and sends "100 Continue" if that is owed and
 * nothing was answered yet. TakeUnread returns bytes read past the request for the next one;
 * RefuseAndClose and LingeringClose end a connection so that the client can still read its answer.
 */
#include "platform/web/RequestSocket.h"

#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/web/HttpService.h"

namespace web::detail {
namespace {

// A year; without includeSubDomains, since the portal does not know its domain's other hosts.
constexpr const char* kHsts = "max-age=31536000";

}  // namespace

// Continue is owed only when a body is framed and not one byte past the head has arrived; a client
// that already sent body bytes is not waiting.
RequestSocket::RequestSocket(Poco::Net::StreamSocket wire, std::string bytes, const RequestHead& head)
    : StreamSocketImpl(wire.impl()->sockfd()),
      wire_(std::move(wire)),
      bytes_(std::move(bytes)),
      headEnd_(head.size),
      head_(head),
      continueOwed_(head.expectContinue && head.framing != Framing::None && bytes_.size() == head.size) {
  if (head.framing == Framing::Chunked) chunks_.emplace();
}

bool RequestSocket::BodyArrived() const {
  // The bytes read but not yet handed on, never counting head bytes. For example, with 120 bytes,
  // headEnd_ 100 and at_ 40, the last 20 are kept; min keeps substr in range.
  const std::string_view kept = std::string_view(bytes_).substr(std::min(std::max(at_, headEnd_), bytes_.size()));
  switch (head_.framing) {
    case Framing::None: return true;
    case Framing::Length: return bodyGiven_ + kept.size() >= head_.length;
    case Framing::Chunked: {
      // A copy, so looking ahead leaves the real tracker untouched.
      ChunkedBody ahead = *chunks_;
      ahead.Take(kept);
      return ahead.Ended();
    }
  }
  return true;
}

int RequestSocket::receiveBytes(void* buffer, int length, int flags) {
  if (length <= 0) return 0;
  // A fault found by an earlier read, which returned only the well-formed part, is thrown now.
  if (const int status = BodyStatus()) throw BadRequestBody(status);
  char* out = static_cast<char*>(buffer);
  int n;
  if (at_ < bytes_.size()) {
    std::size_t take = std::min(static_cast<std::size_t>(length), bytes_.size() - at_);
    const bool head = at_ < headEnd_;
    // The library gets the head bytes without any body bytes, and head bytes return before the
    // body accounting below.
    if (head) take = std::min(take, headEnd_ - at_);  // the head alone, then the body on its own
    std::memcpy(out, bytes_.data() + at_, take);
    at_ += take;
    n = static_cast<int>(take);
    if (head) return n;
  } else {
    // The answer written so far reaches the client before this read waits on it.
    Flush();
    if (continueOwed_ && !answered_) {
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      wire_.sendBytes(kContinue, static_cast<int>(sizeof kContinue - 1));
    }
    // Owed at most once: cleared even when an answer went out instead.
    continueOwed_ = false;
    n = wire_.receiveBytes(buffer, length, flags);
  }
  if (n <= 0) return n;
  if (chunks_) {
    const int framed = static_cast<int>(chunks_->Take(std::string_view(out, static_cast<std::size_t>(n))));
    // The fault is thrown here only when no well-formed byte came in this read; otherwise the next
    // call throws it.
    if (framed == 0 && chunks_->Status()) throw BadRequestBody(chunks_->Status());
    n = framed;  // the faulty rest is never handed on; the next read reports it
  }
  bodyGiven_ += static_cast<std::uint64_t>(n);
  return n;
}

int RequestSocket::sendBytes(const void* buffer, int length, int) {
  answered_ = true;
  if (length <= 0) return 0;
  if (held_.empty()) held_.reserve(kMostHeld + 4096);  // the library's pieces are 4 KiB: no growing copies
  held_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(length));
  if (held_.size() >= kMostHeld) Flush();
  return length;
}

void RequestSocket::Flush() {
  for (std::size_t sent = 0; sent < held_.size();) {
    // A short send goes on from where it stopped; a send of nothing counts as a client gone.
    const int n = wire_.sendBytes(held_.data() + sent, static_cast<int>(std::min<std::size_t>(held_.size() - sent, kMostHeld)));
    if (n <= 0) throw Poco::Net::NetException("the client does not take the answer");
    sent += static_cast<std::size_t>(n);
  }
  held_.clear();
}

std::string RequestSocket::TakeUnread() {
  std::string rest = bytes_.substr(std::min(at_, bytes_.size()));
  bytes_.clear();
  // With bytes_ empty and at_ 0, every later read goes to the wire.
  at_ = 0;
  return rest;
}

void LingeringClose(Poco::Net::StreamSocket& wire, bool secure) {
  const int fd = wire.impl()->sockfd();
  if (secure) {
    try {
      // Under TLS the closing alert goes first; a failure to send it still lets the plain shutdown
      // follow.
      if (auto* tls = dynamic_cast<Poco::Net::SecureStreamSocketImpl*>(wire.impl())) tls->shutdown();
    } catch (const Poco::Exception&) {
    }
  }
  ::shutdown(fd, SHUT_WR);
  // Closing with unread bytes would reset the connection, and the client could lose the answer to the reset. A
  // client that sends on and on past its answer is not reading it: a second or 16 MiB is all it gets.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  constexpr std::size_t kMostDropped = 16 * 1024 * 1024;
  char scratch[16384];
  // The serving pool can start another thread while this one waits out the second.
  ServingWait waiting;
  for (std::size_t dropped = 0; dropped < kMostDropped;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // The time left shrinks each round, so all polls together stay within the second; a timeout or
    // poll error ends it.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
    const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
    // The end of the stream or a hard error stops it; EAGAIN and EINTR poll again.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;
    if (n > 0) dropped += static_cast<std::size_t>(n);
  }
}

void RefuseAndClose(Poco::Net::StreamSocket& wire, int status, bool secure) {
  const auto code = static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status);
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + Poco::Net::HTTPResponse::getReasonForStatus(code) +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n";
  if (secure) text += std::string("Strict-Transport-Security: ") + kHsts + "\r\n";
  text += "\r\n";
  try {
    for (std::size_t sent = 0; sent < text.size();) {
      // MSG_NOSIGNAL turns a vanished client into an error instead of SIGPIPE.
      const int n = wire.sendBytes(text.data() + sent, static_cast<int>(text.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  } catch (const Poco::Exception&) {
    return;  // the client is gone
  }
  // Reached only once the whole refusal went out.
  LingeringClose(wire, secure);
}

void SetSafetyHeaders(Poco::Net::HTTPResponse& resp, bool secure) {
  if (secure) resp.set("Strict-Transport-Security", kHsts);
  resp.set("Content-Security-Policy", "frame-ancestors 'self'");  // no other site frames the portal's buttons
}

}  // namespace web::detail
