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
#include "platform/web/ServerError.h"
#include "platform/web/TlsContext.h"

namespace web {
namespace {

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

class CallHandler : public Poco::Net::HTTPRequestHandler {
 public:
  explicit CallHandler(const RequestHandler& h) : handler_(h) {}
  void handleRequest(Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) override {
    try {
      handler_(req, resp);
    } catch (const std::exception& e) {
      Poco::Logger::get("web").error("request " + req.getURI() + " failed: " + e.what());
      if (!resp.sent()) {
        resp.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
        resp.setContentType("text/plain; charset=utf-8");
        resp.send() << "Internal Server Error";
      }
    }
    if (resp.getKeepAlive()) DiscardBody(req, resp);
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
    socket.listen(128);
  } catch (const ServerError&) {
    throw;
  } catch (const Poco::Exception& e) {
    throw ServerError(where + ": cannot listen: " + e.displayText());
  }

  auto impl = std::make_unique<Impl>();
  impl->port = socket.address().port();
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
  // Aborting the open connections ends keep-alive waits at once; running requests finish on their own.
  impl_->server->stopAll(true);
  impl_->pool->joinAll();
  impl_.reset();
}

bool HttpServer::Running() const { return impl_ != nullptr; }

int HttpServer::Port() const { return impl_ ? impl_->port : options_.Port; }

}  // namespace web
