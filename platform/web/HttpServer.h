#pragma once
// The portal's HTTP(S) listener on [Server] Port with the [Restrictions] limits, HTTPS from [SSL], a deadline
// per request (HttpService.h). Every request goes to one handler, called on a serving thread.

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <functional>
#include <memory>

#include "platform/web/Application.h"
#include "platform/web/ServerOptions.h"

namespace web {

using RequestHandler = std::function<void(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse&)>;

class HttpServer {
 public:
  // Without a handler the server answers a plain page naming the portal at "/" and 404 elsewhere.
  explicit HttpServer(ServerOptions options, RequestHandler handler = {});
  // The page framework with the application's classes (its idle sessions ended on a thread of their own).
  HttpServer(ServerOptions options, AppClasses classes);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listener. Throws ServerError naming the setting: "[Server] Port", "[SSL] CertFile", "[SSL] KeyFile",
  // "[SSL] SSLPassword", "[SSL] RootCertFile".
  void Start();
  // Stops accepting, drops open connections and waits for running requests; returns within a few seconds.
  void Stop();
  bool Running() const;
  // The port listened on (the chosen one when Port was 0).
  int Port() const;
  const ServerOptions& Options() const { return options_; }

 private:
  struct Impl;
  ServerOptions options_;
  RequestHandler handler_;
  std::unique_ptr<Impl> impl_;
};

// The answer before any page is registered: the portal's name at "/", 404 elsewhere.
RequestHandler PlainPortalPage(std::string title);

}  // namespace web
