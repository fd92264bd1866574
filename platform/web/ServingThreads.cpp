#include <Poco/Buffer.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/web/HttpServiceImpl.h"
#include "platform/web/RequestSocket.h"

namespace web {

using detail::Clock;
using detail::ConnectionSocket;
using detail::kMostHeadBytes;
using detail::SecureConnectionSocket;

namespace {

constexpr int kKeptThreads = 2;

// The pool of the serving thread that runs on this thread, if any, and the connection it serves.
thread_local ServingPool* tPool = nullptr;
thread_local ConnectionSocket* tServed = nullptr;

// A request body that its handler left unread would be parsed as the next request of a kept-alive connection.
// A short rest is read and dropped. The connection closes without waiting for a rest that has not arrived when
// the answer refused the request, or when the client waits for a "100 Continue" that never came; a longer rest,
// or one that breaks its framing, closes it too. The answer has gone out already.
void DiscardBody(Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp,
                 const detail::RequestSocket& framed) {
  constexpr std::streamsize kMostDiscarded = 64 * 1024;
  if (!framed.BodyArrived() && (framed.ContinueWithheld() || resp.getStatus() >= 400)) {
    resp.setKeepAlive(false);
    return;
  }
  try {
    std::istream& in = req.stream();
    char buf[8192];
    std::streamsize dropped = 0;
    while (dropped <= kMostDiscarded && in.read(buf, sizeof buf).gcount() > 0) dropped += in.gcount();
    if (!in.eof()) resp.setKeepAlive(false);
  } catch (const std::exception&) {
    resp.setKeepAlive(false);
  }
}

// The head of the connection's next request, read up to its end; nullopt when the client closed first.
std::optional<detail::RequestHead> ReadHead(Poco::Net::StreamSocket& wire, std::string& bytes) {
  while (true) {
    if (auto head = detail::ReadRequestHead(bytes, kMostHeadBytes)) return head;
    char buf[8192];
    const int n = wire.receiveBytes(buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

// Whether the connection serves another request: its answer keeps it alive (taken from the request, unless the
// handler said otherwise), the request came within its deadline, and, under TLS, no bytes of a next request were
// read with it (decrypted bytes cannot go back: a pipelined HTTPS request closes the connection).
bool StaysOpen(bool answerKeepsAlive, const detail::Connection& c, std::size_t readPast) {
  if (!answerKeepsAlive || c.io->expired) return false;
  return !c.secure || (readPast == 0 && c.secure->available() == 0);
}

}  // namespace

void RunHandler(const RequestHandler& handler, Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
  try {
    handler(req, resp);
  } catch (const detail::BadRequestBody& e) {
    resp.setKeepAlive(false);
    if (!resp.sent()) {
      resp.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(e.status));
      resp.setContentLength(0);
      resp.send();
    }
  } catch (const std::exception& e) {
    Poco::Logger::get("web").error("request " + req.getURI() + " failed: " + e.what());
    resp.setKeepAlive(false);
    if (!resp.sent()) {
      resp.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
      resp.setContentType("text/plain; charset=utf-8");
      resp.send() << "Internal Server Error";
    }
  }
}

ServingWait::ServingWait() : pool_(tPool) {
  tPool = nullptr;  // a wait inside this one changes nothing
  if (pool_) pool_->StepAside();
}

ServingWait::~ServingWait() {
  if (!pool_) return;
  pool_->StepBack();
  tPool = pool_;
}

DeadlinePause::DeadlinePause() : io_(tServed), since_(Clock::now()) {}

DeadlinePause::~DeadlinePause() {
  if (io_) io_->held += Clock::now() - since_;
}

void HttpService::Impl::Offer() {
  if (stopping || !Runnable()) return;
  if (static_cast<int>(requests.size()) > idleWorkers && running + idleWorkers < poolSize &&
      static_cast<int>(workers.size()) < std::max(poolSize, options.MaxConnections)) {
    const auto self = workers.emplace(workers.end());
    ++idleWorkers;
    *self = std::thread([this, self] { RunWorker(self); });  // it starts once the lock is released
  } else {
    work.notify_one();
  }
}

void HttpService::Impl::Dispatch(std::unique_ptr<detail::Connection> c) {
  std::lock_guard g(lock);
  requests.push_back(std::move(c));
  Offer();
}

void HttpService::Impl::StepAside() {
  std::lock_guard g(lock);
  --running;
  Offer();
}

void HttpService::Impl::StepBack() {
  std::lock_guard g(lock);
  ++running;
}

void HttpService::Impl::JoinRetired() {
  std::list<std::thread> ended;
  {
    std::lock_guard g(lock);
    ended.swap(retired);
  }
  for (auto& t : ended) t.join();
}

void HttpService::Impl::RunWorker(std::list<std::thread>::iterator self) {
  pthread_setname_np(pthread_self(), "kr-serve");
  tPool = this;
  std::unique_lock l(lock);
  while (true) {
    const bool woken = work.wait_for(l, idleTime, [&] { return stopping || Runnable(); });
    if (stopping) break;
    if (!woken) {
      if (static_cast<int>(workers.size()) <= kKeptThreads) continue;
      retired.splice(retired.end(), workers, self);
      break;
    }
    --idleWorkers;
    auto c = std::move(requests.front());
    requests.pop_front();
    ++running;
    serving.insert(c->io);
    l.unlock();
    tServed = c->io;
    const bool keep = Serve(*c);
    tServed = nullptr;
    l.lock();
    serving.erase(c->io);
    if (keep && !stopping) {
      c->io->NextRequest(Clock::now());
      returned.push_back(std::move(c));
      Wake();
    } else {
      l.unlock();
      Close(std::move(c));
      l.lock();
    }
    --running;  // only now: until here no other thread is started in its place
    ++idleWorkers;
  }
  --idleWorkers;
}

bool HttpService::Impl::Serve(detail::Connection& c) {
  std::string bytes;
  std::optional<detail::RequestHead> head;
  try {
    if (tls && !c.secure) {
      auto* secure = new SecureConnectionSocket(c.io, tls);
      c.secure.emplace(secure);
      if (!secure->Handshake()) {
        c.io->expired = true;
        return false;
      }
    }
    bytes = std::move(c.io->pending);
    c.io->pending.clear();
    head = ReadHead(c.secure ? *c.secure : c.socket, bytes);
  } catch (const Poco::TimeoutException&) {
    if (!bytes.empty()) head = detail::RequestHead{.status = 408};
  } catch (const std::exception& e) {
    Poco::Logger::get("web").information(std::string("connection dropped: ") + e.what());
    return false;
  }
  if (!head) return false;
  Poco::Net::StreamSocket& wire = c.secure ? *c.secure : c.socket;
  if (head->status) {
    detail::RefuseAndClose(wire, head->status, c.secure.has_value());
    return false;
  }
  bytes.erase(0, head->skipped);
  if (head->framing == detail::Framing::Chunked) {
    // A chunked body that is already here and breaks its framing is refused before the route sees it.
    detail::ChunkedBody ahead;
    ahead.Take(std::string_view(bytes).substr(head->size));
    if (ahead.Status()) {
      detail::RefuseAndClose(wire, ahead.Status(), c.secure.has_value());
      return false;
    }
  }
  return Answer(c, wire, std::move(bytes), *head);
}

bool HttpService::Impl::Answer(detail::Connection& c, Poco::Net::StreamSocket& wire, std::string bytes,
                               const detail::RequestHead& head) {
  const bool secure = c.secure.has_value();
  auto* framed = new detail::RequestSocket(wire, std::move(bytes), head);
  Poco::Net::StreamSocket socket(framed);
  bool keep = false, linger = false;
  int refusal = 0;
  try {
    Poco::Net::HTTPServerSession session(socket, params);
    bool answerKeepsAlive = false;  // the request's wish, as its handler left it
    {
      detail::ServedResponse response(session);
      Poco::Net::HTTPServerRequestImpl request(response, session, params.get());
      // HTTP/1.2 and the like are taken as 1.1 (its keep-alive rule included) and answered as 1.1.
      request.setVersion(head.minor == 0 ? Poco::Net::HTTPMessage::HTTP_1_0 : Poco::Net::HTTPMessage::HTTP_1_1);
      response.setDate(Poco::Timestamp());
      response.setVersion(request.getVersion());
      response.setKeepAlive(request.getKeepAlive());
      response.set("Server", params->getServerName());
      detail::SetSafetyHeaders(response, secure);
      // A chunked body that breaks its framing ends the handler's read with BadRequestBody.
      if (head.framing == detail::Framing::Chunked) request.stream().exceptions(std::ios::badbit);
      RunHandler(handler, request, response);
      response.Flush();
      framed->Flush();  // the answer goes out before the rest of the request is dealt with
      if (response.getKeepAlive()) DiscardBody(request, response, *framed);
      answerKeepsAlive = response.getKeepAlive() && !framed->BodyStatus();
      linger = !answerKeepsAlive && !framed->BodyArrived();
    }
    framed->Flush();
    // What was read past this request belongs to the next one.
    Poco::Buffer<char> rest(0);
    session.drainBuffer(rest);
    session.detachSocket();
    std::string unread(rest.begin(), rest.size());
    unread += framed->TakeUnread();
    keep = StaysOpen(answerKeepsAlive, c, unread.size());
    if (keep) c.io->pending.insert(0, unread);
  } catch (const Poco::Net::MessageException&) {
    if (!framed->Answered()) refusal = 400;
  } catch (const std::exception& e) {
    if (!c.io->expired) Poco::Logger::get("web").information(std::string("connection dropped: ") + e.what());
  }
  if (refusal) detail::RefuseAndClose(wire, refusal, secure);
  else if (linger && !c.io->expired) detail::LingeringClose(wire, secure);
  return keep;
}

void HttpService::Impl::Stop() {
  stopping = true;
  Wake();
  if (heads.joinable()) heads.join();
  std::list<std::thread> all;
  {
    std::lock_guard g(lock);
    // Running requests stop waiting for their clients; they finish and close.
    for (ConnectionSocket* s : serving) ::shutdown(s->sockfd(), SHUT_RD);
    work.notify_all();
    all.swap(workers);
    all.splice(all.end(), retired);
  }
  for (auto& t : all) t.join();
  for (auto& c : returned) Close(std::move(c));
  returned.clear();
  for (auto& c : requests) Close(std::move(c));
  requests.clear();
  listener.close();
}

}  // namespace web
