#pragma once
// The framework's server side: the registered classes, the sessions and the routes.
//   /            the page document (a new session when the browser brings none)
//   /ajax        one event of the session (JSON)
//   /upload      one file for a file-upload control (multipart)
//   /temp/<folder>/<file>   files of the requesting session's own folder (or a folder shared with it)
//   /assets/...  the browser client and its style sheet (gzip when accepted); under /assets/img/ the pictures of
//                images and image lists, for signed-in sessions only
//   /server      the monitor page, loopback clients only
// Everything else is 404.

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/IPAddress.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/web/AnswerRoom.h"
#include "platform/web/ClientAddress.h"
#include "platform/web/ImageStore.h"
#include "platform/web/ServerOptions.h"
#include "platform/web/Session.h"
#include "platform/web/SessionManager.h"

namespace web {

class TUniForm;
class TUniGUIMainModule;

struct AppClasses {
  std::function<std::unique_ptr<TUniGUIMainModule>()> MainModule;   // empty: a bare TUniGUIMainModule
  std::function<TUniForm&(Session&)> LoginForm;                      // empty: no login page
  std::function<TUniForm&(Session&)> MainForm;
};

// The members of AppClasses for the program's classes:
//   web::AppClasses{web::MainModuleClass<TUniMainModule>(), web::FormClass<TLoginForm>(), web::FormClass<TMainForm>()}
template <class M> std::function<std::unique_ptr<TUniGUIMainModule>()> MainModuleClass() {
  return [] { return std::unique_ptr<TUniGUIMainModule>(std::make_unique<M>()); };
}
template <class F> std::function<TUniForm&(Session&)> FormClass() {
  return [](Session& s) -> TUniForm& { return s.FormOf<F>(); };
}

// Only loopback clients may see the monitor page.
bool IsLoopbackClient(const Poco::Net::IPAddress& address);

class Application {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Throws std::invalid_argument when options.TrustedProxies names something that is not an IP address.
  Application(ServerOptions options, AppClasses classes);
  ~Application();  // ends every session
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const ServerOptions& Options() const { return options_; }
  // Every per-address rule, the log and the session take the client's address from here.
  const TrustedProxies& Proxies() const { return proxies_; }
  const AppClasses& Classes() const { return classes_; }
  SessionManager& Sessions() { return sessions_; }
  ImageStore& Images() { return images_; }
  // The session answers on their way, per client address.
  AnswerRoom& Answers() { return answers_; }
  std::chrono::steady_clock::time_point Now() const { return clock_(); }
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  std::chrono::steady_clock::time_point StartedAt() const { return started_; }

  // Serves one request (all routes above).
  void Handle(Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp);

  // Ends sessions idle longer than SessionTimeout every `period` on a thread of its own.
  void StartSweeper(std::chrono::milliseconds period = std::chrono::milliseconds(1000));
  void StopSweeper();

 private:
  ServerOptions options_;
  TrustedProxies proxies_;
  AppClasses classes_;
  ImageStore images_;
  AnswerRoom answers_{64 * 1024 * 1024};
  Clock clock_;
  std::chrono::steady_clock::time_point started_;
  SessionManager sessions_;
  std::mutex sweepLock_;
  std::condition_variable sweepWake_;
  bool sweepStop_ = false;
  std::thread sweeper_;
};

}  // namespace web
