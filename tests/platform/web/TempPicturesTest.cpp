// The reports and pictures of a language folder under /temp/<folder>/ and /temp/<folder>/images/: served only to a
// session they were shared with, one level deep, never from the session's own folder.
#include <gtest/gtest.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>
#include <stdlib.h>

#include <fstream>

#include "platform/web/Application.h"
#include "platform/web/HttpServer.h"
#include "tests/platform/web/demo/DemoPages.h"
#include "tests/support/TempFolder.h"

using namespace web;
namespace fs = std::filesystem;

namespace {

// A form with nothing but its name, so that the first GET of "/" creates a session without any
// page content to look at.
class TBlankForm : public TUniForm {
 public:
  static constexpr const char* FormName = "BlankForm";
};

// Owns a fresh temp folder, the application that serves it and the HTTP server in front of that
// application; the constructor starts the server and the destructor stops it.
struct PictureServer {
  TempFolder tempFolder{"kr-pictures"};
  // This initializer reads tempFolder, so tempFolder must stay declared above temp.
  fs::path temp = tempFolder.path();
  std::shared_ptr<Application> app;
  std::unique_ptr<HttpServer> http;
  PictureServer() {
    ServerOptions o;
    // Port 0 leaves the choice of port to the system, so every use reads the real port back from
    // http->Port().
    o.Port = 0;
    o.BindAddress = "127.0.0.1";
    o.TempPath = temp;
    o.SessionRestrictions = 0;
    AppClasses c;
    c.MainModule = [] { return std::unique_ptr<TUniGUIMainModule>(new TDemoModule()); };
    c.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<TBlankForm>(); };
    app = std::make_shared<Application>(o, std::move(c));
    // The handler captures its own copy of the shared pointer, so the application stays alive as
    // long as the server may still call it.
    auto a = app;
    http = std::make_unique<HttpServer>(o, [a](auto& req, auto& resp) { a->Handle(req, resp); });
    http->Start();
  }
  ~PictureServer() { http->Stop(); }

  // One browser: a GET with its cookies; the first one makes its session.
  struct Browser {
    int port;
    std::map<std::string, std::string> cookies;
    // Opens a new client session for each request and sends the stored cookies. Any Set-Cookie in
    // the answer overwrites the entry of the same name, so the session cookie from the first GET
    // is sent on later requests.
    std::pair<int, std::string> Get(const std::string& path) {
      Poco::Net::HTTPClientSession s("127.0.0.1", static_cast<Poco::UInt16>(port));
      Poco::Net::HTTPRequest req("GET", path, Poco::Net::HTTPMessage::HTTP_1_1);
      Poco::Net::NameValueCollection jar;
      for (const auto& [k, v] : cookies) jar.add(k, v);
      // A browser with no cookies yet sends no Cookie field at all.
      if (!cookies.empty()) req.setCookies(jar);
      s.sendRequest(req);
      Poco::Net::HTTPResponse head;
      std::string body;
      Poco::StreamCopier::copyToString(s.receiveResponse(head), body);
      std::vector<Poco::Net::HTTPCookie> set;
      head.getCookies(set);
      for (const auto& c : set) cookies[c.getName()] = c.getValue();
      return {head.getStatus(), body};
    }
  };
  Browser Open() {
    Browser b{http->Port(), {}};
    b.Get("/");
    return b;
  }
  // at() throws if no session cookie was ever set, so this is only for browsers made by Open().
  std::shared_ptr<Session> SessionOf(const Browser& b) { return app->Sessions().Find(b.cookies.at("_kr_session")); }
};

TEST(TempPictures, OnlyTheFilesSharedWithTheSessionOneLevelDeep) {
  PictureServer s;
  fs::create_directories(s.temp / "English.ini" / "images" / "deeper");
  fs::create_directories(s.temp / "Russian.ini" / "images");
  std::ofstream(s.temp / "English.ini" / "images" / "a.JPG") << "JPEG";
  std::ofstream(s.temp / "English.ini" / "images" / "n.jpg") << "not shown";
  std::ofstream(s.temp / "English.ini" / "images" / "deeper" / "b.jpg") << "JPEG";
  std::ofstream(s.temp / "English.ini" / "r.html") << "<p>r</p>";
  std::ofstream(s.temp / "English.ini" / "10-1-12.html") << "<p>not shown</p>";
  // Two links into English's images: one inside Russian's images folder, and one standing in for a
  // whole language folder; each path through a link is expected to get 404.
  fs::create_symlink(s.temp / "English.ini" / "images", s.temp / "Russian.ini" / "images" / "link");
  fs::create_symlink(s.temp / "English.ini" / "images", s.temp / "Linked.ini");

  auto english = s.Open(), russian = s.Open(), signedOut = s.Open();
  Session& shown = *s.SessionOf(english);
  // Besides the two plain files, this also shares a path two levels deep, a folder, and an encoded
  // "..", all of which appear among the refused paths below.
  for (const char* file : {"r.html", "images/a.JPG", "images/deeper/b.jpg", "images/", "images/..%2Fr.html"})
    shown.ShareTempFile("English.ini", file);
  shown.ShareTempFile("Linked.ini", "a.JPG");
  shown.ShareTempFile("Linked.ini", "images/a.JPG");
  for (const char* file : {"images/link", "images/a.JPG"}) s.SessionOf(russian)->ShareTempFile("Russian.ini", file);
  // The session's own folder; c.jpg in it is never shared, and its path is expected to get 404.
  const auto own = shown.EnsureFolder();
  fs::create_directories(own / "images");
  std::ofstream(own / "images" / "c.jpg") << "JPEG";

  // The picture the HTML names "a.JPG" is asked for in lower case (the viewer's rewrite); the stamp is ignored.
  for (const char* path :
       {"/temp/English.ini/images/a.jpg?16.12.2026%2010:00:00.42", "/temp/English.ini/images/a.JPG"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(english.Get(path), (std::pair<int, std::string>{200, "JPEG"}));
  }
  EXPECT_EQ(english.Get("/temp/English.ini/r.html").first, 200);
  // Every one of these paths gets 404, the same answer a file that does not exist gets.
  const std::string refused[] = {
      "/temp/English.ini/10-1-12.html", "/temp/English.ini/images/n.jpg",  // there, but never shown here
      "/temp/English.ini/R.HTML",                                            // only pictures in any letter case
      "/temp/English.ini/images/deeper/b.jpg", "/temp/English.ini/images/", "/temp/English.ini/images",
      "/temp/English.ini/images/..%2Fr.html", "/temp/English.ini/images/%2E%2E", "/temp/Linked.ini/a.jpg",
      "/temp/Linked.ini/images/a.jpg", "/temp/" + own.filename().string() + "/images/c.jpg"};
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_EQ(english.Get(path).first, 404);
  }
  // A file shared with one session is refused to every other session, signed in or not.
  EXPECT_EQ(russian.Get("/temp/English.ini/images/a.jpg").first, 404);    // another session
  EXPECT_EQ(russian.Get("/temp/Russian.ini/images/link").first, 404);     // a link, not a picture
  EXPECT_EQ(signedOut.Get("/temp/English.ini/images/a.jpg").first, 404);
  // Built by hand rather than by Open(), so it never gets a session cookie.
  PictureServer::Browser none{s.http->Port(), {}};  // no session at all
  EXPECT_EQ(none.Get("/temp/English.ini/images/a.jpg").first, 404);
}

}  // namespace
