// Sessions over real HTTP: the event token, one request of a session at a time, time-out, MaxSessions, the
// replacement rules, /temp/, /server and /assets/.
#include <gtest/gtest.h>

#include <Poco/InflatingStream.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/web/Application.h"
#include "platform/web/Assets.h"
#include "platform/web/HttpServer.h"
#include "platform/web/SessionRequest.h"
#include "platform/web/StdCtrls.h"
#include "tests/platform/web/HttpFixture.h"
#include "tests/platform/web/demo/DemoPages.h"
#include "tests/support/TempFolder.h"

using namespace web;
namespace fs = std::filesystem;

namespace {

// Shared by every test here and never reset as a whole: g_running counts Slow handlers inside the
// handler at once, g_most is the highest that count reached, and g_clicks counts finished clicks,
// so tests read it before and compare against that.
std::atomic<int> g_running{0}, g_most{0}, g_clicks{0};

// A main page without a login: a slow button, and one that sets and reads cookies.
class TSlowForm : public TUniForm {
 public:
  static constexpr const char* FormName = "SlowForm";
  TSlowForm() {
    Button_Slow.OnClick = [] {
      // Raises g_most to `now` only if it is higher; a failed compare_exchange reloads `most`, and
      // the loop retries while `now` still exceeds it. Example: g_most is 1 and a second
      // overlapping handler gets now = 2, so the CAS swaps 1 for 2.
      const int now = ++g_running;
      int most = g_most;
      while (now > most && !g_most.compare_exchange_weak(most, now)) {
      }
      // Keeps each click inside the handler long enough that two requests the server ran together
      // would overlap and push g_most above 1.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ++g_clicks;
      --g_running;
    };
    Button_Cookie.OnClick = [this] {
      // CookiesAreSetAndRead expects this cookie's Set-Cookie header to carry Path, SameSite=Lax,
      // an Expires date, and HttpOnly; Secure.
      GetSession().SetCookie({"_kr_portal_desktop_Password", "token", std::chrono::system_clock::now() + std::chrono::hours(24), true, true});
      // Echoes the "seen" cookie the browser sent, or "none", so the test can see cookies are
      // read.
      Text_Cookie.SetCaption(GetSession().GetCookie("seen").value_or("none"));
    };
  }
  TUniButton Button_Slow{this, "Button_Slow"};
  TUniButton Button_Cookie{this, "Button_Cookie"};
  TUniLabel Text_Cookie{this, "Text_Cookie"};
};

// TDemoModule as main module lets SessionTimeoutEndsTheSession count live modules through
// TDemoModule::Alive; TSlowForm as main form means sessions need no login.
AppClasses SlowClasses() {
  AppClasses c;
  c.MainModule = [] { return std::unique_ptr<TUniGUIMainModule>(new TDemoModule()); };
  c.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<TSlowForm>(); };
  return c;
}

using webtest::Browser;
using webtest::Reply;

// Every test here gets SlowClasses unless it passes other classes.
struct Server : webtest::Server {
  explicit Server(ServerOptions o = {}, AppClasses classes = SlowClasses()) : webtest::Server(std::move(o), std::move(classes)) {}
};

}  // namespace

TEST(SessionRules, EventsNeedTheSessionsToken) {
  Server s;
  Browser b = s.NewBrowser();
  ASSERT_EQ(b.Open().status, 200);
  // Open pulls the event token out of the page; a session's token is 32 characters.
  ASSERT_EQ(b.token.size(), 32u);
  const int before = g_clicks;
  // Both refusals must leave g_clicks unchanged, which proves the handler never ran.
  EXPECT_EQ(b.Click("Button_Slow", 0, "").status, 403);                         // another site: no token
  EXPECT_EQ(b.Click("Button_Slow", 0, std::string(32, '0')).status, 403);       // a guessed one
  EXPECT_EQ(g_clicks, before);
  EXPECT_EQ(b.Click("Button_Slow").status, 200);
  EXPECT_EQ(g_clicks, before + 1);
  // The session cookie is HTTP-only and SameSite=Lax.
  Poco::Net::HTTPClientSession c("127.0.0.1", static_cast<Poco::UInt16>(s.http->Port()));
  Poco::Net::HTTPRequest req("GET", "/");
  c.sendRequest(req);
  Poco::Net::HTTPResponse head;
  // Discards up to 1 MiB of body; only the head matters here.
  c.receiveResponse(head).ignore(1 << 20);
  bool found = false;
  // Poco keeps headers of the same name next to each other, so walking on from find visits each
  // Set-Cookie header.
  for (auto it = head.find("Set-Cookie"); it != head.end() && it->first == "Set-Cookie"; ++it)
    if (it->second.rfind("_kr_session=", 0) == 0) {
      found = true;
      EXPECT_NE(it->second.find("HttpOnly"), std::string::npos);
      EXPECT_NE(it->second.find("SameSite=Lax"), std::string::npos);
    }
  EXPECT_TRUE(found);
}

TEST(SessionRules, OneRequestOfASessionAtATime) {
  Server s;
  Browser b = s.NewBrowser();
  b.Open();
  g_running = 0;
  g_most = 0;
  const int before = g_clicks;
  std::vector<std::thread> posts;
  // As many as may run and wait at once (more are refused: SessionFloodTest).
  const int parallel = 1 + kMostWaitingRequests;
  for (int i = 0; i < parallel; ++i)
    posts.emplace_back([&b] { Browser copy = b; EXPECT_EQ(copy.Click("Button_Slow").status, 200); });
  for (auto& t : posts) t.join();
  EXPECT_EQ(g_clicks, before + parallel);
  EXPECT_EQ(g_most, 1);
}

TEST(SessionRules, RepeatedEventIsAnsweredOnceAndOldOnesAreStale) {
  Server s;
  Browser b = s.NewBrowser();
  b.Open();
  const int before = g_clicks;
  // Both clicks carry sequence 5; the retry must get the stored answer rather than a second run,
  // so g_clicks rises by one only.
  const Reply first = b.Click("Button_Slow", 5);
  const Reply retry = b.Click("Button_Slow", 5);  // the browser retried after a lost answer
  EXPECT_EQ(first.body, retry.body);
  EXPECT_EQ(g_clicks, before + 1);
  // A sequence below the last handled one is answered as stale and not run.
  EXPECT_NE(b.Click("Button_Slow", 4).body.find("stale"), std::string::npos);
  EXPECT_EQ(g_clicks, before + 1);
}

TEST(SessionRules, SessionTimeoutEndsTheSession) {
  ServerOptions o;
  o.SessionTimeoutMs = 1000;
  Server s(o);
  const int alive = TDemoModule::Alive;
  Browser b = s.NewBrowser();
  b.Open();
  EXPECT_EQ(TDemoModule::Alive, alive + 1);
  const fs::path folder = s.SessionOf(b)->EnsureFolder();
  // clockMs is the clock the server reads. With a 1000 ms time-out, a sweep at 900 keeps the
  // session, and one at 2100 ends it, its module and its folder.
  s.clockMs = 900;
  s.app->Sessions().Sweep();
  EXPECT_EQ(s.app->Sessions().Count(), 1u);
  s.clockMs = 2100;
  s.app->Sessions().Sweep();
  EXPECT_EQ(s.app->Sessions().Count(), 0u);
  EXPECT_EQ(TDemoModule::Alive, alive);
  EXPECT_FALSE(fs::exists(folder));
  // {"end":true} is what an event of an ended session gets.
  EXPECT_EQ(b.Click("Button_Slow").body, "{\"end\":true}");
  // The browser's next page is a new session that knows the earlier one timed out; a later one does not.
  EXPECT_FALSE(s.SessionOf(b));
  b.Open();
  ASSERT_TRUE(s.SessionOf(b));
  EXPECT_TRUE(s.SessionOf(b)->AfterTimeOut());
  Browser other = s.NewBrowser();
  other.Open();
  EXPECT_FALSE(s.SessionOf(other)->AfterTimeOut());
}

TEST(SessionRules, MaxSessionsRefusesWithAClearPage) {
  ServerOptions o;
  // Restrictions 0 keep three loopback browsers from replacing one another, so only the limit of 2
  // can refuse the third.
  o.MaxSessions = 2;
  o.SessionRestrictions = 0;
  Server s(o);
  Browser a = s.NewBrowser(), b = s.NewBrowser(), c = s.NewBrowser();
  EXPECT_EQ(a.Open().status, 200);
  EXPECT_EQ(b.Open().status, 200);
  const Reply refused = c.Open();
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find("limit of 2 sessions"), std::string::npos);
  // The refusal leaves the existing sessions working and the count at 2.
  EXPECT_EQ(a.Click("Button_Slow").status, 200);
  EXPECT_EQ(s.app->Sessions().Count(), 2u);
}

TEST(SessionRules, NewerSessionReplacesTheOlderByAddressOrBrowser) {
  struct Case { int restrictions; bool sameBrowser; size_t sessions; bool firstLives; };
  const Case cases[] = {{1, false, 1, false}, {7, false, 1, false}, {0, false, 2, true},
                        {2, false, 2, true},  {2, true, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.restrictions) + (c.sameBrowser ? " same browser" : ""));
    ServerOptions o;
    o.SessionRestrictions = c.restrictions;
    Server s(o);
    Browser first = s.NewBrowser();
    first.Open();
    Browser second = s.NewBrowser();
    // Copying the browser cookie is what makes the second look like the same browser.
    if (c.sameBrowser) second.cookies["_kr_browser"] = first.cookies.at("_kr_browser");
    second.Open();
    EXPECT_EQ(s.app->Sessions().Count(), c.sessions);
    EXPECT_EQ(first.Click("Button_Slow").body != "{\"end\":true}", c.firstLives);
    EXPECT_NE(second.Click("Button_Slow").body, "{\"end\":true}");
  }
}

// Through a listed proxy each user keeps a session of the address X-Forwarded-For names; a header from anyone
// else changes nothing, and the monitor page is for loopback clients, not for everyone the proxy forwards.
TEST(SessionRules, OneSessionPerAddressThroughATrustedProxy) {
  const struct {
    const char* trusted;
    size_t sessions;
    const char* firstAddress;
  } cases[] = {{"127.0.0.1", 2, "203.0.113.1"}, {"", 1, "127.0.0.1"}, {"10.9.9.9", 1, "127.0.0.1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trusted);
    ServerOptions o;
    o.SessionRestrictions = 1;
    o.TrustedProxies = c.trusted;
    Server s(o);
    Browser first = s.NewBrowser(), second = s.NewBrowser();
    // Opens by hand so the header goes with the page request, then takes the token from the page
    // as Open would.
    auto open = [](Browser& b, const std::string& client) {
      b.document = b.Send("GET", "/", {}, {{"X-Forwarded-For", client}}).body;
      std::smatch m;
      if (std::regex_search(b.document, m, std::regex("\"token\":\"([0-9a-f]+)\""))) b.token = m[1];
    };
    open(first, "203.0.113.1");
    const std::string firstAddress = s.SessionOf(first)->RemoteAddress();
    open(second, "203.0.113.2");
    EXPECT_EQ(firstAddress, c.firstAddress);
    EXPECT_EQ(s.app->Sessions().Count(), c.sessions);
    EXPECT_EQ(first.Click("Button_Slow").body != "{\"end\":true}", c.sessions == 2);
    EXPECT_NE(second.Click("Button_Slow").body, "{\"end\":true}");
    const int monitor = second.Send("GET", "/server", {}, {{"X-Forwarded-For", "203.0.113.2"}}).status;
    EXPECT_EQ(monitor, c.sessions == 2 ? 403 : 200);
  }
}

TEST(SessionRules, CookiesAreSetAndRead) {
  Server s;
  Browser b = s.NewBrowser();
  b.Open();
  b.cookies["seen"] = "yes";
  const Reply r = b.Click("Button_Cookie");
  std::string setCookie;
  for (auto it = r.head.find("Set-Cookie"); it != r.head.end() && it->first == "Set-Cookie"; ++it) setCookie += it->second;
  EXPECT_NE(setCookie.find("_kr_portal_desktop_Password=token; Path=/; SameSite=Lax; Expires="), std::string::npos);
  EXPECT_NE(setCookie.find("HttpOnly; Secure"), std::string::npos);
  EXPECT_NE(r.body.find("\\u003eyes\\u003c"), std::string::npos);
}

TEST(SessionRules, TempServesOnlyTheSessionsOwnFiles) {
  ServerOptions o;
  o.SessionRestrictions = 0;
  Server s(o);
  Browser a = s.NewBrowser(), other = s.NewBrowser();
  a.Open();
  auto session = s.SessionOf(a);
  const fs::path folder = session->EnsureFolder();
  std::ofstream(folder / "report.txt") << "mine";
  // A link inside the session's own folder that points outside it must still be refused.
  fs::create_symlink("/etc/passwd", folder / "link.txt");
  // A folder outside any session's, served only after ShareTempFile below.
  fs::create_directories(s.temp.path() / "Russian.ini");
  std::ofstream(s.temp.path() / "Russian.ini" / "r.html") << "<p>report</p>";
  const std::string own = "/temp/" + session->FolderName();
  EXPECT_EQ(a.Send("GET", own + "/report.txt").body, "mine");
  // The download parameter turns into an attachment, with the name percent-encoded in filename*.
  const Reply download = a.Send("GET", own + "/report.txt?download=Q1%20report.txt");
  EXPECT_EQ(download.head.get("Content-Disposition", ""), "attachment; filename*=UTF-8''Q1%20report.txt");
  // Climbing out raw or percent-encoded, absolute paths, the link, a missing file, the folder
  // itself and an unshared file all get the same 404 as a missing file.
  const std::string refused[] = {
      own + "/../" + session->FolderName() + "/report.txt", own + "/..", own + "/%2E%2E", own + "/%2Fetc%2Fpasswd",
      "/temp//etc/passwd", "/temp/..%2F..%2Fetc/passwd", own + "/link.txt", own + "/missing.txt", own,
      "/temp/Russian.ini/r.html"};
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_EQ(a.Send("GET", path).status, 404);
  }
  other.Open();  // another browser: another session
  // The path alone is not enough: another session and no session are both refused.
  EXPECT_EQ(other.Send("GET", own + "/report.txt").status, 404);
  EXPECT_EQ(s.NewBrowser().Send("GET", own + "/report.txt").status, 404);  // no session at all
  // A file shared with the session (a report it was shown) is served, with scripts off.
  session->ShareTempFile("Russian.ini", "r.html");
  const Reply shared = a.Send("GET", "/temp/Russian.ini/r.html");
  EXPECT_EQ(shared.status, 200);
  // The shared page is served with a sandboxing Content-Security-Policy.
  EXPECT_NE(shared.head.get("Content-Security-Policy", "").find("sandbox"), std::string::npos);
}

TEST(SessionRules, MonitorOnlyForLoopbackClients) {
  Server s;
  Browser b = s.NewBrowser();
  b.Open();
  const Reply r = b.Send("GET", "/server");
  EXPECT_EQ(r.status, 200);
  // With default options the monitor shows the one session against a limit of 250.
  EXPECT_NE(r.body.find("Sessions: 1 of 250"), std::string::npos);
  EXPECT_NE(r.body.find("Uptime:"), std::string::npos);
  const struct { const char* address; bool allowed; } cases[] = {
      {"127.0.0.1", true}, {"127.3.4.5", true}, {"::1", true}, {"::ffff:127.0.0.1", true},
      {"10.1.2.3", false}, {"192.168.0.5", false}, {"::ffff:10.0.0.1", false}, {"2001:db8::1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsLoopbackClient(Poco::Net::IPAddress(c.address)), c.allowed);
  }
}

TEST(SessionRules, AssetsGzipAndUnknownPaths) {
  Server s;
  Browser b = s.NewBrowser();
  const Reply gz = b.Send("GET", "/assets/kr.js", {}, {{"Accept-Encoding", "gzip, deflate"}});
  EXPECT_EQ(gz.status, 200);
  EXPECT_EQ(gz.head.get("Content-Encoding", ""), "gzip");
  std::istringstream packed(gz.body);
  // The body must inflate as gzip to exactly the client script and be smaller than it.
  Poco::InflatingInputStream unpack(packed, Poco::InflatingStreamBuf::STREAM_GZIP);
  std::string script;
  Poco::StreamCopier::copyToString(unpack, script);
  EXPECT_EQ(script, std::string(ClientScript()));
  EXPECT_LT(gz.body.size(), script.size());
  EXPECT_EQ(b.Send("GET", "/assets/kr.css").body, std::string(StyleSheet()));
  // Only the known assets are served; /ajax by GET and other paths get 404.
  for (const char* path : {"/assets/other.js", "/assets/img/0000", "/nothing", "/ajax", "/index.html"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(b.Send("GET", path).status, 404);
  }
}

TEST(SessionRules, UploadOverHttpKeepsTheBytes) {
  Server s(ServerOptions{}, DemoClasses());
  Browser b = s.NewBrowser();
  b.Open();
  auto session = s.SessionOf(b);
  // Sign in and ask for an upload, as the pages would.
  TDemoMainForm* main = nullptr;
  {
    // Fills the login form under the session's lock and scope, as a page event would, so the
    // following click signs in.
    std::lock_guard l(session->Lock());
    SessionScope scope(*session);
    auto& login = *session->FindForm<TDemoLoginForm>();
    login.Password.SetText("secret");
    login.SetModalResult(mrOk);
  }
  const Reply signedIn = b.Click("Button_Login");
  {
    std::lock_guard l(session->Lock());
    SessionScope scope(*session);
    main = session->FindForm<TDemoMainForm>();
    ASSERT_NE(main, nullptr);
    // Opens one upload for the FileUpload control; the server accepts a POST for it only after
    // this.
    main->FileUpload.Execute();
  }
  // Seven bytes that end in CRLF and dashes, like the start of a boundary, to check the parser
  // keeps them as content.
  const std::string content = std::string("abc\r\n--", 7);
  const std::string boundary = "----WebKitFormBoundaryABC";
  // The "../../" in the file name must be dropped: the file lands as x.bin in the session's
  // folder.
  const std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../../x.bin\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
  const std::string path = "/upload?f=" + main->Id() + "&c=" + main->FileUpload.Id() + "&s=0";
  // Uploads need the token like events: without it, 403.
  EXPECT_EQ(b.Send("POST", path, body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}}).status, 403);
  const Reply r = b.Send("POST", path, body, {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                                              {"X-KR-Token", b.token}});
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("Uploaded x.bin 7 bytes"), std::string::npos);
  std::ifstream stored(session->Folder() / "x.bin", std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(stored)), {});
  EXPECT_EQ(back, content);
  // Nobody asked for another upload: refused.
  EXPECT_EQ(b.Send("POST", path, body, {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                                        {"X-KR-Token", b.token}}).status, 403);
}

TEST(SessionRules, ServerServesTheClassesItIsGiven) {
  TempFolder temp{"kr-rules"};
  ServerOptions o;
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  o.TempPath = temp.path();
  AppClasses classes;
  // HttpServer is built directly with only a main form and no module; Port 0 lets the system
  // choose the port.
  classes.MainForm = FormClass<TSlowForm>();
  HttpServer server(o, classes);
  server.Start();
  Browser b{server.Port(), {}, {}, {}};
  EXPECT_NE(b.Open().body.find("data-form=\"TSlowForm\""), std::string::npos);
  EXPECT_EQ(b.Click("Button_Slow").status, 200);
}

TEST(SessionRules, HttpsSessionCookiesAreSecure) {
  TempFolder certs{"kr-rules"};
  const std::string cert = (certs.path() / "cert.pem").string(), key = (certs.path() / "key.pem").string();
  // A self-signed certificate with a password-protected key, made by the openssl tool.
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -sha256 -days 30 -subj /CN=localhost -addext "
                          "subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert +
                          "' -passout pass:pw >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ServerOptions o;
  o.EnableSSL = true;
  o.CertFile = cert;
  o.KeyFile = key;
  o.KeyPassword = "pw";
  Server s(o);
  Poco::Net::Context::Ptr client =
      new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", cert, Poco::Net::Context::VERIFY_RELAXED);
  Poco::Net::HTTPSClientSession c("127.0.0.1", static_cast<Poco::UInt16>(s.http->Port()), client);
  Poco::Net::HTTPRequest req("GET", "/", Poco::Net::HTTPMessage::HTTP_1_1);
  c.sendRequest(req);
  Poco::Net::HTTPResponse head;
  std::string body;
  Poco::StreamCopier::copyToString(c.receiveResponse(head), body);
  EXPECT_NE(body.find("data-form=\"TSlowForm\""), std::string::npos);
  int secure = 0;
  for (auto it = head.find("Set-Cookie"); it != head.end() && it->first == "Set-Cookie"; ++it)
    if (it->second.find("; HttpOnly; Secure") != std::string::npos) ++secure;
  // Under HTTPS both cookies set on the first page carry Secure.
  EXPECT_EQ(secure, 2);  // the session and the browser cookie
}

TEST(SessionRules, PicturesAreFreedWithTheLastSessionThatShowsThem) {
  TempFolder temp{"kr-rules"};
  ServerOptions o;
  o.TempPath = temp.path();
  o.SessionRestrictions = 0;
  Application app(o, {});
  std::string refusal;
  // Two sessions from different addresses, made without HTTP; `refusal` would hold the reason if
  // Create refused.
  auto first = app.Sessions().Create("10.0.0.1", "a", false, refusal);
  auto second = app.Sessions().Create("10.0.0.2", "b", false, refusal);
  auto add = [&](Session& s, const std::string& bytes) {
    SessionScope scope(s);
    // Adds the bytes as a picture of the session in scope; Get takes the string left after the
    // first 12 characters of what Add returns.
    return app.Images().Add(bytes, "image/png").substr(12);
  };
  const std::string shared = add(*first, "one picture"), own = add(*first, "another picture");
  // The same bytes from another session give the same key, so the picture is shared, not stored
  // twice.
  EXPECT_EQ(add(*second, "one picture"), shared);
  const std::string kept = app.Images().Add("outside a session", "image/png").substr(12);
  // Ending the first session frees its own picture but not the one the second also shows, nor one
  // added outside any session.
  app.Sessions().End(first);
  EXPECT_FALSE(app.Images().Get(own));
  ASSERT_TRUE(app.Images().Get(shared));
  EXPECT_EQ(app.Images().Get(shared)->Bytes, "one picture");
  app.Sessions().End(second);
  EXPECT_FALSE(app.Images().Get(shared));
  EXPECT_TRUE(app.Images().Get(kept));
}
