#pragma once
// Inside the HTTP service only: its state, shared by the head stage and the serving threads.
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <unistd.h>

#include "platform/web/DeadlineSockets.h"
#include "platform/web/HttpService.h"
#include "platform/web/RequestHead.h"

namespace web {

// The serving threads of one service, as seen from a request that waits (ServingWait).
struct ServingPool {
  virtual void StepAside() = 0;
  virtual void StepBack() = 0;

 protected:
  ~ServingPool() = default;
};

struct HttpService::Impl final : ServingPool {
  Poco::Net::ServerSocket listener;
  Poco::Net::Context::Ptr tls;
  const ServerOptions options;
  const RequestHandler handler;
  Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
  int epoll = -1, wake = -1;
  std::atomic<bool> stopping{false};
  std::atomic<int> open{0};
  std::thread heads;
  const int poolSize;                      // requests run at once
  const std::chrono::milliseconds idleTime;

  std::mutex lock;  // guards everything below
  std::condition_variable work;
  std::deque<std::unique_ptr<detail::Connection>> requests, returned;
  std::set<detail::ConnectionSocket*> serving;
  std::list<std::thread> workers, retired;  // retired: ended, not joined yet
  int idleWorkers = 0;
  int running = 0;  // threads serving a request that are not waiting (ServingWait)

  Impl(Poco::Net::ServerSocket s, Poco::Net::Context::Ptr t, const ServerOptions& o, RequestHandler h);

  void Close(std::unique_ptr<detail::Connection> c) {
    if (!c) return;
    c.reset();
    --open;
  }

  void Wake() {
    const std::uint64_t one = 1;
    (void)::write(wake, &one, sizeof one);
  }

  // The head stage (HeadReader.cpp): one thread reads the heads of all connections that wait for a request.
  void RunHeads();
  void Watch(std::map<int, std::unique_ptr<detail::Connection>>& waiting, std::unique_ptr<detail::Connection> c);
  // A connection with news: serve its request once the head is complete, close it when it failed.
  void Advance(std::map<int, std::unique_ptr<detail::Connection>>& waiting, int fd, detail::Clock::time_point now);
  void Accept(std::map<int, std::unique_ptr<detail::Connection>>& waiting);
  void Sweep(std::map<int, std::unique_ptr<detail::Connection>>& waiting, detail::Clock::time_point now);

  // The serving threads (ServingThreads.cpp). At most poolSize threads run requests at once; queued requests
  // wait for one of them to finish or to start waiting. A thread waits at most for its client or for another
  // request of its session, and serves one connection, so all of them together stay within MaxConnections.
  bool Runnable() const { return !requests.empty() && running < poolSize; }
  // With the lock held: a thread for the next queued request, when one may run.
  void Offer();
  void Dispatch(std::unique_ptr<detail::Connection> c);
  void StepAside() override;
  void StepBack() override;
  void JoinRetired();
  // Counted idle from its start (Offer), so that a burst starts no more threads than may run.
  void RunWorker(std::list<std::thread>::iterator self);
  // One request of the connection; true when the connection stays open for the next. A head that is refused
  // gets its status and the connection closes.
  bool Serve(detail::Connection& c);
  // The request whose head passed, through the handler.
  bool Answer(detail::Connection& c, Poco::Net::StreamSocket& wire, std::string bytes, const detail::RequestHead& head);

  void Stop();
};

}  // namespace web
