#pragma once
// Inside the HTTP service only: what the HTTP library reads one request from and answers it on. It gets the head
// that RequestHead.h checked, then the body as framed (a chunked body followed byte by byte, so that its end is
// where every server finds it), and "100 Continue" goes out only when the route starts reading the body.
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/web/RequestHead.h"

namespace web::detail {

// A body that breaks its framing; the request is refused with `status` and the connection closed.
struct BadRequestBody : std::runtime_error {
  explicit BadRequestBody(int s) : std::runtime_error("the request body breaks its framing"), status(s) {}
  int status;
};

class RequestSocket final : public Poco::Net::StreamSocketImpl {
 public:
  // `bytes` starts with the head and holds what was read past it.
  RequestSocket(Poco::Net::StreamSocket wire, std::string bytes, const RequestHead& head);
  ~RequestSocket() override { reset(); }  // the descriptor is the wire's

  using StreamSocketImpl::receiveBytes;
  int receiveBytes(void* buffer, int length, int flags) override;
  using StreamSocketImpl::sendBytes;
  int sendBytes(const void* buffer, int length, int flags) override;
  void close() override { reset(); }  // the library closes its session's socket; the connection stays
  // An answer without a length ends with the connection: under TLS, with its closing alert.
  void shutdownReceive() override { wire_.impl()->shutdownReceive(); }
  void shutdownSend() override {
    Flush();
    wire_.impl()->shutdownSend();
  }
  void shutdown() override {
    Flush();
    wire_.impl()->shutdown();
  }
  bool secure() const override { return wire_.secure(); }

  // The library writes an answer in pieces of 4 KiB; they go out together, up to kMostHeld bytes at a time, and
  // at the latest here (called once the answer is written, and before any read of the client).
  void Flush();

  bool Answered() const { return answered_; }
  int BodyStatus() const { return chunks_ ? chunks_->Status() : 0; }
  // The whole body has been handed on (it may wait, unread, in the library's buffer).
  bool BodyArrived() const;
  // The client waits for "100 Continue" before it sends the body, and got none.
  bool ContinueWithheld() const { return continueOwed_; }
  // What was read past the part handed on, for the next request.
  std::string TakeUnread();

 private:
  Poco::Net::StreamSocket wire_;
  std::string bytes_;
  std::size_t at_ = 0;
  const std::size_t headEnd_;
  const RequestHead head_;
  std::optional<ChunkedBody> chunks_;
  std::uint64_t bodyGiven_ = 0;
  bool continueOwed_;
  bool answered_ = false;
  std::string held_;  // answer bytes not sent yet
  static constexpr std::size_t kMostHeld = 64 * 1024;
};

// A response whose body can be pushed out before the request's rest is dealt with.
class ServedResponse final : public Poco::Net::HTTPServerResponseImpl {
 public:
  using HTTPServerResponseImpl::HTTPServerResponseImpl;
  std::ostream& send() override {
    body_ = &HTTPServerResponseImpl::send();
    return *body_;
  }
  void Flush() {
    if (body_) body_->flush();
  }

 private:
  std::ostream* body_ = nullptr;
};

// Sends the refusal `status` with no body and ends the connection so that the client reads it: the sending side
// is shut, and what the client still sends is read and dropped for at most a second (and 16 MiB).
void RefuseAndClose(Poco::Net::StreamSocket& wire, int status, bool secure);
// Ends the connection after an answer when the client may still be sending.
void LingeringClose(Poco::Net::StreamSocket& wire, bool secure);

// Headers every answer carries.
void SetSafetyHeaders(Poco::Net::HTTPResponse& resp, bool secure);

}  // namespace web::detail
