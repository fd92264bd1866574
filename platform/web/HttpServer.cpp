#include "platform/web/HttpServer.h"

#include <Poco/Logger.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/ThreadPool.h>
#include <Poco/URI.h>

#include "platform/web/Application.h"
#include "platform/web/Html.h"
#include "platform/web/PlainHttpService.h"
#include "platform/web/ServerError.h"
#include "platform/web/TlsContext.h"

namespace web {
namespace {

class CallHandler : public Poco::Net::HTTPRequestHandler {
 public:
  explicit CallHandler(const RequestHandler& h) : handler_(h) {}
  void handleRequest(Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) override {
    RunHandler(handler_, req, resp);
  }

 private:
  const RequestHandler& handler_;
};

class Factory : public Poco::Net::HTTPRequestHandlerFactory {
 public:
  explicit Factory(const RequestHandler& h) : handler_(h) {}
  Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
    return new CallHandler(handler_);
  }

 private:
  const RequestHandler& handler_;
};

Poco::Net::SocketAddress ListenAddress(const ServerOptions& o) {
  if (o.Port < 0 || o.Port > 65535) throw ServerError("[Server] Port: " + std::to_string(o.Port) + " is not a TCP port");
  const auto port = static_cast<Poco::UInt16>(o.Port);
  return o.BindAddress.empty() ? Poco::Net::SocketAddress(Poco::Net::IPAddress(), port)
                               : Poco::Net::SocketAddress(o.BindAddress, port);
}

}  // namespace

struct HttpServer::Impl {
  std::unique_ptr<PlainHttpService> plain;
  // HTTPS: POCO's server, a thread per connection.
  std::unique_ptr<Poco::ThreadPool> pool;
  std::unique_ptr<Poco::Net::HTTPServer> server;
  int port = 0;
};

RequestHandler PlainPortalPage(std::string title) {
  return [title = std::move(title)](Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
    const std::string path = Poco::URI(req.getURI()).getPath();
    if (path != "/") {
      resp.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
      resp.setContentType("text/plain; charset=utf-8");
      resp.send() << "Not Found";
      return;
    }
    const std::string name = title.empty() ? std::string("Korvel portal") : title;
    resp.setContentType("text/html; charset=utf-8");
    resp.send() << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" << Escape(name)
                << "</title><link rel=\"icon\" href=\"data:,\"></head><body><h1>" << Escape(name)
                << "</h1></body></html>";
  };
}

HttpServer::HttpServer(ServerOptions options, RequestHandler handler)
    : options_(std::move(options)), handler_(std::move(handler)) {
  if (handler_) return;
  if (RegisteredClasses().MainForm) {
    auto app = std::make_shared<Application>(options_, RegisteredClasses());
    app->StartSweeper();
    handler_ = [app](Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) { app->Handle(req, resp); };
  } else {
    handler_ = PlainPortalPage(options_.Title);
  }
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Start() {
  if (impl_) return;
  const Poco::Net::SocketAddress address = ListenAddress(options_);
  const std::string where = "[Server] Port " + std::to_string(options_.Port);

  Poco::Net::ServerSocket socket;
  try {
    if (options_.EnableSSL) socket = Poco::Net::SecureServerSocket(MakeServerTlsContext(options_));
    // SO_REUSEPORT stays off: with it a second server could share a port that is already in use.
    socket.bind(address, true, false);
    // Room for a burst of MaxConnections clients: a full queue makes a connecting client wait a second.
    socket.listen(std::max(128, options_.MaxConnections));
  } catch (const ServerError&) {
    throw;
  } catch (const Poco::Exception& e) {
    throw ServerError(where + ": cannot listen: " + e.displayText());
  }

  auto impl = std::make_unique<Impl>();
  impl->port = socket.address().port();
  if (!options_.EnableSSL) {
    impl->plain = std::make_unique<PlainHttpService>(socket, options_, handler_);
    impl->plain->Start();
    impl_ = std::move(impl);
    return;
  }
  const int threads = std::max(2, options_.MaxConnections);
  impl->pool = std::make_unique<Poco::ThreadPool>(2, threads, 60);
  Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
  params->setMaxThreads(threads);
  params->setMaxQueued(std::max(16, threads / 4));
  params->setKeepAlive(true);
  params->setKeepAliveTimeout(Poco::Timespan(std::max(1, options_.ConnectionTimeoutSeconds), 0));
  params->setTimeout(Poco::Timespan(60, 0));
  params->setServerName("kr_service");
  impl->server = std::make_unique<Poco::Net::HTTPServer>(new Factory(handler_), *impl->pool, socket, params);
  impl->server->start();
  impl_ = std::move(impl);
}

void HttpServer::Stop() {
  if (!impl_) return;
  if (impl_->plain) {
    impl_->plain->Stop();
  } else {
    // Aborting the open connections ends keep-alive waits at once; running requests finish on their own.
    impl_->server->stopAll(true);
    impl_->pool->joinAll();
  }
  impl_.reset();
}

bool HttpServer::Running() const { return impl_ != nullptr; }

int HttpServer::Port() const { return impl_ ? impl_->port : options_.Port; }

}  // namespace web
