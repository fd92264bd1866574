/*
 * Runs the head stage of the HTTP service: one thread accepts connections, watches every
 * connection that waits for a request through edge-triggered epoll, and hands it to the serving
 * threads once its request head is complete (plain HTTP) or its first byte is here (TLS). RunHeads
 * is the loop; Accept and Watch register sockets, Advance reads what arrived, and Sweep, every 100
 * ms, passes late connections on for a 408 and closes idle ones. The waiting map owns each
 * connection while it is here, keyed by descriptor; serving threads give connections back through
 * the returned queue and the wake eventfd.
 */
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/web/HttpServiceImpl.h"

namespace web {

using detail::Clock;
using detail::Connection;
using detail::ConnectionSocket;
using detail::kMostHeadBytes;

void HttpService::Impl::Watch(std::map<int, std::unique_ptr<detail::Connection>>& waiting, std::unique_ptr<detail::Connection> c) {
  const int fd = c->io->sockfd();
  epoll_event ev{};
  // Edge-triggered: a readiness event is reported once per new arrival, so Advance must take
  // everything available each time or the socket may stay silent.
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  ev.data.fd = fd;
  ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
  // The map takes ownership under the descriptor, which is what each epoll event carries back.
  waiting[fd] = std::move(c);
}

void HttpService::Impl::Advance(std::map<int, std::unique_ptr<detail::Connection>>& waiting, int fd, detail::Clock::time_point now) {
  auto it = waiting.find(fd);
  if (it == waiting.end()) return;
  ConnectionSocket& io = *it->second->io;
  if (tls) {
    // The bytes are encrypted: the serving thread reads the request once its first bytes are here.
    char byte;
    // MSG_PEEK leaves the byte for the handshake on the serving thread; 0 means the peer closed,
    // and a negative result other than would-block or an interrupt is an error.
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
    // Removed from epoll and from the map before closing or dispatching, so no connection has two
    // owners.
    auto c = std::move(it->second);
    waiting.erase(it);
    if (n <= 0) return Close(std::move(c));
    if (!io.first) io.first = now;
    return Dispatch(std::move(c));
  }
  // When this read reports the connection dead, a head that is already complete is still
  // dispatched; only an incomplete one closes it.
  const bool alive = io.ReadAvailable(now);
  // A head that is complete, or too large to be one, goes to a serving thread, which answers or refuses it.
  if (io.HeadComplete() || io.pending.size() > kMostHeadBytes) {
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
    auto c = std::move(it->second);
    waiting.erase(it);
    Dispatch(std::move(c));
  } else if (!alive) {
    Close(std::move(it->second));
    waiting.erase(it);
  }
}

void HttpService::Impl::Accept(std::map<int, std::unique_ptr<detail::Connection>>& waiting) {
  // Accepts until accept4 fails, as it does once the nonblocking listener has no pending client,
  // or until the limit is reached; MaxConnections below 1 counts as 1.
  while (open < std::max(1, options.MaxConnections)) {
    const int fd = ::accept4(listener.impl()->sockfd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // open counts each connection from here until Close decrements it.
    ++open;
    auto c = std::make_unique<Connection>(new ConnectionSocket(fd, options));
    c->socket.setNoDelay(true);
    // A client that stops reading blocks a send for at most 60 seconds.
    c->socket.setSendTimeout(Poco::Timespan(60, 0));
    Watch(waiting, std::move(c));
  }
}

void HttpService::Impl::Sweep(std::map<int, std::unique_ptr<detail::Connection>>& waiting, detail::Clock::time_point now) {
  // ConnectionTimeoutSeconds below 1 counts as 1.
  const auto idle = std::chrono::seconds(std::max(1, options.ConnectionTimeoutSeconds));
  for (auto it = waiting.begin(); it != waiting.end();) {
    ConnectionSocket& io = *it->second->io;
    if (io.Late(now)) {
      // A serving thread refuses it with 408 and closes it so that the client reads the refusal.
      ::epoll_ctl(epoll, EPOLL_CTL_DEL, it->first, nullptr);
      Dispatch(std::move(it->second));
      it = waiting.erase(it);
      continue;
    }
    // Once first is set, only the deadline check ends the wait; before that, the connection closes
    // when idleSince is older than the idle limit.
    if (io.first || now - io.idleSince <= idle) {
      ++it;
      continue;
    }
    Close(std::move(it->second));
    it = waiting.erase(it);
  }
}

void HttpService::Impl::RunHeads() {
  std::map<int, std::unique_ptr<detail::Connection>> waiting;
  const int listenFd = listener.impl()->sockfd();
  bool listening = false;
  // The listener is taken out of epoll while open connections are at the limit, so further clients
  // wait in the listen queue instead of being accepted.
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
    // The 100 ms timeout lets the loop check stopping and sweep even when no socket has news.
    const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
    const auto now = Clock::now();
    for (int i = 0; i < n; ++i) {
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      if (fd == listenFd) {
        Accept(waiting);
      } else if (fd == wake) {
        std::uint64_t count;
        (void)::read(wake, &count, sizeof count);
        std::deque<std::unique_ptr<detail::Connection>> back;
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
  // On stop every waiting connection is closed, so open falls back by each one.
  for (auto& [fd, c] : waiting) Close(std::move(c));
}

}  // namespace web
