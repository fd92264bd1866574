#pragma once
// One request of a session, the same for every route and for the test driver: the session's lock held, the
// thread marked with it, its idle time restarted, the request's cookies readable; the cookies it sets go with the
// answer, and a session that ends with it is ended once it is answered. A session runs one request at a time and
// keeps at most kMostWaitingRequests more waiting for their turn; a request beyond them is refused at once (429),
// so that one client cannot hold the serving threads with the requests of one session.

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/Session.h"

namespace web {

class Application;

inline constexpr int kMostWaitingRequests = 4;

struct SessionAnswer {
  int Status = 200;                 // 403: the session refused the request (no upload was asked for); 429: busy
  std::string Body;                 // JSON, or the page document
  std::string ContentType;          // empty: the route's own
  std::vector<CookieOut> Cookies;
  bool CloseConnection = false;     // the request's body was not read to its end
};

// The session's lock; a serving thread that must wait for it lets others' requests run meanwhile, and the
// request's deadline stands still while it waits.
std::unique_lock<std::mutex> LockForRequest(Session& session);

// Runs `request` in the session's turn; a request's body is read inside it (what a request costs is the
// session's own, one at a time).
SessionAnswer ServeInSession(Application& app, const std::shared_ptr<Session>& session,
                             const std::map<std::string, std::string>& cookies,
                             const std::function<void(Session&, SessionAnswer&)>& request);

// A POST to /upload: the control that asked, and the multipart body that carries the file.
struct UploadRequest {
  std::string Form, Control;
  long long Seq = 0;
  std::istream& Body;
  std::string ContentType;
  std::optional<std::uintmax_t> ContentLength;  // none: chunked
};

// Stores the file in the session's folder and hands it to its control (inside ServeInSession). Refused with 403
// unless the window on top asked for it; a file over the control's size, without a usable name or not stored is
// refused with the page's message.
void ReceiveUpload(Session& session, const UploadRequest& upload, SessionAnswer& answer);

}  // namespace web
