// The page framework's cost: events per second for a trivial event over keep-alive HTTP, against a bare POCO
// handler in the same run, and the memory of 1,000 idle sessions of a page of ordinary size.
#include <benchmark/benchmark.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/web/Application.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/HttpServer.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/StringGrid.h"
#include "platform/web/TreeView.h"

using namespace web;

namespace {

// A page about the size of a record page: panels, labels, edits, buttons, a tree and a grid.
class TBenchForm : public TUniForm {
 public:
  static constexpr const char* FormName = "BenchForm";
  TBenchForm() {
    // The content is built when the form is created, not in the constructor: a tree of 21 nodes
    // (the root plus 20 children) and a 5-column, 10-row grid of 50 cells. SetCells takes the
    // column first, so cell (c=4, r=9) reads "cell 9,4".
    OnCreate = [this] {
      Panel_Top.SetAlign(alTop);
      for (auto* l : {&Label_1, &Label_2, &Label_3}) l->SetCaption("Caption of a label");
      Edit_1.SetFieldLabel("Name");
      Edit_2.SetFieldLabel("Post");
      Button_Save.SetCaption("Save");
      auto* root = Tree.Items.Add(nullptr, "Company");
      // Each child's selected index equals its loop index, from 0 to 19.
      for (int i = 0; i < 20; ++i) Tree.Items.AddChild(root, "Subdivision " + std::to_string(i))->SetSelectedIndex(i);
      Grid.SetColCount(5);
      Grid.SetRowCount(10);
      for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 5; ++c) Grid.SetCells(c, r, "cell " + std::to_string(r) + "," + std::to_string(c));
    };
    // The click that BM_TrivialEvent posts lands here; Clicks is never reset, so it counts every
    // click of the form's session.
    Button_Save.OnClick = [this] { ++Clicks; };
  }
  // Members are constructed in declaration order, so Panel_Top exists before the labels that take
  // &Panel_Top as their parent; the other controls sit directly on the form.
  TUniPanel Panel_Top{this, "Panel_Top"};
  TUniLabel Label_1{&Panel_Top, "Label_1"}, Label_2{&Panel_Top, "Label_2"}, Label_3{&Panel_Top, "Label_3"};
  TUniEdit Edit_1{this, "Edit_1"}, Edit_2{this, "Edit_2"};
  TUniButton Button_Save{this, "Button_Save"};
  TUniTreeView Tree{this, "Tree"};
  TUniStringGrid Grid{this, "Grid"};
  TUniTimer Timer{this, "Timer"};
  long Clicks = 0;
};

AppClasses BenchClasses() {
  AppClasses c;
  c.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<TBenchForm>(); };
  return c;
}

// Each caller gets its own copy. Port 0 together with the later server.Port() call lets the client
// connect to whatever port the server is bound to. MaxSessions sits well above the 1,000 sessions
// of the memory benchmark.
ServerOptions Options() {
  ServerOptions o;
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  o.MaxSessions = 100000;
  o.SessionRestrictions = 0;
  o.TempPath = std::filesystem::temp_directory_path() / "kr-web-bench";
  return o;
}

// Sends one keep-alive POST to /ajax and returns the response body. The cookie and the X-KR-Token
// header are added only when non-empty. Content-Length tells the server where the body ends on the
// persistent connection.
std::string Post(Poco::Net::HTTPClientSession& s, const std::string& body, const std::string& cookie,
                 const std::string& token) {
  Poco::Net::HTTPRequest req("POST", "/ajax", Poco::Net::HTTPMessage::HTTP_1_1);
  req.setKeepAlive(true);
  req.setContentType("application/json");
  req.setContentLength(static_cast<std::streamsize>(body.size()));
  if (!cookie.empty()) {
    Poco::Net::NameValueCollection c;
    c.add("_kr_session", cookie);
    req.setCookies(c);
  }
  if (!token.empty()) req.set("X-KR-Token", token);
  s.sendRequest(req) << body;
  Poco::Net::HTTPResponse resp;
  std::string answer;
  // The whole response is read before returning, so the same session can send the next request.
  Poco::StreamCopier::copyToString(s.receiveResponse(resp), answer);
  return answer;
}

// Setup outside the timed loop: a GET of "/" creates a session, then the session cookie, the token
// and the id of Button_Save are taken from the response. Only the POSTs in the loop are timed.
void BM_TrivialEvent(benchmark::State& state) {
  auto app = std::make_shared<Application>(Options(), BenchClasses());
  // The handler holds a copy of the shared pointer, keeping the Application alive for as long as
  // the server can call it.
  HttpServer server(Options(), [app](auto& req, auto& resp) { app->Handle(req, resp); });
  server.Start();
  Poco::Net::HTTPClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()));
  s.setKeepAlive(true);
  Poco::Net::HTTPRequest get("GET", "/", Poco::Net::HTTPMessage::HTTP_1_1);
  s.sendRequest(get);
  Poco::Net::HTTPResponse resp;
  std::string doc;
  Poco::StreamCopier::copyToString(s.receiveResponse(resp), doc);
  std::vector<Poco::Net::HTTPCookie> cookies;
  resp.getCookies(cookies);
  std::string cookie;
  // If several cookies carry this name, the last one wins.
  for (auto& c : cookies)
    if (c.getName() == "_kr_session") cookie = c.getValue();
  std::smatch m;
  // When the pattern is not found, m[1] is an empty string, and Post then leaves the token header
  // out.
  std::regex_search(doc, m, std::regex("\"token\":\"([0-9a-f]+)\""));
  const std::string token = m[1];
  // The button is found by its data-name attribute; its generated id is the control the click
  // names.
  std::regex_search(doc, m, std::regex("id=\"([^\"]+)\" data-name=\"Button_Save\""));
  const std::string id = m[1];
  // Starts at 0 and is incremented before use, so the first request carries seq 1, and every
  // request after it carries a larger seq.
  long long seq = 0;
  for (auto _ : state) {
    const std::string body = "{\"seq\":" + std::to_string(++seq) + ",\"form\":\"f1\",\"control\":\"" + id +
                             "\",\"event\":\"click\",\"args\":{},\"values\":{}}";
    benchmark::DoNotOptimize(Post(s, body, cookie, token));
  }
  // One item per posted event, so the report shows events per second.
  state.SetItemsProcessed(state.iterations());
  server.Stop();
}
// Real time, because the work is done on the server's threads, which the benchmark thread's CPU
// time would not count.
BENCHMARK(BM_TrivialEvent)->UseRealTime();

// The same request shape answered by a bare POCO handler: the floor of HTTP on this machine.
void BM_BarePocoHandler(benchmark::State& state) {
  // The whole request body is read before answering, as on the framework's side, and the reply is
  // a fixed JSON answer with empty lists.
  HttpServer server(Options(), [](Poco::Net::HTTPServerRequest& req, Poco::Net::HTTPServerResponse& resp) {
    std::string body;
    Poco::StreamCopier::copyToString(req.stream(), body);
    const std::string answer = "{\"close\":[],\"open\":[],\"updates\":[],\"commands\":[]}";
    resp.setContentType("application/json");
    resp.setContentLength(static_cast<std::streamsize>(answer.size()));
    resp.send() << answer;
  });
  server.Start();
  Poco::Net::HTTPClientSession s("127.0.0.1", static_cast<Poco::UInt16>(server.Port()));
  s.setKeepAlive(true);
  long long seq = 0;
  for (auto _ : state) {
    const std::string body = "{\"seq\":" + std::to_string(++seq) +
                             ",\"form\":\"f1\",\"control\":\"f1c7\",\"event\":\"click\",\"args\":{},\"values\":{}}";
    // "x" and "y" are non-empty, so the same Cookie and X-KR-Token headers go out as in
    // BM_TrivialEvent and the requests are of comparable shape.
    benchmark::DoNotOptimize(Post(s, body, "x", "y"));
  }
  state.SetItemsProcessed(state.iterations());
  server.Stop();
}
BENCHMARK(BM_BarePocoHandler)->UseRealTime();

// The second field of /proc/self/statm is the resident size in pages; it is converted with the
// page size. With 4096-byte pages, 2,500 pages give 2,500 × 4 = 10,000 KiB.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 1,000 sessions that each rendered their page once and then stay idle.
void BM_IdleSessionsMemory(benchmark::State& state) {
  for (auto _ : state) {
    Application app(Options(), BenchClasses());
    // Measured after the Application is built, so the difference covers only the sessions and
    // their rendered pages.
    const long before = ResidentKiB();
    std::vector<std::shared_ptr<Session>> sessions;
    for (int i = 0; i < 1000; ++i) {
      std::string refusal;
      auto s = app.Sessions().Create("10.0.0." + std::to_string(i), {}, false, refusal);
      // The document is rendered with the session's lock held and inside its SessionScope; the
      // lock is taken first.
      std::lock_guard l(s->Lock());
      SessionScope scope(*s);
      benchmark::DoNotOptimize(s->RenderDocument());
      // The vector keeps every session referenced until `after` is read.
      sessions.push_back(s);
    }
    const long after = ResidentKiB();
    // Growth is spread over the 1,000 sessions: 51,200 KiB of growth gives 51.2 KiB per session
    // and 50 MiB in total.
    state.counters["KiB_per_session"] = static_cast<double>(after - before) / 1000.0;
    state.counters["MiB_total"] = static_cast<double>(after - before) / 1024.0;
  }
}
// A single iteration, because a memory figure is reported here rather than a time.
BENCHMARK(BM_IdleSessionsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
