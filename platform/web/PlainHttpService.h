#pragma once
// Plain HTTP with slow clients kept off the serving threads. One thread accepts connections and reads request
// heads for all of them (epoll); a request whose head is complete goes to a serving thread, and the connection
// comes back between requests. A request must arrive within a deadline counted from its first byte (extended
// by the bytes it brings, so that large uploads on slow lines get through); a connection that misses it is
// closed. At most MaxConnections are open; further clients wait in the listen queue.

#include <Poco/Net/ServerSocket.h>

#include <memory>

#include "platform/web/HttpServer.h"

namespace web {

class PlainHttpService {
 public:
  PlainHttpService(Poco::Net::ServerSocket socket, const ServerOptions& options, const RequestHandler& handler);
  ~PlainHttpService();  // Stop()
  PlainHttpService(const PlainHttpService&) = delete;
  PlainHttpService& operator=(const PlainHttpService&) = delete;

  void Start();
  // Closes the listener and the waiting connections, cuts the reads of running requests, waits for them.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the handler; answers 500 when it throws before answering, then drops what is left of the request
// body (or marks the connection for closing).
void RunHandler(const RequestHandler& handler, Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp);

}  // namespace web
