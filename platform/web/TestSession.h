#pragma once
// Drives pages without a browser: one session in-process, events posted the way the browser posts them (through
// the same checks: hidden and disabled controls, the window on top, tree and grid versions), and everything the
// answer carries readable.
//
//   web::TestSession t(classes);
//   t.Start();                                   // module, then the login page
//   auto& login = t.Form<TLoginForm>();
//   t.Type(login.Password, "secret");
//   t.Click(login.Button_Login);
//   EXPECT_NE(t.Find<TMainForm>(), nullptr);

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/Application.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Session.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/StringGrid.h"
#include "platform/web/TreeView.h"

namespace web {

struct SessionAnswer;

class TestSession {
 public:
  // Options without a TempPath get a temporary folder of their own, removed with the driver. With EnableSSL the
  // session is one that came over HTTPS.
  explicit TestSession(AppClasses classes, ServerOptions options = {},
                       std::string remoteAddress = "127.0.0.1");
  // One session in an application the caller keeps, as the server's sessions share one; the session ends with the
  // driver.
  explicit TestSession(Application& app, std::string remoteAddress = "127.0.0.1");
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  Application& App() { return *app_; }
  Session& GetSession() { return *session_; }
  void SetRequestCookie(const std::string& name, const std::string& value) { cookies_[name] = value; }
  // The cookies the answers set since the last call, in the order they were set.
  std::vector<CookieOut> TakeSentCookies() { return std::exchange(sentCookies_, {}); }

  // The browser's first request: the module, then the login page (or the main page).
  void Start();
  // The whole page document as GET / renders it now.
  std::string Document();

  template <class F> F* Find() const { return session_->FindForm<F>(); }
  template <class F> F& Form() const {
    F* f = Find<F>();
    if (!f || !f->IsOpen()) throw std::logic_error("page is not open");
    return *f;
  }
  TUniForm* Top() const { return session_->TopForm(); }
  std::vector<TUniForm*> OpenForms() const { return session_->ShownForms(); }

  // Values the user typed; they go with the next event.
  void Type(TUniComponent& c, std::string text) { values_.emplace_back(c.Id(), std::move(text)); }
  void Check(TUniCheckBox& c, bool on) { values_.emplace_back(c.Id(), on ? "1" : "0"); }
  void Select(TUniComboBox& c, int index) { values_.emplace_back(c.Id(), std::to_string(index)); }
  void SelectNode(TUniTreeView& t, int index);
  void SelectRow(TUniStringGrid& g, int row);
  void Collapse(TUniPanel& p, bool collapsed) { values_.emplace_back(p.Id(), collapsed ? "1" : "0"); }

  // Events; each returns the JSON answer.
  std::string Click(TUniComponent& c) { return Fire(c, "click"); }
  std::string DblClick(TUniComponent& c) { return Fire(c, "dblclick"); }
  std::string Change(TUniComponent& c) { return Fire(c, "change"); }
  std::string KeyUp(TUniComponent& c, int key, TShiftState shift = {});
  std::string ClickNode(TUniTreeView& t, int index) { return NodeEvent(t, index, "click"); }
  std::string DblClickNode(TUniTreeView& t, int index) { return NodeEvent(t, index, "dblclick"); }
  // The user opens a node whose children the browser has not got yet.
  std::string OpenNode(TUniTreeView& t, int index);
  std::string ClickCell(TUniStringGrid& g, int col, int row) { return CellEvent(g, col, row, "click"); }
  std::string DblClickCell(TUniStringGrid& g, int col, int row) { return CellEvent(g, col, row, "dblclick"); }
  std::string Tick(TUniTimer& t) { return Fire(t, "timer"); }
  std::string ActivateTab(TUniTabSheet& sheet);
  std::string Resize(int width, int height);
  std::string CloseBox(TUniForm& f);
  // The user picks a file in the upload window: stored in the session's folder as the server stores it.
  std::string Upload(TUniFileUpload& u, const std::string& fileName, const std::string& bytes);
  // Answers the oldest open message box or question (mrOk, mrYes, mrNo, ...).
  std::string Answer(TModalResult result);
  // Any event, as posted.
  std::string Post(EventRequest e);

  std::vector<PendingDialog> Dialogs() const { return session_->PendingDialogs(); }
  // The commands of the last answer (JSON objects: "msg", "mask", "open", "download", "upload", "tab").
  std::vector<std::string> Commands() const;
  bool HasCommand(const std::string& type) const;
  const std::string& LastAnswer() const { return lastAnswer_; }
  // The HTML the last answer carries (main page, opened windows, changed controls, the rows of changed tree
  // nodes), decoded from the JSON.
  std::string AnswerHtml() const;
  // The session ended (its main page or login page closed); the module and pages are gone.
  bool Ended() const { return ended_; }

  // Runs code inside the session's request (CurrentSession() valid), e.g. to call a page accessor.
  template <class Fn> decltype(auto) Run(Fn&& fn) {
    std::lock_guard running(session_->Lock());
    SessionScope scope(*session_);
    return fn();
  }

 private:
  std::string Fire(TUniComponent& c, const std::string& type, std::map<std::string, std::string> args = {});
  std::string NodeEvent(TUniTreeView& t, int index, const std::string& type);
  std::string CellEvent(TUniStringGrid& g, int col, int row, const std::string& type);
  std::string Serve(const std::function<void(Session&, SessionAnswer&)>& request);

  std::filesystem::path ownTemp_;
  std::unique_ptr<Application> ownApp_;
  Application* app_ = nullptr;
  std::shared_ptr<Session> session_;
  std::map<std::string, std::string> cookies_;
  std::vector<CookieOut> sentCookies_;
  std::vector<std::pair<std::string, std::string>> values_;
  long long seq_ = 0;
  std::string lastAnswer_;
  bool ended_ = false;
};

}  // namespace web
