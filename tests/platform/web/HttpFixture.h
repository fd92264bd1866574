/*
 * Starts the framework's Application behind an HttpServer on a loopback port chosen by the system,
 * and drives it with browsers that speak real HTTP. Server owns a temp folder, the Application and
 * the HTTP server, gives the app a clock that tests set through clockMs, and stops the server on
 * destruction. Browser keeps cookies, the event token and the last page document. Open loads / and
 * reads the token, IdOf finds element ids in that stored document, and Post, Event and Click send
 * JSON events to /ajax whose answers update the document and token. Event and Click therefore need
 * a page opened first.
 */
#pragma once
// A server on loopback with the framework's routes, and browsers that talk to it over real HTTP.

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "platform/web/Application.h"
#include "platform/web/HttpServer.h"
#include "tests/support/TempFolder.h"

namespace webtest {

namespace fs = std::filesystem;

struct Reply {
  int status = 0;
  std::string body;
  Poco::Net::HTTPResponse head;
};

// One browser: its own cookie jar, a new connection per request.
struct Browser {
  int port;
  std::map<std::string, std::string> cookies;
  std::string token, document;

  // Each call opens a new connection, sends every cookie held and stores every Set-Cookie of the
  // answer, so later requests carry the session. A POST always gets a Content-Length, even 0, so
  // an empty POST body is still framed.
  Reply Send(const std::string& method, const std::string& path, const std::string& body = {},
             std::map<std::string, std::string> headers = {}) {
    Poco::Net::HTTPClientSession s("127.0.0.1", static_cast<Poco::UInt16>(port));
    Poco::Net::HTTPRequest req(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
    Poco::Net::NameValueCollection jar;
    for (const auto& [k, v] : cookies) jar.add(k, v);
    if (!cookies.empty()) req.setCookies(jar);
    for (const auto& [k, v] : headers) req.set(k, v);
    if (!body.empty() || method == "POST") req.setContentLength(static_cast<std::streamsize>(body.size()));
    s.sendRequest(req) << body;
    Reply r;
    std::istream& in = s.receiveResponse(r.head);
    Poco::StreamCopier::copyToString(in, r.body);
    r.status = r.head.getStatus();
    std::vector<Poco::Net::HTTPCookie> set;
    r.head.getCookies(set);
    for (const auto& c : set) cookies[c.getName()] = c.getValue();
    return r;
  }

  Reply Open() {
    Reply r = Send("GET", "/");
    document = r.body;
    std::smatch m;
    // The token comes from the page's "token":"hex" text; when it is absent, the previous token
    // stays.
    if (std::regex_search(r.body, m, std::regex("\"token\":\"([0-9a-f]+)\""))) token = m[1];
    return r;
  }

  std::string IdOf(const std::string& name) const {
    std::smatch m;
    // Finds the id of the element whose data-name is `name`, giving an empty string when the
    // stored document has none.
    std::regex re("id=\"([^\"]+)\" data-name=\"" + name + "\"");
    return std::regex_search(document, m, re) ? std::string(m[1]) : std::string();
  }

  // One event as the page posts it; `args` and `values` are JSON objects.
  Reply Post(const std::string& form, const std::string& control, const std::string& type,
             const std::string& args = "{}", const std::string& values = "{}", long long seq = 0,
             const std::string& tokenOverride = "-") {
    const std::string body = "{\"seq\":" + std::to_string(seq) + ",\"form\":\"" + form + "\",\"control\":\"" +
                             control + "\",\"event\":\"" + type + "\",\"args\":" + args + ",\"values\":" + values + "}";
    std::map<std::string, std::string> h{{"Content-Type", "application/json"}};
    // "-" means the browser's own token; an empty override sends no X-KR-Token header at all.
    const std::string t = tokenOverride == "-" ? token : tokenOverride;
    if (!t.empty()) h["X-KR-Token"] = t;
    Reply r = Send("POST", "/ajax", body, h);
    TakeAnswer(r.body);
    return r;
  }

  // An event of the control named `name` on the page shown.
  Reply Event(const std::string& name, const std::string& type, const std::string& args = "{}",
              const std::string& values = "{}") {
    const std::string id = IdOf(name);
    // The form id is the control id up to its first 'c', so f1c3 gives f1; an id without 'c' is
    // used whole.
    return Post(id.substr(0, id.find('c')), id, type, args, values);
  }

  Reply Click(const std::string& name, long long seq = 0, const std::string& tokenOverride = "-") {
    const std::string id = IdOf(name);
    return Post(id.substr(0, id.find('c')), id, "click", "{}", "{}", seq, tokenOverride);
  }

  // What the browser keeps of an answer: a new main page, a new event token.
  void TakeAnswer(const std::string& answer) {
    // Answers that are not JSON objects, such as error pages, leave the document and token as they
    // were.
    try {
      auto obj = Poco::JSON::Parser().parse(answer).extract<Poco::JSON::Object::Ptr>();
      if (obj->has("main")) document = obj->getValue<std::string>("main");
      if (obj->has("token")) token = obj->getValue<std::string>("token");
    } catch (const std::exception&) {
    }
  }
};

struct Server {
  TempFolder temp{"kr-http"};
  std::shared_ptr<web::Application> app;
  std::unique_ptr<web::HttpServer> http;
  // The app's clock reads these milliseconds since the clock's epoch. It starts at 0 and moves
  // only when a test stores a new value.
  std::atomic<long long> clockMs{0};
  Server(web::ServerOptions o, web::AppClasses classes) {
    // Port 0 lets the system pick a free port, read back through http->Port(). The temp path keeps
    // uploads inside this server's own TempFolder.
    o.Port = 0;
    o.BindAddress = "127.0.0.1";
    o.TempPath = temp.path();
    app = std::make_shared<web::Application>(o, std::move(classes));
    // The clock captures this Server, so requests must stop before clockMs is destroyed.
    app->SetClock([this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clockMs.load())); });
    auto a = app;
    // The handler holds its own copy of the shared_ptr, so the app outlives any request the HTTP
    // server is still handling.
    http = std::make_unique<web::HttpServer>(o, [a](auto& req, auto& resp) { a->Handle(req, resp); });
    http->Start();
  }
  // Stops serving before the members go, since clockMs, declared last, is destroyed first and the
  // app's clock reads it.
  ~Server() { http->Stop(); }
  Browser NewBrowser() { return Browser{http->Port(), {}, {}, {}}; }
  // Finds the session by the browser's _kr_session cookie; at() throws if the browser has no such
  // cookie.
  std::shared_ptr<web::Session> SessionOf(const Browser& b) {
    return app->Sessions().Find(b.cookies.at("_kr_session"));
  }
};

}  // namespace webtest
