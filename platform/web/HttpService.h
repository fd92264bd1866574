#pragma once
// HTTP and HTTPS with slow clients kept off the serving threads. One thread accepts connections and waits for
// requests on all of them (epoll); on plain HTTP it reads each request's head and hands the request to a serving
// thread once the head is complete (HTTPS: once the request's first bytes arrive, its handshake and head are
// read on the serving thread under the same deadline). The connection comes back between requests. A request must arrive within a deadline counted from its first byte (extended
// by the bytes it brings, so that large uploads on slow lines get through); a connection that misses it is
// closed. At most MaxConnections are open; further clients wait in the listen queue. A pool of serving threads
// (ServerOptions::ServingThreads) runs the requests whose head is here; the rest wait in line for it.

#include <Poco/Net/Context.h>
#include <Poco/Net/ServerSocket.h>

#include <chrono>
#include <memory>

#include "platform/web/HttpServer.h"

namespace web {

class HttpService {
 public:
  // `tls` null: plain HTTP.
  HttpService(Poco::Net::ServerSocket socket, Poco::Net::Context::Ptr tls, const ServerOptions& options,
              RequestHandler handler);
  ~HttpService();  // Stop()
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  void Start();
  // Closes the listener and the waiting connections, cuts the reads of running requests, waits for them.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct ServingPool;

// For its length the serving thread that makes it waits for something other than work (its client, another
// request of its session): the next queued request may run meanwhile. Nothing on other threads.
class ServingWait {
 public:
  ServingWait();
  ~ServingWait();
  ServingWait(const ServingWait&) = delete;
  ServingWait& operator=(const ServingWait&) = delete;

 private:
  ServingPool* pool_;
};

namespace detail {
class ConnectionSocket;
}

// For its length the running request's deadline stands still: the serving thread that makes it waits for its
// session's turn, not for its client. Nothing on other threads.
class DeadlinePause {
 public:
  DeadlinePause();
  ~DeadlinePause();
  DeadlinePause(const DeadlinePause&) = delete;
  DeadlinePause& operator=(const DeadlinePause&) = delete;

 private:
  detail::ConnectionSocket* io_;
  std::chrono::steady_clock::time_point since_;
};

// Runs the handler; answers 500 when it throws before answering (the status of a body that breaks its framing,
// and the connection closes).
void RunHandler(const RequestHandler& handler, Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp);

}  // namespace web
