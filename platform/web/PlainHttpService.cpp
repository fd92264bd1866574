/*
 * Serves plain HTTP with two kinds of thread sharing Impl. One head thread runs an epoll loop that
 * accepts sockets, reads request heads into each connection's pending buffer and sweeps timeouts.
 * A pool of workers, created as needed, each take one connection whose head is complete, run one
 * request through Poco's server session, then hand the connection back. A connection moves from
 * the head thread's private map to the locked requests queue, the serving set and the returned
 * queue, which the head thread collects when a worker writes to the eventfd. ConnectionSocket
 * gives Poco the read-ahead bytes before the socket and enforces each request's deadline.
 */
#include "platform/web/PlainHttpService.h"

#include <Poco/Buffer.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace web {
namespace {

using Clock = std::chrono::steady_clock;
// The largest head the head stage buffers before answering 431.
constexpr std::size_t kMostHeadBytes = 64 * 1024;

// Sends without blocking or raising SIGPIPE and ignores the result; used for short refusals just
// before a connection closes.
void SendRaw(int fd, const char* text) { (void)::send(fd, text, std::strlen(text), MSG_DONTWAIT | MSG_NOSIGNAL); }

// The socket of one connection. The bytes read ahead (by the head stage, or buffered past the end of the last
// request) come first; while a request runs, no read waits past the request's deadline.
class ConnectionSocket : public Poco::Net::StreamSocketImpl {
 public:
  // Both values are at least 1, so Deadline never divides by zero and always allows a second.
  ConnectionSocket(poco_socket_t fd, const ServerOptions& o)
      : StreamSocketImpl(fd), seconds_(std::max(1, o.RequestSeconds)), rate_(std::max(1, o.RequestBytesPerSecond)) {}

  std::string pending;                        // read from the socket, not yet parsed
  std::optional<Clock::time_point> first;     // the running request's first byte
  std::uint64_t received = 0;                 // bytes of the running request read from the socket
  bool expired = false;                       // a read ran into the deadline
  Clock::time_point idleSince = Clock::now();

  Clock::time_point Deadline() const {
    // Example: RequestSeconds 30, RequestBytesPerSecond 1000 and 5000 bytes received give a
    // deadline of first byte plus 35 seconds.
    return *first + std::chrono::seconds(seconds_) + std::chrono::milliseconds(received * 1000 / rate_);
  }
  bool Late(Clock::time_point now) const { return first && now > Deadline(); }
  bool HeadComplete() const {
    return pending.find("\r\n\r\n") != std::string::npos || pending.find("\n\n") != std::string::npos;
  }

  // Starts the next request's clock when its first byte is already here.
  void NextRequest(Clock::time_point now) {
    // With no read-ahead bytes there is no clock, and Sweep judges the connection only by its idle
    // time.
    received = pending.size();
    first = pending.empty() ? std::nullopt : std::optional(now);
    expired = false;
    idleSince = now;
  }

  // Takes what has arrived without waiting, up to a complete head. False when the peer closed or failed.
  bool ReadAvailable(Clock::time_point now) {
    // Reading stops at a complete head or past kMostHeadBytes; later bytes stay in the kernel for
    // Poco to read during the request.
    char buf[16384];
    while (!HeadComplete() && pending.size() <= kMostHeadBytes) {
      const ssize_t n = ::recv(sockfd(), buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) return false;
      // No data yet, or an interrupted call, keeps the connection; any other error ends it.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      if (!first) first = now;
      received += static_cast<std::uint64_t>(n);
      pending.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  using StreamSocketImpl::receiveBytes;
  // Poco reads the request through this method. Pending bytes come first, possibly fewer than
  // asked for. The socket is then read only until the deadline, and a timeout sets expired so that
  // Serve neither keeps nor logs the connection.
  int receiveBytes(void* buffer, int length, int flags) override {
    if (!pending.empty()) {
      const std::size_t n = std::min(pending.size(), static_cast<std::size_t>(std::max(length, 0)));
      std::memcpy(buffer, pending.data(), n);
      pending.erase(0, n);
      return static_cast<int>(n);
    }
    if (first) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(Deadline() - Clock::now());
      if (left.count() <= 0 || !poll(Poco::Timespan(left.count()), SELECT_READ | SELECT_ERROR)) {
        expired = true;
        throw Poco::TimeoutException("the request did not arrive within its deadline");
      }
    }
    const int n = StreamSocketImpl::receiveBytes(buffer, length, flags);
    // Bytes read here also push the deadline back through `received`.
    if (n > 0) received += static_cast<std::uint64_t>(n);
    return n;
  }

 private:
  int seconds_, rate_;
};

struct Connection {
  ConnectionSocket* io;            // owned by `socket`
  Poco::Net::StreamSocket socket;
  // io and socket are the same object; io keeps the derived type for pending and the clock.
  // Destroying the Connection closes the socket.
  explicit Connection(ConnectionSocket* s) : io(s), socket(s) {}
};

// A request body that its handler left unread would be parsed as the next request of a kept-alive connection.
// A short rest is read and dropped; a longer one, or a body without a length, closes the connection.
void DiscardBody(Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
  // A rest of at most about 64 KiB, read in 8 KiB blocks, is dropped. A GET, HEAD or DELETE
  // without any length is taken as having no body and keeps the connection.
  constexpr std::streamsize kMostDiscarded = 64 * 1024;
  if (!req.getChunkedTransferEncoding() && !req.hasContentLength()) {
    const std::string& m = req.getMethod();
    if (m != "GET" && m != "HEAD" && m != "DELETE") resp.setKeepAlive(false);
    return;
  }
  try {
    std::istream& in = req.stream();
    char buf[8192];
    std::streamsize dropped = 0;
    while (dropped <= kMostDiscarded && in.read(buf, sizeof buf).gcount() > 0) dropped += in.gcount();
    // The stream reaches eof only when the loop read the whole rest; anything still unread closes
    // the connection.
    if (!in.eof()) resp.setKeepAlive(false);
  } catch (const std::exception&) {
    resp.setKeepAlive(false);
  }
}

}  // namespace

// A handler failure is logged with the URI and always closes the connection. The 500 is sent only
// when nothing was sent yet; a partly sent answer simply ends with the connection.
void RunHandler(const RequestHandler& handler, Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
  try {
    handler(req, resp);
  } catch (const std::exception& e) {
    Poco::Logger::get("web").error("request " + req.getURI() + " failed: " + e.what());
    resp.setKeepAlive(false);
    if (!resp.sent()) {
      resp.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
      resp.setContentType("text/plain; charset=utf-8");
      resp.send() << "Internal Server Error";
    }
  }
  // Only a connection that stays open needs its body drained.
  if (resp.getKeepAlive()) DiscardBody(req, resp);
}

struct PlainHttpService::Impl {
  Poco::Net::ServerSocket listener;
  const ServerOptions options;
  const RequestHandler& handler;
  // Keep-alive is the default; the server name goes into every response's Server header.
  Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
  int epoll = -1, wake = -1;
  std::atomic<bool> stopping{false};
  // Counts accepted connections until Close; the head thread compares it with MaxConnections.
  std::atomic<int> open{0};
  std::thread heads;

  std::mutex lock;  // guards everything below
  std::condition_variable work;
  // requests holds connections whose head is complete, waiting for a worker; returned holds
  // connections that workers kept open, waiting for the head thread to watch them again.
  std::deque<std::unique_ptr<Connection>> requests, returned;
  std::set<ConnectionSocket*> serving;
  std::vector<std::thread> workers;
  int idleWorkers = 0;

  Impl(Poco::Net::ServerSocket s, const ServerOptions& o, const RequestHandler& h)
      : listener(std::move(s)), options(o), handler(h) {
    params->setKeepAlive(true);
    params->setServerName("kr_service");
  }

  void Close(std::unique_ptr<Connection> c) {
    // A moved-from or null pointer is ignored, so open drops once per connection.
    if (!c) return;
    c.reset();
    --open;
  }

  void Wake() {
    // Writing to the eventfd makes the head thread's epoll_wait return, both for returned
    // connections and for Stop.
    const std::uint64_t one = 1;
    (void)::write(wake, &one, sizeof one);
  }

  // ---- the head stage -------------------------------------------------------------------------------------
  void Watch(std::map<int, std::unique_ptr<Connection>>& waiting, std::unique_ptr<Connection> c) {
    const int fd = c->io->sockfd();
    epoll_event ev{};
    // Edge-triggered, so each event is handled by reading in ReadAvailable until no data is left,
    // the head completes or the size limit passes.
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    ev.data.fd = fd;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
    waiting[fd] = std::move(c);
  }

  // A connection with news: serve its request once the head is complete, close it when it failed.
  void Advance(std::map<int, std::unique_ptr<Connection>>& waiting, int fd, Clock::time_point now) {
    auto it = waiting.find(fd);
    if (it == waiting.end()) return;
    ConnectionSocket& io = *it->second->io;
    // A head is checked even when the peer has closed, so a complete request followed by a
    // half-close is still served.
    const bool alive = io.ReadAvailable(now);
    if (io.HeadComplete()) {
      ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
      // The socket leaves epoll before dispatch, so the head thread gets no events while a worker
      // owns it.
      auto c = std::move(it->second);
      waiting.erase(it);
      Dispatch(std::move(c));
    } else if (!alive) {
      Close(std::move(it->second));
      waiting.erase(it);
    } else if (io.pending.size() > kMostHeadBytes) {
      SendRaw(fd, "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      Close(std::move(it->second));
      waiting.erase(it);
    }
  }

  void Accept(std::map<int, std::unique_ptr<Connection>>& waiting) {
    // Accepts until accept4 fails, which includes an empty queue on the non-blocking listener, or
    // until the limit; further clients stay in the listen queue.
    while (open < std::max(1, options.MaxConnections)) {
      const int fd = ::accept4(listener.impl()->sockfd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      ++open;
      auto c = std::make_unique<Connection>(new ConnectionSocket(fd, options));
      c->socket.setNoDelay(true);
      // Bounds each write to a client that stops reading.
      c->socket.setSendTimeout(Poco::Timespan(60, 0));
      Watch(waiting, std::move(c));
    }
  }

  void Sweep(std::map<int, std::unique_ptr<Connection>>& waiting, Clock::time_point now) {
    // A started request past its deadline gets 408 and is closed; a connection without request
    // bytes is closed silently after ConnectionTimeoutSeconds idle, for example after 6 seconds
    // with a limit of 5; all others stay.
    const auto idle = std::chrono::seconds(std::max(1, options.ConnectionTimeoutSeconds));
    for (auto it = waiting.begin(); it != waiting.end();) {
      ConnectionSocket& io = *it->second->io;
      if (io.Late(now)) {
        SendRaw(it->first, "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      } else if (io.first || now - io.idleSince <= idle) {
        ++it;
        continue;
      }
      Close(std::move(it->second));
      it = waiting.erase(it);
    }
  }

  void RunHeads() {
    std::map<int, std::unique_ptr<Connection>> waiting;
    const int listenFd = listener.impl()->sockfd();
    bool listening = false;
    auto listen = [&](bool on) {
      if (on == listening) return;
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = listenFd;
      ::epoll_ctl(epoll, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listenFd, &ev);
      listening = on;
    };
    epoll_event wakeEv{};
    wakeEv.events = EPOLLIN;
    wakeEv.data.fd = wake;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &wakeEv);
    auto lastSweep = Clock::now();
    std::vector<epoll_event> events(256);
    while (!stopping) {
      // The listener leaves epoll while open is at the limit and is added again once Close brings
      // the count below it.
      listen(open < std::max(1, options.MaxConnections));
      // The 100 ms wait lets Sweep and the stopping flag be checked even when nothing happens.
      const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
      const auto now = Clock::now();
      for (int i = 0; i < n; ++i) {
        const int fd = events[static_cast<std::size_t>(i)].data.fd;
        if (fd == listenFd) {
          Accept(waiting);
        } else if (fd == wake) {
          std::uint64_t count;
          (void)::read(wake, &count, sizeof count);
          std::deque<std::unique_ptr<Connection>> back;
          {
            std::lock_guard g(lock);
            // Swapping under the lock keeps it short; Watch and Advance run without it.
            back.swap(returned);
          }
          for (auto& c : back) {
            const int cfd = c->io->sockfd();
            Watch(waiting, std::move(c));
            Advance(waiting, cfd, now);  // a pipelined request may be here already
          }
        } else {
          Advance(waiting, fd, now);
        }
      }
      if (now - lastSweep >= std::chrono::milliseconds(100)) {
        Sweep(waiting, now);
        lastSweep = now;
      }
    }
    // Connections between requests are closed here; connections still with workers are handled in
    // Impl::Stop.
    listen(false);
    for (auto& [fd, c] : waiting) Close(std::move(c));
  }

  // ---- the serving threads --------------------------------------------------------------------------------
  void Dispatch(std::unique_ptr<Connection> c) {
    // A worker is added while queued requests outnumber idle workers and the pool is below max(2,
    // MaxConnections); otherwise one idle worker is woken. Example: 3 queued, 1 idle and 4 of 10
    // threads start a fifth. Workers stay until Stop.
    std::lock_guard g(lock);
    requests.push_back(std::move(c));
    // One thread per connection at most: a request never waits for a thread held by another connection.
    if (static_cast<int>(requests.size()) > idleWorkers &&
        static_cast<int>(workers.size()) < std::max(2, options.MaxConnections))
      workers.emplace_back([this] { RunWorker(); });
    else
      work.notify_one();
  }

  void RunWorker() {
    std::unique_lock l(lock);
    while (true) {
      // idleWorkers counts threads waiting on `work`; Dispatch reads it under the same lock.
      ++idleWorkers;
      work.wait(l, [&] { return stopping || !requests.empty(); });
      --idleWorkers;
      // A worker exits only when stopping and the queue is empty, so queued connections are still
      // served during a stop.
      if (requests.empty()) return;
      auto c = std::move(requests.front());
      requests.pop_front();
      serving.insert(c->io);
      l.unlock();
      // Serve runs without the lock, so Dispatch and other workers go on meanwhile.
      const bool keep = Serve(*c);
      l.lock();
      serving.erase(c->io);
      if (keep && !stopping) {
        // The clock restarts from any pipelined bytes, and the connection goes back to the head
        // thread through returned and the eventfd.
        c->io->NextRequest(Clock::now());
        returned.push_back(std::move(c));
        Wake();
      } else {
        // Close runs without the lock.
        l.unlock();
        Close(std::move(c));
        l.lock();
      }
    }
  }

  // One request of the connection; true when the connection stays open for the next.
  bool Serve(Connection& c) {
    bool keep = false;
    try {
      // A new Poco session for each request over the connection's socket; read-ahead bytes come
      // first through ConnectionSocket.
      Poco::Net::HTTPServerSession session(c.socket, params);
      {
        Poco::Net::HTTPServerResponseImpl response(session);
        Poco::Net::HTTPServerRequestImpl request(response, session, params.get());
        response.setDate(Poco::Timestamp());
        response.setVersion(request.getVersion());
        response.setKeepAlive(request.getKeepAlive());
        response.set("Server", params->getServerName());
        if (request.getExpectContinue() && response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK)
          response.sendContinue();
        RunHandler(handler, request, response);
        // The connection stays only when the response keeps it alive and no read ran into the
        // deadline.
        keep = response.getKeepAlive() && !c.io->expired;
      }
      // What the session read past this request belongs to the next one.
      Poco::Buffer<char> rest(0);
      // Poco's session buffers its reads. Bytes it read past this request go in front of pending,
      // and detaching keeps the session's destructor from closing the socket.
      session.drainBuffer(rest);
      c.io->pending.insert(0, rest.begin(), rest.size());
      session.detachSocket();
    } catch (const Poco::Net::NoMessageException&) {
    } catch (const Poco::Net::MessageException&) {
      // A client that closed before sending anything ends quietly; a head Poco cannot parse gets
      // 400. Either way keep is false and the connection closes.
      SendRaw(c.io->sockfd(), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } catch (const std::exception& e) {
      // Deadline failures are not logged, because expired marks them.
      if (!c.io->expired) Poco::Logger::get("web").information(std::string("connection dropped: ") + e.what());
    }
    return keep;
  }

  void Stop() {
    // The head thread is joined first so nothing new is dispatched. Then the reads of running
    // requests are cut, workers are woken and joined, leftover connections are closed and the
    // listener closes last.
    stopping = true;
    Wake();
    if (heads.joinable()) heads.join();
    std::vector<std::thread> all;
    {
      std::lock_guard g(lock);
      // Running requests stop waiting for their clients; they finish and close.
      for (ConnectionSocket* s : serving) ::shutdown(s->sockfd(), SHUT_RD);
      work.notify_all();
      all.swap(workers);
    }
    for (auto& t : all) t.join();
    for (auto& c : returned) Close(std::move(c));
    returned.clear();
    for (auto& c : requests) Close(std::move(c));
    requests.clear();
    listener.close();
  }
};

PlainHttpService::PlainHttpService(Poco::Net::ServerSocket socket, const ServerOptions& options,
                                   const RequestHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(socket), options, handler)) {}

// Stopping in the destructor joins every thread before Impl goes away.
PlainHttpService::~PlainHttpService() { Stop(); }

void PlainHttpService::Start() {
  Impl& i = *impl_;
  // Non-blocking, so Accept's loop ends when the queue is empty instead of blocking the head
  // thread.
  i.listener.setBlocking(false);
  i.epoll = ::epoll_create1(EPOLL_CLOEXEC);
  i.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (i.epoll < 0 || i.wake < 0) throw Poco::IOException("cannot watch connections");
  // Only the head thread starts here; Dispatch creates the workers.
  i.heads = std::thread([&i] { i.RunHeads(); });
}

void PlainHttpService::Stop() {
  // The stopping flag makes a second call do nothing; epoll and the eventfd close only after every
  // thread is joined.
  if (!impl_ || impl_->stopping) return;
  impl_->Stop();
  if (impl_->epoll >= 0) ::close(impl_->epoll);
  if (impl_->wake >= 0) ::close(impl_->wake);
}

}  // namespace web
