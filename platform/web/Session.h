#pragma once
// One browser session: its session module, its pages, the pages shown, and what the next answer carries.
// The framework runs one request of a session at a time and marks the thread with the session for that time:
// CurrentSession() is valid only inside a session's request.

#include <atomic>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/web/Commands.h"
#include "platform/web/Form.h"
#include "platform/web/MainModule.h"

namespace web {

class Application;

using TDialogCallback = std::function<void(TModalResult AResult)>;

// The cookie that carries the session id (HTTP-only).
inline constexpr const char* kSessionCookie = "_kr_session";

struct CookieOut {
  std::string Name, Value;
  std::optional<std::chrono::system_clock::time_point> Expires;  // none: a browser-session cookie
  bool HttpOnly = false;
  bool Secure = false;
};

// One event as the browser posts it: values of the inputs that changed, then the event itself.
struct EventRequest {
  long long Seq = 0;
  std::string Form, Control, Type;
  std::map<std::string, std::string> Args;
  std::vector<std::pair<std::string, std::string>> Values;  // control id, value
};

// An uploaded file, stored in the session's folder under the browser's file name (reduced to its last part).
struct TUploadedFile {
  std::string FileName;           // as the browser named it, reduced to its last component
  std::filesystem::path Path;     // where it is stored
  std::uintmax_t Size = 0;
};

class Session {
 public:
  Session(Application& app, std::string id, std::string remoteAddress, bool secure);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& Id() const { return id_; }
  // The session's number in this process (1, 2, ...), how the error log names it; unlike the id, no secret.
  std::uint64_t Number() const { return number_; }
  const std::string& Token() const { return token_; }
  Application& App() const { return app_; }

  // The session module (created by Start).
  TUniGUIMainModule& MainModule() const { return *module_; }
  TUniGUIMainModule* MainModuleOrNull() const { return module_.get(); }

  // The open instance of page class F, or a new one (constructed, then its OnCreate run). Every page class
  // names itself: `static constexpr const char* FormName = "MainForm";` (its class name without the "T").
  template <class F> F& FormOf() {
    static_assert(std::is_convertible_v<decltype(F::FormName), std::string_view>, "a page class needs its FormName");
    if (auto* f = FindForm<F>()) return *f;
    auto form = std::make_unique<F>();
    return static_cast<F&>(Adopt(std::move(form), typeid(F), F::FormName));
  }
  template <class F> F* FindForm() const {
    auto it = byType_.find(typeid(F));
    return it == byType_.end() ? nullptr : static_cast<F*>(it->second);
  }
  // The pages shown, main page first, then the windows over it in opening order.
  std::vector<TUniForm*> ShownForms() const;
  TUniForm* MainPage() const { return mainPage_; }
  TUniForm* TopForm() const;

  // Session operations.
  void ShowMessage(std::string text, TDialogCallback callback = {});
  void MessageDlg(std::string text, TMsgDlgType type, TMsgDlgButtons buttons, TDialogCallback callback);
  // Opens a new browser window on the URL (http, https, ftp, mailto, or a path of this server).
  void OpenWindow(const std::string& url);
  // A download of a file of the session's folder, offered under `downloadName`.
  void SendFile(const std::filesystem::path& file, const std::string& downloadName);
  void SetCookie(CookieOut cookie);
  std::optional<std::string> GetCookie(const std::string& name) const;
  const std::string& RemoteAddress() const { return remoteAddress_; }
  bool Secure() const { return secure_; }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  // A new session id and event token (the old ones open nothing any more), sent with the running request's
  // answer. Done at sign-in, so that an id planted before it never reaches a signed-in session.
  void RenewId();
  // The main page has been shown (past the login page, when there is one). Safe without the session's lock.
  bool SignedIn() const { return signedIn_; }
  // The browser's session before this one ended after its idle time (its login page says so once).
  bool AfterTimeOut() const { return afterTimeOut_; }
  void MarkAfterTimeOut() { afterTimeOut_ = true; }
  // Ends the session once the running request is answered.
  void Terminate() { ending_ = true; }
  bool Ending() const { return ending_; }

  // The session's own scratch folder (128 random bits in hex) inside TempPath, served under /temp/<name>/.
  const std::string& FolderName() const { return folderName_; }
  std::filesystem::path Folder() const;
  std::filesystem::path EnsureFolder();
  // One file of another folder of TempPath that this session may read through /temp/ from now on: "r.html" or
  // "images/a.jpg" (a report its viewer showed, and the report's pictures). Names compare ignoring ASCII case.
  void ShareTempFile(const std::string& folder, const std::string& file);
  // Every file of the session's own folder; of another folder only the files shared with it.
  bool MayReadTempFile(const std::string& folder, const std::string& file) const;

  // Framework side: called with the session locked and marked current.
  void Start();                                   // module, then login or main page
  std::string RenderDocument();                   // the whole page for GET /
  std::string HandleEvent(const EventRequest& e); // one event; the JSON answer
  std::string HandleUpload(const EventRequest& e, const TUploadedFile& file, const std::string& refusal);
  void End();                                     // pages, then the module, then the folder
  bool Ended() const { return ended_; }
  bool MainModulePresent() const { return module_ != nullptr; }
  std::vector<PendingDialog> PendingDialogs() const;
  // Forgets an unanswered box whose cause has gone (a reload does not show it again); its callback never runs.
  void DropPendingDialog(int id);
  const std::vector<Command>& LastCommands() const { return lastCommands_; }
  void SetRequestCookies(std::map<std::string, std::string> cookies) { requestCookies_ = std::move(cookies); }
  std::vector<CookieOut> TakeOutgoingCookies();
  std::mutex& Lock() { return lock_; }
  // Browser requests that hold or wait for the session's lock (ServeInSession).
  std::atomic<int>& RequestsInLine() { return inLine_; }
  std::chrono::steady_clock::time_point LastAccess() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastAccess_.load()));
  }
  void Touch(std::chrono::steady_clock::time_point now) { lastAccess_ = now.time_since_epoch().count(); }
  std::string BrowserId;                          // the long-lived browser cookie it came with (set once)

  // Used by pages and controls.
  std::string NewFormId() { return "f" + std::to_string(++formCounter_); }
  void ShowModalForm(TUniForm& form, TModalCallback callback);
  void ShowMainForm(TUniForm& form);
  void RequestClose(TUniForm& form);
  void QueueCommand(Command command) { commands_.push_back(std::move(command)); }
  void QueueMask(TUniForm& form, bool show, const std::string& text);

 private:
  friend class SessionManager;
  // What the browser now shows is what the forms hold; `commands` were sent with it (kept for a repeat).
  void MarkSent(std::vector<Command> commands);
  TUniForm& Adopt(std::unique_ptr<TUniForm> form, std::type_index type, std::string_view name);
  void Dispatch(const EventRequest& e);
  void RunGuarded(const std::function<void()>& f);
  void ProcessCloses();
  void ShowForm(TUniForm& form);
  std::string BuildAnswer();
  std::string SafeAnswer();
  void ReportError(const std::exception& e);

  Application& app_;
  std::string id_, token_, folderName_, remoteAddress_;
  std::uint64_t number_;
  bool secure_;
  std::atomic<int> inLine_{0};  // beside secure_: in its padding
  std::mutex lock_;
  std::atomic<long long> lastAccess_;
  std::atomic<bool> signedIn_{false};
  bool afterTimeOut_ = false;
  std::unique_ptr<TUniGUIMainModule> module_;
  std::vector<std::unique_ptr<TUniForm>> forms_;
  std::map<std::type_index, TUniForm*> byType_;
  TUniForm* mainPage_ = nullptr;
  TUniForm* loginPage_ = nullptr;
  std::vector<TUniForm*> windows_;        // modal pages in opening order
  std::vector<TUniForm*> closing_;
  std::vector<std::string> openedIds_;    // pages shown since the last answer
  std::vector<std::string> closedIds_;    // rendered pages closed since the last answer
  bool mainChanged_ = false, ending_ = false, started_ = false, ended_ = false, tokenRenewed_ = false;
  std::vector<Command> commands_, lastCommands_;
  struct DialogCallback { TDialogCallback Run; TUniForm* Owner; };
  std::map<int, DialogCallback> dialogs_;
  TUniForm* handlingForm_ = nullptr;      // the page whose event runs now
  std::vector<PendingDialog> pendingDialogs_;
  int dialogCounter_ = 0, formCounter_ = 0;
  long long lastSeq_ = 0;
  std::string lastAnswer_;
  std::map<std::string, std::string> requestCookies_;
  std::vector<CookieOut> outCookies_;
  mutable std::mutex sharedLock_;   // /temp/ asks without the session's lock
  std::set<std::string> sharedFiles_;  // "folder/file", lower case
  int screenWidth_ = 0, screenHeight_ = 0;
};

// The session whose request the calling thread serves; throws std::logic_error outside a session's request.
Session& CurrentSession();
Session* CurrentSessionOrNull();
// The session module of the current session, as the application's class.
template <class M> M& CurrentModuleAs() { return static_cast<M&>(CurrentSession().MainModule()); }
// The current session's open instance of page class F, or a new one.
template <class F> F& FormInstance() { return CurrentSession().FormOf<F>(); }

// Marks the thread with a session for a scope (the framework does this around every request).
class SessionScope {
 public:
  explicit SessionScope(Session& s);
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

 private:
  Session* previous_;
};

// Session operations on the current session, as pages call them.
void ShowMessage(std::string text, TDialogCallback callback = {});
void MessageDlg(std::string text, TMsgDlgType type, TMsgDlgButtons buttons, TDialogCallback callback);

// A file name that came from the browser or the database, reduced to its last component; nullopt when nothing
// usable is left ("", ".", "..", control characters).
std::optional<std::string> SafeFileName(std::string_view name);

}  // namespace web
