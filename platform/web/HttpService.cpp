#include "platform/web/HttpService.h"

#include <Poco/Buffer.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponseImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/SecureStreamSocketImpl.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/StreamSocketImpl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace web {

// The serving threads of one service, as seen from a request that waits (ServingWait).
struct ServingPool {
  virtual void StepAside() = 0;
  virtual void StepBack() = 0;

 protected:
  ~ServingPool() = default;
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMostHeadBytes = 64 * 1024;
constexpr int kKeptThreads = 2;

// The pool of the serving thread that runs on this thread, if any.
thread_local ServingPool* tPool = nullptr;

void SendRaw(int fd, const char* text) { (void)::send(fd, text, std::strlen(text), MSG_DONTWAIT | MSG_NOSIGNAL); }

// The socket of one connection. The bytes read ahead (by the head stage, or buffered past the end of the last
// request) come first; while a request runs, no read waits past the request's deadline.
class ConnectionSocket : public Poco::Net::StreamSocketImpl {
 public:
  ConnectionSocket(poco_socket_t fd, const ServerOptions& o)
      : StreamSocketImpl(fd), seconds_(std::max(1, o.RequestSeconds)), rate_(std::max(1, o.RequestBytesPerSecond)) {}

  std::string pending;                        // read from the socket, not yet parsed
  std::optional<Clock::time_point> first;     // the running request's first byte
  std::uint64_t received = 0;                 // bytes of the running request read from the socket
  bool expired = false;                       // a read ran into the deadline
  Clock::time_point idleSince = Clock::now();

  Clock::time_point Deadline() const {
    return *first + std::chrono::seconds(seconds_) + std::chrono::milliseconds(received * 1000 / rate_);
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

  using StreamSocketImpl::sendBytes;
  int sendBytes(const void* buffer, int length, int flags) override {
    if (getBlocking() && !poll(Poco::Timespan(0), SELECT_WRITE)) {
      ServingWait waiting;
      return StreamSocketImpl::sendBytes(buffer, length, flags);
    }
    return StreamSocketImpl::sendBytes(buffer, length, flags);
  }

 private:
  int seconds_, rate_;
};

std::chrono::microseconds Left(const ConnectionSocket& io) {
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
      if (!Wait(rc == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_WRITE ? SELECT_WRITE : SELECT_READ, true)) return false;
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
      if (!Wait(n == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_WRITE ? SELECT_WRITE : SELECT_READ, true)) {
        io_->expired = true;
        throw Poco::TimeoutException("the request did not arrive within its deadline");
      }
    }
  }

  using SecureStreamSocketImpl::sendBytes;
  int sendBytes(const void* buffer, int length, int flags) override {
    while (true) {
      const int n = SecureStreamSocketImpl::sendBytes(buffer, length, flags);
      if (n >= 0) return n;
      if (!Wait(n == Poco::Net::SecureStreamSocket::ERR_SSL_WANT_READ ? SELECT_READ : SELECT_WRITE, false))
        throw Poco::TimeoutException("the client did not take the answer");
    }
  }

 private:
  // Reads wait until the request's deadline (when it runs), writes up to a minute.
  bool Wait(int mode, bool reading) {
    const auto left = reading && io_->first ? Left(*io_) : std::chrono::microseconds(std::chrono::seconds(60));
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

// A request body that its handler left unread would be parsed as the next request of a kept-alive connection.
// A short rest is read and dropped; a longer one, or a body without a length, closes the connection.
void DiscardBody(Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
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
    if (!in.eof()) resp.setKeepAlive(false);
  } catch (const std::exception&) {
    resp.setKeepAlive(false);
  }
}

}  // namespace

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
  if (resp.getKeepAlive()) DiscardBody(req, resp);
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

struct HttpService::Impl final : ServingPool {
  Poco::Net::ServerSocket listener;
  Poco::Net::Context::Ptr tls;
  const ServerOptions options;
  const RequestHandler& handler;
  Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
  int epoll = -1, wake = -1;
  std::atomic<bool> stopping{false};
  std::atomic<int> open{0};
  std::thread heads;
  const int poolSize;                      // requests run at once
  const std::chrono::milliseconds idleTime;

  std::mutex lock;  // guards everything below
  std::condition_variable work;
  std::deque<std::unique_ptr<Connection>> requests, returned;
  std::set<ConnectionSocket*> serving;
  std::list<std::thread> workers, retired;  // retired: ended, not joined yet
  int idleWorkers = 0;
  int running = 0;  // threads serving a request that are not waiting (ServingWait)

  Impl(Poco::Net::ServerSocket s, Poco::Net::Context::Ptr t, const ServerOptions& o, const RequestHandler& h)
      : listener(std::move(s)),
        tls(std::move(t)),
        options(o),
        handler(h),
        poolSize(o.ServingThreads > 0 ? o.ServingThreads
                                      : std::clamp(4 * static_cast<int>(std::thread::hardware_concurrency()), 32, 256)),
        idleTime(std::max(1, o.ServingThreadIdleMs)) {
    params->setKeepAlive(true);
    params->setServerName("kr_service");
  }

  void Close(std::unique_ptr<Connection> c) {
    if (!c) return;
    c.reset();
    --open;
  }

  void Wake() {
    const std::uint64_t one = 1;
    (void)::write(wake, &one, sizeof one);
  }

  // ---- the head stage -------------------------------------------------------------------------------------
  void Watch(std::map<int, std::unique_ptr<Connection>>& waiting, std::unique_ptr<Connection> c) {
    const int fd = c->io->sockfd();
    epoll_event ev{};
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
    if (tls) {
      // The bytes are encrypted: the serving thread reads the request once its first bytes are here.
      char byte;
      const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
      auto c = std::move(it->second);
      waiting.erase(it);
      if (n <= 0) return Close(std::move(c));
      if (!io.first) io.first = now;
      return Dispatch(std::move(c));
    }
    const bool alive = io.ReadAvailable(now);
    if (io.HeadComplete()) {
      ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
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
    while (open < std::max(1, options.MaxConnections)) {
      const int fd = ::accept4(listener.impl()->sockfd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      ++open;
      auto c = std::make_unique<Connection>(new ConnectionSocket(fd, options));
      c->socket.setNoDelay(true);
      c->socket.setSendTimeout(Poco::Timespan(60, 0));
      Watch(waiting, std::move(c));
    }
  }

  void Sweep(std::map<int, std::unique_ptr<Connection>>& waiting, Clock::time_point now) {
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
      listen(open < std::max(1, options.MaxConnections));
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
        JoinRetired();
        lastSweep = now;
      }
    }
    listen(false);
    for (auto& [fd, c] : waiting) Close(std::move(c));
  }

  // ---- the serving threads --------------------------------------------------------------------------------
  // At most poolSize threads run requests at once; queued requests wait for one of them to finish or to start
  // waiting. A thread waits at most for its client or for another request of its session, and serves one
  // connection, so all of them together stay within MaxConnections.
  bool Runnable() const { return !requests.empty() && running < poolSize; }

  // With the lock held: a thread for the next queued request, when one may run.
  void Offer() {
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

  void Dispatch(std::unique_ptr<Connection> c) {
    std::lock_guard g(lock);
    requests.push_back(std::move(c));
    Offer();
  }

  void StepAside() override {
    std::lock_guard g(lock);
    --running;
    Offer();
  }

  void StepBack() override {
    std::lock_guard g(lock);
    ++running;
  }

  void JoinRetired() {
    std::list<std::thread> ended;
    {
      std::lock_guard g(lock);
      ended.swap(retired);
    }
    for (auto& t : ended) t.join();
  }

  // Counted idle from its start (Offer), so that a burst starts no more threads than may run.
  void RunWorker(std::list<std::thread>::iterator self) {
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
      const bool keep = Serve(*c);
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

  // One request of the connection; true when the connection stays open for the next.
  bool Serve(Connection& c) {
    bool keep = false;
    try {
      if (tls && !c.secure) {
        auto* secure = new SecureConnectionSocket(c.io, tls);
        c.secure.emplace(secure);
        if (!secure->Handshake()) {
          c.io->expired = true;
          return false;
        }
      }
      Poco::Net::HTTPServerSession session(c.secure ? *c.secure : c.socket, params);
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
        keep = response.getKeepAlive() && !c.io->expired;
      }
      // What the session read past this request belongs to the next one.
      Poco::Buffer<char> rest(0);
      session.drainBuffer(rest);
      session.detachSocket();
      // Decrypted bytes cannot go back under TLS: a pipelined HTTPS request closes the connection.
      if (c.secure && (rest.size() > 0 || c.secure->available() > 0)) keep = false;
      else c.io->pending.insert(0, rest.begin(), rest.size());
    } catch (const Poco::Net::NoMessageException&) {
    } catch (const Poco::Net::MessageException&) {
      SendRaw(c.io->sockfd(), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } catch (const std::exception& e) {
      if (!c.io->expired) Poco::Logger::get("web").information(std::string("connection dropped: ") + e.what());
    }
    return keep;
  }

  void Stop() {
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
};

HttpService::HttpService(Poco::Net::ServerSocket socket, Poco::Net::Context::Ptr tls, const ServerOptions& options,
                         const RequestHandler& handler)
    : impl_(std::make_unique<Impl>(std::move(socket), std::move(tls), options, handler)) {}

HttpService::~HttpService() { Stop(); }

void HttpService::Start() {
  Impl& i = *impl_;
  i.listener.setBlocking(false);
  i.epoll = ::epoll_create1(EPOLL_CLOEXEC);
  i.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (i.epoll < 0 || i.wake < 0) throw Poco::IOException("cannot watch connections");
  i.heads = std::thread([&i] { i.RunHeads(); });
}

void HttpService::Stop() {
  if (!impl_ || impl_->stopping) return;
  impl_->Stop();
  if (impl_->epoll >= 0) ::close(impl_->epoll);
  if (impl_->wake >= 0) ::close(impl_->wake);
}

}  // namespace web
