/*
 * Runs one session in-process and feeds it requests built the way a browser builds them. Each
 * request goes through Serve, which runs it with ServeInSession under the driver's cookies,
 * collects the cookies the answer sets and records whether the session ended. Values queued by
 * Type, SelectRow and the like travel with the next Post and are then dropped. Grid and tree
 * helpers stamp the control's current version, so the request passes the control's version check.
 */
#include "platform/web/TestSession.h"

#include "platform/web/SessionRequest.h"

#include <cstdlib>
#include <Poco/JSON/Parser.h>

#include <sstream>

namespace web {
namespace {

// mkdtemp replaces the trailing XXXXXX in place to make a unique folder; its path is kept in `own`
// for the destructor to remove. Options that already have a TempPath come back unchanged.
ServerOptions WithTemp(ServerOptions o, std::filesystem::path& own) {
  if (o.TempPath.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kr-test-session-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    own = tmpl;
    o.TempPath = own;
  }
  return o;
}

}  // namespace

TestSession::TestSession(AppClasses classes, ServerOptions options, std::string remoteAddress) {
  // Read before `options` is moved into the application.
  const bool https = options.EnableSSL;  // the session came over the server's HTTPS
  ownApp_ = std::make_unique<Application>(WithTemp(std::move(options), ownTemp_), std::move(classes));
  app_ = ownApp_.get();
  std::string refusal;
  // Create fills `refusal` when it returns no session, and that text becomes the exception
  // message.
  session_ = app_->Sessions().Create(remoteAddress, "test-browser", https, refusal);
  if (!session_) throw std::runtime_error(refusal);
}

TestSession::TestSession(Application& app, std::string remoteAddress) : app_(&app) {
  std::string refusal;
  session_ = app_->Sessions().Create(remoteAddress, "test-browser", app_->Options().EnableSSL, refusal);
  if (!session_) throw std::runtime_error(refusal);
}

TestSession::~TestSession() {
  // An owned application goes with its sessions; with a caller's application only this session
  // ends. The temporary folder is removed afterwards, and any error is ignored through `ec`.
  if (ownApp_) ownApp_.reset();
  else app_->Sessions().End(session_);
  if (!ownTemp_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(ownTemp_, ec);
  }
}

void TestSession::Start() { Document(); }

std::string TestSession::Document() { return Serve([](Session& s, SessionAnswer& a) { a.Body = s.RenderDocument(); }); }

std::string TestSession::Serve(const std::function<void(Session&, SessionAnswer&)>& request) {
  SessionAnswer a = ServeInSession(*app_, session_, cookies_, request);
  for (auto& c : a.Cookies) sentCookies_.push_back(std::move(c));
  // Once set, further Post calls throw.
  ended_ = session_->Ended();
  return a.Body;
}

std::string TestSession::Post(EventRequest e) {
  if (ended_) throw std::logic_error("the session has ended");
  // A Seq of 0 means unnumbered, so the driver numbers the event with its own counter.
  if (e.Seq == 0) e.Seq = ++seq_;
  // Queued values are moved into this event only; the queue starts empty for the next one.
  for (auto& v : values_) e.Values.push_back(std::move(v));
  values_.clear();
  lastAnswer_ = Serve([&](Session& s, SessionAnswer& a) { a.Body = s.HandleEvent(e); });
  return lastAnswer_;
}

std::string TestSession::Fire(TUniComponent& c, const std::string& type, std::map<std::string, std::string> args) {
  EventRequest e;
  e.Form = c.Form().Id();
  e.Control = c.Id();
  e.Type = type;
  e.Args = std::move(args);
  return Post(std::move(e));
}

std::string TestSession::KeyUp(TUniComponent& c, int key, TShiftState shift) {
  return Fire(c, "keyup", {{"key", std::to_string(key)}, {"shift", shift.Shift ? "1" : "0"},
                           {"ctrl", shift.Ctrl ? "1" : "0"}, {"alt", shift.Alt ? "1" : "0"}});
}

void TestSession::SelectNode(TUniTreeView& t, int index) {
  // Same "<version>:<index>" form the grid's ApplyValue parses, e.g. "3:2" for row 2 at version 3.
  values_.emplace_back(t.Id(), std::to_string(t.Version()) + ":" + std::to_string(index));
}

void TestSession::SelectRow(TUniStringGrid& g, int row) {
  values_.emplace_back(g.Id(), std::to_string(g.Version()) + ":" + std::to_string(row));
}

std::string TestSession::NodeEvent(TUniTreeView& t, int index, const std::string& type) {
  SelectNode(t, index);
  return Fire(t, type, {{"node", std::to_string(index)}, {"v", std::to_string(t.Version())}});
}

std::string TestSession::OpenNode(TUniTreeView& t, int index) {
  return Fire(t, "expand", {{"node", std::to_string(index)}, {"v", std::to_string(t.Version())}});
}

std::string TestSession::CellEvent(TUniStringGrid& g, int col, int row, const std::string& type) {
  // The row goes both as a value and in the event, so the selection is applied along with the
  // click.
  SelectRow(g, row);
  return Fire(g, type, {{"row", std::to_string(row)}, {"col", std::to_string(col)}, {"v", std::to_string(g.Version())}});
}

std::string TestSession::ActivateTab(TUniTabSheet& sheet) {
  TUniPageControl& pages = sheet.PageControl();
  int index = -1;
  for (int i = 0; i < pages.PageCount(); ++i)
    if (pages.Pages(i) == &sheet) index = i;
  return Fire(pages, "tab", {{"index", std::to_string(index)}});
}

std::string TestSession::Resize(int width, int height) {
  EventRequest e;
  e.Type = "resize";
  e.Args = {{"w", std::to_string(width)}, {"h", std::to_string(height)}};
  return Post(std::move(e));
}

std::string TestSession::CloseBox(TUniForm& f) {
  EventRequest e;
  e.Form = f.Id();
  e.Type = "close";
  return Post(std::move(e));
}

std::string TestSession::Answer(TModalResult result) {
  const auto dialogs = Dialogs();
  // front() is the oldest open dialog.
  if (dialogs.empty()) throw std::logic_error("no message box is open");
  EventRequest e;
  e.Type = "dialog";
  e.Args = {{"id", std::to_string(dialogs.front().Id)}, {"result", std::to_string(static_cast<int>(result))}};
  return Post(std::move(e));
}

std::string TestSession::Upload(TUniFileUpload& u, const std::string& fileName, const std::string& bytes) {
  // The body a browser posts, read by the server's own upload path.
  const std::string boundary = "kr-test-" + std::to_string(seq_ + 1);
  std::string quoted;
  // Backslash-escapes quotes and backslashes so the filename stays inside its quoted header value.
  for (char c : fileName) quoted += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
  std::istringstream body("--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + quoted +
                          "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + boundary +
                          "--\r\n");
  const UploadRequest upload{u.Form().Id(), u.Id(), ++seq_, body, "multipart/form-data; boundary=" + boundary,
                             static_cast<std::uintmax_t>(body.str().size())};
  lastAnswer_ = Serve([&](Session& s, SessionAnswer& a) { ReceiveUpload(s, upload, a); });
  return lastAnswer_;
}

std::string TestSession::AnswerHtml() const {
  std::string html;
  Poco::JSON::Parser parser;
  auto obj = parser.parse(lastAnswer_).extract<Poco::JSON::Object::Ptr>();
  if (obj->has("main")) html += obj->getValue<std::string>("main");
  // HTML comes in answer order: main page, then opened windows, then updated controls.
  for (const char* list : {"open", "updates"}) {
    auto arr = obj->getArray(list);
    if (!arr) continue;
    for (size_t i = 0; i < arr->size(); ++i) {
      auto u = arr->getObject(static_cast<unsigned>(i));
      // An update without "patch" carries the control's whole HTML.
      if (!u->has("patch")) {
        html += u->getValue<std::string>("html");
        continue;
      }
      // A tree's changed nodes: each row, then the rows of its children sent with it.
      auto nodes = u->getObject("patch")->getArray("nodes");
      for (size_t n = 0; nodes && n < nodes->size(); ++n) {
        auto node = nodes->getObject(static_cast<unsigned>(n));
        html += node->getValue<std::string>("r");
        if (node->has("k")) html += node->getValue<std::string>("k");
      }
    }
  }
  return html;
}

std::vector<std::string> TestSession::Commands() const {
  std::vector<std::string> out;
  for (const auto& c : session_->LastCommands()) out.push_back(CommandJson(c));
  return out;
}

bool TestSession::HasCommand(const std::string& type) const {
  // Matches the "t" field as a substring of each command's JSON, e.g. HasCommand("open") looks for
  // "t":"open".
  const std::string key = "\"t\":\"" + type + "\"";
  for (const auto& c : Commands())
    if (c.find(key) != std::string::npos) return true;
  return false;
}

}  // namespace web
