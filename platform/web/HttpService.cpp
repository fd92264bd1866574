/*
 * Sets up and tears down the HTTP service: Impl's constructor sizes the serving pool and fixes the
 * server parameters, Start makes the listener nonblocking, creates the epoll instance and the wake
 * eventfd and launches the head thread, and Stop ends the work before closing both descriptors.
 */
#include "platform/web/HttpService.h"

#include <Poco/Exception.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/web/HttpServiceImpl.h"

namespace web {

HttpService::Impl::Impl(Poco::Net::ServerSocket s, Poco::Net::Context::Ptr t, const ServerOptions& o,
                        RequestHandler h)
    : listener(std::move(s)),
      tls(std::move(t)),
      options(o),
      handler(std::move(h)),
      poolSize(o.ServingThreads > 0 ? o.ServingThreads
                                    : std::clamp(4 * static_cast<int>(std::thread::hardware_concurrency()), 32, 256)),
      idleTime(std::max(1, o.ServingThreadIdleMs)) {
  params->setKeepAlive(true);
  params->setServerName("kr_service");
}

HttpService::HttpService(Poco::Net::ServerSocket socket, Poco::Net::Context::Ptr tls, const ServerOptions& options,
                         RequestHandler handler)
    : impl_(std::make_unique<Impl>(std::move(socket), std::move(tls), options, std::move(handler))) {}

HttpService::~HttpService() { Stop(); }

void HttpService::Start() {
  Impl& i = *impl_;
  i.listener.setBlocking(false);
  i.epoll = ::epoll_create1(EPOLL_CLOEXEC);
  i.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (i.epoll < 0 || i.wake < 0) throw Poco::IOException("cannot watch connections");
  // Launched only after both descriptors exist, since RunHeads registers the wake descriptor and
  // the listener in epoll.
  i.heads = std::thread([&i] { i.RunHeads(); });
}

void HttpService::Stop() {
  if (!impl_ || impl_->stopping) return;
  impl_->Stop();
  if (impl_->epoll >= 0) ::close(impl_->epoll);
  if (impl_->wake >= 0) ::close(impl_->wake);
}

}  // namespace web
