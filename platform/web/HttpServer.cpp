/*
 * Builds the portal's HTTP(S) server: it checks the listen address from the options, binds and
 * listens, and hands the socket, the optional TLS context and the request handler to an
 * HttpService that runs the connections. The handler is fixed at construction: the given one, the
 * plain portal page, or an Application whose sweeper starts at once. Start and Stop do nothing
 * when already in that state, and Impl exists only while running.
 */
#include "platform/web/HttpServer.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/URI.h>

#include "platform/web/Application.h"
#include "platform/web/Html.h"
#include "platform/web/HttpService.h"
#include "platform/web/ServerError.h"
#include "platform/web/TlsContext.h"

namespace web {
namespace {

Poco::Net::SocketAddress ListenAddress(const ServerOptions& o) {
  // Port 0 passes, letting the system choose; an empty BindAddress listens on the wildcard
  // address.
  if (o.Port < 0 || o.Port > 65535) throw ServerError("[Server] Port: " + std::to_string(o.Port) + " is not a TCP port");
  const auto port = static_cast<Poco::UInt16>(o.Port);
  return o.BindAddress.empty() ? Poco::Net::SocketAddress(Poco::Net::IPAddress(), port)
                               : Poco::Net::SocketAddress(o.BindAddress, port);
}

}  // namespace

struct HttpServer::Impl {
  std::unique_ptr<HttpService> service;
  int port = 0;
};

RequestHandler PlainPortalPage(std::string title) {
  return [title = std::move(title)](Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
    // Only the path is compared, so a query string still gets the page.
    const std::string path = Poco::URI(req.getURI()).getPath();
    if (path != "/") {
      resp.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
      resp.setContentType("text/plain; charset=utf-8");
      resp.send() << "Not Found";
      return;
    }
    // An empty title falls back to a fixed name; either way it goes through Escape in both places.
    const std::string name = title.empty() ? std::string("Korvel portal") : title;
    resp.setContentType("text/html; charset=utf-8");
    resp.send() << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" << Escape(name)
                << "</title><link rel=\"icon\" href=\"data:,\"></head><body><h1>" << Escape(name)
                << "</h1></body></html>";
  };
}

HttpServer::HttpServer(ServerOptions options, RequestHandler handler)
    : options_(std::move(options)), handler_(handler ? std::move(handler) : PlainPortalPage(options_.Title)) {}

HttpServer::HttpServer(ServerOptions options, AppClasses classes) : options_(std::move(options)) {
  auto app = std::make_shared<Application>(options_, std::move(classes));
  app->StartSweeper();
  // The handler shares ownership of the application, which lives as long as handler_ does.
  handler_ = [app](Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) { app->Handle(req, resp); };
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Start() {
  if (impl_) return;
  const Poco::Net::SocketAddress address = ListenAddress(options_);
  const std::string where = "[Server] Port " + std::to_string(options_.Port);

  Poco::Net::ServerSocket socket;
  Poco::Net::Context::Ptr tls;
  try {
    if (options_.EnableSSL) tls = MakeServerTlsContext(options_);
    // SO_REUSEPORT stays off: with it a second server could share a port that is already in use.
    socket.bind(address, true, false);
    // Room for a burst of MaxConnections clients: a full queue makes a connecting client wait a second.
    socket.listen(std::max(128, options_.MaxConnections));
  } catch (const ServerError&) {
    // TLS setup already throws ServerError naming its setting, so it passes through unchanged;
    // other Poco errors get the port prefix.
    throw;
  } catch (const Poco::Exception& e) {
    throw ServerError(where + ": cannot listen: " + e.displayText());
  }

  auto impl = std::make_unique<Impl>();
  // Read back from the bound socket, so a Port of 0 reports the port the system picked.
  impl->port = socket.address().port();
  impl->service = std::make_unique<HttpService>(socket, tls, options_, handler_);
  impl->service->Start();
  // Set last: when HttpService construction or Start throws, the server stays not running and
  // Start may be called again.
  impl_ = std::move(impl);
}

void HttpServer::Stop() {
  if (!impl_) return;
  impl_->service->Stop();
  impl_.reset();
}

bool HttpServer::Running() const { return impl_ != nullptr; }

int HttpServer::Port() const { return impl_ ? impl_->port : options_.Port; }

}  // namespace web
