/*
 * Routes each request. Handle sets the common headers, parses the path and hands a Route to the
 * document, events, uploads, temp files, built-in assets or the loopback-only monitor. Session
 * work runs through ServeInSession and goes out through Send and SendHeld. SendHeld gzips as
 * needed, counts the held answer against its address's room in AnswerRoom, and answers 503 when
 * that room is full; other answers use SendText. A sweeper thread started by StartSweeper ends
 * idle sessions each period and is stopped before sessions end.
 */
#include "platform/crypto/Digest.h"
#include "platform/crypto/Random.h"
#include "platform/web/Application.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>
#include <Poco/String.h>
#include <Poco/URI.h>
#include <malloc.h>

#include <optional>
#include <sstream>

#include "platform/text/WholeNumber.h"
#include "platform/web/Assets.h"
#include "platform/web/Gzip.h"
#include "platform/web/Html.h"
#include "platform/web/Session.h"
#include "platform/web/SessionRequest.h"

namespace web {
namespace {

using Poco::Net::HTTPResponse;
using Poco::Net::HTTPServerRequest;
using Poco::Net::HTTPServerResponse;

// Keeps a browser id for ten years. A value that is not exactly 32 characters is ignored, and a
// new RandomHex(16) takes its place.
const char* const kBrowserCookie = "_kr_browser";
// The largest event a page sends is a long text typed into it (a message) or the open nodes of a big tree: a
// text of half a million characters, or a tree with 150,000 open nodes, fits.
constexpr std::size_t kMaxEventBody = 1024 * 1024;
// Sent both when the declared length is too big, before any read, and when the body read passes
// the limit.
const char* const kEventTooLarge = "{\"error\":\"The text sent is too long: one event carries at most 1 MiB.\"}";
// A session answer from this size on is held packed only while it is sent, also to a client without gzip.
constexpr std::size_t kHeldPackedFrom = 64 * 1024;

Poco::Logger& Log() { return Poco::Logger::get("web"); }

// Every answer but a file's goes out here: gzip when the client takes it and the answer is worth it (`packed`, when
// given, is `body` gzipped already).
void SendText(const HTTPServerRequest& req, HTTPServerResponse& resp, HTTPResponse::HTTPStatus status,
              const std::string& type, std::string_view body, const std::string* packed = nullptr) {
  resp.setStatusAndReason(status);
  resp.setContentType(type);
  std::string gzipped;
  // Vary goes out whenever the type is worth packing, even to a client without gzip, so caches
  // keep the two forms apart.
  if (WorthCompressing(type, body.size())) {
    resp.set("Vary", "Accept-Encoding");
    if (AcceptsGzip(req.get("Accept-Encoding", ""))) {
      if (!packed) gzipped = Gzip(body, kAnswerGzipLevel);
      // A body packed ahead of time (the assets) is used as it is; otherwise it is packed here for
      // this one answer.
      body = packed ? *packed : gzipped;
      resp.set("Content-Encoding", "gzip");
    }
  }
  resp.setContentLength(static_cast<std::streamsize>(body.size()));
  resp.send().write(body.data(), static_cast<std::streamsize>(body.size()));
}

// A session's answer, held by the connection until its client has taken it: a large one is packed once and held
// packed only (a client that does not take gzip gets it unpacked as it is sent), and what it holds counts against
// its client address's room; an answer past that room is refused with 503.
void SendHeld(Application& app, const HTTPServerRequest& req, HTTPServerResponse& resp,
              HTTPResponse::HTTPStatus status, const std::string& type, std::string body) {
  const bool worth = WorthCompressing(type, body.size());
  const bool gzip = worth && AcceptsGzip(req.get("Accept-Encoding", ""));
  const std::size_t length = body.size();
  std::string packed;
  // The body is packed when the client takes gzip, or when it is large and compressible. The raw
  // copy is then freed by swapping it with an empty string, which drops its capacity. For example,
  // 200 KiB of JSON for a client without gzip is held packed and unpacked on the way out.
  if (gzip || (worth && length >= kHeldPackedFrom)) {
    packed = Gzip(body, kAnswerGzipLevel);
    std::string().swap(body);
  }
  const std::string& held = packed.empty() ? body : packed;
  // The Share lives until this function returns, that is, until the body has been written to the
  // stream.
  const auto share = app.Answers().Take(req.clientAddress().host().toString(), held.size());
  if (!share) {
    resp.setKeepAlive(false);
    resp.set("Retry-After", "5");
    // The refusal itself is small and is not counted against the room.
    SendText(req, resp, HTTPResponse::HTTP_SERVICE_UNAVAILABLE, "text/plain; charset=utf-8",
             "Too many answers wait for this address to take them: try again in a moment.");
    return;
  }
  resp.setStatusAndReason(status);
  resp.setContentType(type);
  if (worth) resp.set("Vary", "Accept-Encoding");
  if (gzip) resp.set("Content-Encoding", "gzip");
  // The length is what goes on the wire: the packed size for a gzip client, else the original
  // length that GunzipTo restores.
  resp.setContentLength(static_cast<std::streamsize>(gzip ? packed.size() : length));
  std::ostream& out = resp.send();
  // A client without gzip gets the held packed copy unpacked into the output stream, so the raw
  // body is not held again.
  if (!packed.empty() && !gzip) GunzipTo(packed, out);
  else out.write(held.data(), static_cast<std::streamsize>(held.size()));
}

void NotFound(const HTTPServerRequest& req, HTTPServerResponse& resp) {
  SendText(req, resp, HTTPResponse::HTTP_NOT_FOUND, "text/plain; charset=utf-8", "Not Found");
}

std::map<std::string, std::string> RequestCookies(const HTTPServerRequest& req) {
  Poco::Net::NameValueCollection c;
  req.getCookies(c);
  std::map<std::string, std::string> out;
  // emplace keeps one value per name: the first one the collection yields.
  for (const auto& [k, v] : c) out.emplace(k, v);
  return out;
}

std::string HttpDate(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  // gmtime_r writes into the local tm, so request threads share no static buffer.
  gmtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

// Written by hand: POCO 1.11's cookie has no SameSite.
void AddCookie(HTTPServerResponse& resp, const CookieOut& c) {
  // Path and SameSite are the same for every cookie; name and value go in as given, without
  // escaping.
  std::string v = c.Name + "=" + c.Value + "; Path=/; SameSite=Lax";
  if (c.Expires) v += "; Expires=" + HttpDate(*c.Expires);
  if (c.HttpOnly) v += "; HttpOnly";
  if (c.Secure) v += "; Secure";
  resp.add("Set-Cookie", v);
}

// Sets inlineSafe for types a browser may show in place, and active for HTML and SVG, which can
// carry script. Any other type is octet-stream and not inline-safe; "Report.HTML" gives text/html,
// inline-safe and active.
std::string ContentTypeOf(const std::string& file, bool& inlineSafe, bool& active) {
  const auto dot = file.rfind('.');
  // Only the text after the last dot counts, in lower case: "a.tar.GZ" gives "gz", and a name
  // without a dot gives an empty extension.
  const std::string ext = dot == std::string::npos ? "" : Poco::toLower(file.substr(dot + 1));
  inlineSafe = true;
  active = false;
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "bmp") return "image/bmp";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt") return "text/plain; charset=utf-8";
  if (ext == "css") return "text/css";
  if (ext == "htm" || ext == "html") { active = true; return "text/html; charset=utf-8"; }
  if (ext == "svg") { active = true; return "image/svg+xml"; }
  inlineSafe = false;
  return "application/octet-stream";
}

// A plain file of `dir` whose name is `file` in other letter case, the first by name when there are several.
std::optional<std::string> PictureInAnyCase(const std::filesystem::path& dir, const std::string& file) {
  std::optional<std::string> found;
  std::error_code ec;
  // An error ends the scan quietly, and an unreadable folder finds nothing.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    // symlink_status keeps a link from counting as a plain file. Keeping the smallest name makes
    // the choice the same in whatever order the folder lists its entries.
    if (Poco::icompare(name, file) == 0 && std::filesystem::is_regular_file(it->symlink_status(kind)) &&
        (!found || name < *found))
      found = name;
  }
  return found;
}

std::string ValueText(const Poco::Dynamic::Var& v) {
  if (v.isEmpty()) return {};
  // A boolean gives "1" or "0" and an empty value gives an empty text; anything else goes through
  // Poco's string conversion.
  if (v.isBoolean()) return v.extract<bool>() ? "1" : "0";
  return v.convert<std::string>();
}

// An event's body as it came, or none when it is longer than an event may be (a body without a length is read
// only that far).
std::optional<std::string> EventBody(HTTPServerRequest& req) {
  std::string body;
  // The declared length only sizes the reserve. Reading still stops at the end of the stream or at
  // the limit.
  if (req.getContentLength() > 0) body.reserve(static_cast<std::size_t>(req.getContentLength()));
  std::istream& in = req.stream();
  char buf[16384];
  // The test also takes the last short chunk: read fails on it, but gcount still counts its bytes.
  // A 20,000-byte body is read as 16,384 then 3,616.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    body.append(buf, static_cast<std::size_t>(in.gcount()));
    // Stops as soon as the limit is passed, so at most one buffer beyond 1 MiB is held.
    if (body.size() > kMaxEventBody) return std::nullopt;
  }
  return body;
}

// One event as the page posts it; none when the body is not one.
std::optional<EventRequest> ParseEvent(const std::string& body) {
  EventRequest e;
  try {
    Poco::JSON::Parser parser;
    // A body that is not a JSON object throws in extract and is caught below as a malformed event.
    auto obj = parser.parse(body).extract<Poco::JSON::Object::Ptr>();
    // Missing fields take defaults (seq 0, empty texts).
    e.Seq = obj->optValue<long long>("seq", 0);
    e.Form = obj->optValue<std::string>("form", "");
    e.Control = obj->optValue<std::string>("control", "");
    e.Type = obj->optValue<std::string>("event", "");
    if (auto args = obj->getObject("args"))
      for (const auto& [k, v] : *args) e.Args[k] = ValueText(v);
    if (auto values = obj->getObject("values"))
      for (const auto& [k, v] : *values) e.Values.emplace_back(k, ValueText(v));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return e;
}

}  // namespace

bool IsLoopbackClient(const Poco::Net::IPAddress& address) {
  if (address.isLoopback()) return true;
  // ::ffff:127.0.0.1
  if (address.family() == Poco::Net::IPAddress::IPv6 && address.isIPv4Mapped()) {
    const std::string text = address.toString();
    // Matches by text prefix, so any mapped 127.x address counts, for example ::ffff:127.0.0.2.
    return text.rfind("::ffff:127.", 0) == 0;
  }
  return false;
}

// Now() reads time through clock_, set here to the steady clock. An explicit TempPath wins; with
// no StartPath either, it stays empty.
Application::Application(ServerOptions options, AppClasses classes)
    : options_(std::move(options)),
      proxies_(options_.TrustedProxies),
      classes_(std::move(classes)),
      clock_([] { return std::chrono::steady_clock::now(); }),
      started_(std::chrono::steady_clock::now()),
      sessions_(*this) {
  if (options_.TempPath.empty() && !options_.StartPath.empty()) options_.TempPath = options_.StartPath / "temp";
}

Application::~Application() {
  // The sweeper stops first, so it never sweeps while EndAll runs.
  StopSweeper();
  sessions_.EndAll();
}

void Application::StartSweeper(std::chrono::milliseconds period) {
  // A second start while the thread runs does nothing.
  if (sweeper_.joinable()) return;
  sweepStop_ = false;
  sweeper_ = std::thread([this, period] {
    std::unique_lock l(sweepLock_);
    // wait_for with a predicate returns false only when the period passes with sweepStop_ unset.
    // So each period runs one sweep, and a stop wakes the thread at once.
    while (!sweepWake_.wait_for(l, period, [this] { return sweepStop_; })) {
      // The lock is dropped during the sweep, so StopSweeper can set the flag without waiting; the
      // next wait sees the flag.
      l.unlock();
      try {
        sessions_.Sweep();
      } catch (const std::exception& e) {
        // A failing sweep is logged, and the thread goes on to its next period.
        Log().error(std::string("ending idle sessions failed: ") + e.what());
      }
      // What ended sessions freed stays with the allocator's arenas of the threads that freed it: give it back.
      if (sessions_.TakeEnded()) malloc_trim(0);
      l.lock();
    }
  });
}

void Application::StopSweeper() {
  {
    // The flag is set under the lock the thread waits with, so the wake cannot fall between its
    // check and its wait.
    std::lock_guard g(sweepLock_);
    sweepStop_ = true;
  }
  sweepWake_.notify_all();
  if (sweeper_.joinable()) sweeper_.join();
}

namespace {

// The routing state of one request: cookies and the client address (through Proxies().ClientOf)
// are read once, when the Route is built.
struct Route {
  Application& app;
  HTTPServerRequest& req;
  HTTPServerResponse& resp;
  bool secure;
  std::map<std::string, std::string> cookies = RequestCookies(req);
  Poco::Net::IPAddress client = app.Proxies().ClientOf(req);

  std::shared_ptr<Session> CurrentSession() const {
    auto it = cookies.find(kSessionCookie);
    return it == cookies.end() ? nullptr : app.Sessions().Find(it->second);
  }

  void Document() {
    auto session = CurrentSession();
    if (!session) {
      std::string browserId;
      if (auto it = cookies.find(kBrowserCookie); it != cookies.end() && it->second.size() == 32) browserId = it->second;
      const bool newBrowser = browserId.empty();
      if (newBrowser) browserId = crypto::RandomHex(16);
      std::string refusal;
      const auto previous = cookies.find(kSessionCookie);
      // TakeTimedOut is asked only when an old session cookie is still sent, and its answer is
      // passed on through MarkAfterTimeOut.
      const bool timedOut = previous != cookies.end() && app.Sessions().TakeTimedOut(previous->second);
      // When Create refuses, its refusal text fills an escaped 503 page and no cookie is set.
      session = app.Sessions().Create(client.toString(), browserId, secure, refusal);
      if (session && timedOut) session->MarkAfterTimeOut();
      if (!session) {
        SendText(req, resp, HTTPResponse::HTTP_SERVICE_UNAVAILABLE, "text/html; charset=utf-8",
                 "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + Escape(app.Options().Title) +
                     "</title></head><body><h1>" + Escape(refusal) + "</h1></body></html>");
        return;
      }
      // The session cookie has no Expires, so it ends with the browser. Both cookies are HttpOnly,
      // and Secure only on a secure request.
      AddCookie(resp, {kSessionCookie, session->Id(), std::nullopt, true, secure});
      if (newBrowser)
        AddCookie(resp, {kBrowserCookie, browserId, std::chrono::system_clock::now() + std::chrono::hours(24 * 3650),
                         true, secure});
    }
    Send(ServeInSession(app, session, cookies, [](Session& s, SessionAnswer& out) { out.Body = s.RenderDocument(); }),
         "text/html; charset=utf-8");
  }

  // The session of an event request, or an answer already sent.
  std::shared_ptr<Session> EventSession() {
    auto session = CurrentSession();
    if (!session) {
      // An event without a live session gets a 200 with end set, not an error status.
      SendText(req, resp, HTTPResponse::HTTP_OK, "application/json", "{\"end\":true}");
      return nullptr;
    }
    // The per-session token proves the page of this session sent the event: no other site can post one.
    if (!crypto::ConstantTimeEquals(req.get("X-KR-Token", ""), session->Token())) {
      SendText(req, resp, HTTPResponse::HTTP_FORBIDDEN, "application/json", "{\"error\":\"token\"}");
      return nullptr;
    }
    return session;
  }

  void Send(SessionAnswer a, const std::string& type) {
    for (const auto& c : a.Cookies) AddCookie(resp, c);
    if (a.CloseConnection) resp.setKeepAlive(false);
    if (a.Status == HTTPResponse::HTTP_TOO_MANY_REQUESTS) resp.set("Retry-After", "1");
    // Session answers change with every event, so none is stored by a cache.
    resp.set("Cache-Control", "no-store");
    // An answer's own content type, such as the text type of a malformed event, wins over the
    // route's default.
    SendHeld(app, req, resp, static_cast<HTTPResponse::HTTPStatus>(a.Status), a.ContentType.empty() ? type : a.ContentType,
             std::move(a.Body));
  }

  // The event's body is read and parsed in the session's turn.
  void Ajax() {
    // A declared length over the limit is refused before the session is looked up. A body without
    // a length is bounded later by EventBody.
    if (req.getContentLength() > static_cast<std::streamsize>(kMaxEventBody)) {
      resp.setKeepAlive(false);  // its body stays unread
      SendText(req, resp, HTTPResponse::HTTP_REQUESTENTITYTOOLARGE, "application/json", kEventTooLarge);
      return;
    }
    auto session = EventSession();
    if (!session) return;
    Send(ServeInSession(app, session, cookies, [&](Session& s, SessionAnswer& out) {
           std::optional<std::string> body = EventBody(req);
           if (!body) {
             out.Status = HTTPResponse::HTTP_REQUESTENTITYTOOLARGE;
             out.Body = kEventTooLarge;
             // The rest of the oversized body is left unread on the connection, so the connection
             // has to close.
             out.CloseConnection = true;
             return;
           }
           const std::optional<EventRequest> e = ParseEvent(*body);
           // The raw body is freed before HandleEvent runs, so a large body does not stay in
           // memory through the event.
           std::string().swap(*body);
           if (!e) {
             out.Status = HTTPResponse::HTTP_BAD_REQUEST;
             out.ContentType = "text/plain";
             out.Body = "malformed event";
             return;
           }
           out.Body = s.HandleEvent(*e);
         }),
         "application/json");
  }

  void Upload() {
    auto session = EventSession();
    if (!session) return;
    // The request stream goes to ReceiveUpload unread; form, control and seq come from the query
    // parameters f, c and s.
    UploadRequest upload{{}, {}, 0, req.stream(), req.getContentType(), std::nullopt};
    for (const auto& [k, v] : Poco::URI(req.getURI()).getQueryParameters()) {
      if (k == "f") upload.Form = v;
      else if (k == "c") upload.Control = v;
      else if (k == "s") upload.Seq = text::WholeNumberOf<long long>(v).value_or(0);
    }
    // A body without a declared length leaves ContentLength empty.
    if (req.getContentLength() != HTTPServerRequest::UNKNOWN_CONTENT_LENGTH)
      upload.ContentLength = static_cast<std::uintmax_t>(req.getContentLength());
    Send(ServeInSession(app, session, cookies, [&](Session& s, SessionAnswer& out) { ReceiveUpload(s, upload, out); }),
         "application/json");
  }

  void Temp(const std::string& path) {
    // /temp/<folder>/<file>: one folder and one plain file name, nothing else; a folder shared with the session
    // (its language's reports) also serves the reports' pictures, /temp/<folder>/images/<file>, nothing deeper.
    const std::string rest = path.substr(6);
    // The path starts with "/temp/", so "/temp/ab/report.pdf" leaves folder "ab" and file
    // "report.pdf".
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return NotFound(req, resp);
    const std::string folder = rest.substr(0, slash);
    std::string file = rest.substr(slash + 1);
    // "images/x.png" leaves file as "x.png", which is then checked like any other name.
    const bool pictures = file.rfind("images/", 0) == 0;
    if (pictures) file.erase(0, 7);
    // Each part must come back from SafeFileName unchanged, and a backslash in either part is
    // refused too.
    if (SafeFileName(folder) != folder || SafeFileName(file) != file || file.find('\\') != std::string::npos ||
        folder.find('\\') != std::string::npos)
      return NotFound(req, resp);
    auto session = CurrentSession();
    // A picture is asked about under its images/ name.
    if (!session || !session->MayReadTempFile(folder, pictures ? "images/" + file : file)) return NotFound(req, resp);
    // Pictures are served only from shared folders, never from the session's own folder.
    if (pictures && folder == session->FolderName()) return NotFound(req, resp);
    std::error_code linkEc;
    const auto shared = std::filesystem::path(app.Options().TempPath) / folder;
    // symlink_status means a link standing in for a folder or file is not seen as a directory or a
    // plain file, so it fails these checks.
    if (pictures && !std::filesystem::is_directory(std::filesystem::symlink_status(shared, linkEc)))
      return NotFound(req, resp);
    const auto dir = pictures ? shared / "images" : shared;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec))) return NotFound(req, resp);
    auto full = dir / file;
    // Report HTML may name a picture in another letter case than the generator wrote it ("a.JPG" as "a.jpg").
    if (pictures && !std::filesystem::exists(std::filesystem::symlink_status(full, ec)))
      full = dir / PictureInAnyCase(dir, file).value_or(file);
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(full, ec))) return NotFound(req, resp);
    bool inlineSafe, active;
    // The type comes from the name as asked, not from a case-matched name found on disk.
    const std::string type = ContentTypeOf(file, inlineSafe, active);
    std::string download;
    for (const auto& [k, v] : Poco::URI(req.getURI()).getQueryParameters())
      if (k == "download") download = SafeFileName(v).value_or(file);
    if (!download.empty() || !inlineSafe) {
      std::string encoded;
      // The name takes the filename* form; quotes, semicolons and percent signs are encoded on top
      // of Poco's default set.
      Poco::URI::encode(download.empty() ? file : download, "\"';%", encoded);
      resp.set("Content-Disposition", "attachment; filename*=UTF-8''" + encoded);
    }
    // HTML and SVG files come from documents and reports: shown, never run.
    if (active) resp.set("Content-Security-Policy", "sandbox allow-same-origin; script-src 'none'; frame-ancestors 'self'");
    // private keeps shared caches from storing session files, and no-cache makes the browser check
    // again each time.
    resp.set("Cache-Control", "private, no-cache");
    try {
      resp.sendFile(full.string(), type);
    } catch (const Poco::Exception&) {
      // If sending failed before the headers went out, a 404 is sent; after that nothing more can
      // be sent.
      if (!resp.sent()) NotFound(req, resp);
    }
  }

  void Assets(const std::string& path) {
    if (path.rfind("/assets/img/", 0) == 0) {
      // Worker photos are among these: signed-in sessions only, and kept by no shared cache.
      auto session = CurrentSession();
      if (!session || !session->SignedIn()) return NotFound(req, resp);
      auto picture = app.Images().Get(path.substr(12));
      if (!picture) return NotFound(req, resp);
      resp.set("Cache-Control", "private, max-age=86400");
      SendText(req, resp, HTTPResponse::HTTP_OK, picture->MimeType, picture->Bytes);
      return;
    }
    std::string_view body;
    std::string type;
    // Each asset is packed once, at level 9, when the first request reaches this line, and kept
    // for the life of the process.
    static const std::string scriptGz = Gzip(ClientScript(), 9), styleGz = Gzip(StyleSheet(), 9),
                             helpGz = Gzip(HelpPage(), 9);
    const std::string* gz = nullptr;
    if (path == "/assets/kr.js") {
      body = ClientScript();
      type = "text/javascript; charset=utf-8";
      gz = &scriptGz;
    } else if (path == "/assets/kr.css") {
      body = StyleSheet();
      type = "text/css; charset=utf-8";
      gz = &styleGz;
    } else if (path == "/assets/help.html") {
      body = HelpPage();
      type = "text/html; charset=utf-8";
      gz = &helpGz;
    } else {
      return NotFound(req, resp);
    }
    // These assets are the same for everyone, so any cache may keep them for five minutes.
    resp.set("Cache-Control", "public, max-age=300");
    SendText(req, resp, HTTPResponse::HTTP_OK, type, body, gz);
  }

  void Monitor() {
    // The client is the one after the proxy rules, so only a loopback client that way sees the
    // monitor.
    if (!IsLoopbackClient(client)) {
      SendText(req, resp, HTTPResponse::HTTP_FORBIDDEN, "text/plain", "Forbidden");
      return;
    }
    const auto up = std::chrono::duration_cast<std::chrono::seconds>(app.Now() - app.StartedAt()).count();
    const auto sessions = app.Sessions().Snapshot();
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Server monitor</title></head><body>";
    html += "<h1>" + Escape(app.Options().Title) + "</h1>";
    html += "<p id=\"node\">Node: " + std::to_string(app.Options().NodeNumber) + "</p>";
    // Uptime of 90,061 s shows as 1 d 1 h 1 min 1 s.
    html += "<p id=\"uptime\">Uptime: " + std::to_string(up / 86400) + " d " + std::to_string(up / 3600 % 24) + " h " +
            std::to_string(up / 60 % 60) + " min " + std::to_string(up % 60) + " s</p>";
    html += "<p id=\"sessions\">Sessions: " + std::to_string(sessions.size()) + " of " +
            std::to_string(app.Options().MaxSessions) + "</p><table><tr><th>Client</th><th>Idle (s)</th><th>Page</th></tr>";
    // Client addresses and page names are escaped before they go into the table.
    for (const auto& s : sessions)
      html += "<tr><td>" + Escape(s.Address) + "</td><td>" +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(s.Idle).count()) + "</td><td>" +
              Escape(s.Page) + "</td></tr>";
    html += "</table></body></html>";
    resp.set("Cache-Control", "no-store");
    SendText(req, resp, HTTPResponse::HTTP_OK, "text/html; charset=utf-8", html);
  }
};

}  // namespace

void Application::Handle(HTTPServerRequest& req, HTTPServerResponse& resp) {
  // These two headers go on every answer, error pages included.
  resp.set("X-Content-Type-Options", "nosniff");
  resp.set("Referrer-Policy", "same-origin");
  std::string path;
  try {
    path = Poco::URI(req.getURI()).getPath();
  } catch (const Poco::Exception&) {
    // A URI that Poco cannot parse is answered with 400 before any routing.
    SendText(req, resp, HTTPResponse::HTTP_BAD_REQUEST, "text/plain", "Bad Request");
    return;
  }
  const std::string& method = req.getMethod();
  // HEAD takes the same routes as GET.
  const bool get = method == "GET" || method == "HEAD";
  const bool secure = req.secure();
  Route r{*this, req, resp, secure};
  // Each route needs an exact path and method, except /temp/ and /assets/, which match by prefix.
  // Anything else, a POST to / included, is a 404.
  if (path == "/" && get) r.Document();
  else if (path == "/ajax" && method == "POST") r.Ajax();
  else if (path == "/upload" && method == "POST") r.Upload();
  else if (path.rfind("/temp/", 0) == 0 && get) r.Temp(path);
  else if (path.rfind("/assets/", 0) == 0 && get) r.Assets(path);
  else if (path == "/server" && get) r.Monitor();
  else NotFound(req, resp);
}

}  // namespace web
