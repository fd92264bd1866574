/*
 * Runs one browser session: it owns the session module and the pages, turns posted events into
 * JSON answers, and draws the whole document on a page load. An event flows through HandleEvent,
 * which applies input values to the top page and hands the event to Dispatch. ProcessCloses then
 * tears down the pages whose close was requested, and SafeAnswer/BuildAnswer send what opened,
 * closed or became dirty, with the queued commands. MarkSent then clears that bookkeeping for the
 * next request. A thread-local pointer, set by SessionScope around each request, lets free
 * functions such as ShowMessage reach the session being served.
 */
#include "platform/crypto/Random.h"
#include "platform/ini/IniText.h"
#include "platform/web/Session.h"

#include <Poco/Logger.h>
#include <Poco/URI.h>

#include <algorithm>
#include <stdexcept>

#include "platform/web/Application.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Html.h"
#include "platform/web/Json.h"
#include "platform/web/SessionFolders.h"

namespace web {
namespace {

// The session the calling thread serves; SessionScope sets and restores it, and CurrentSession
// reads it.
thread_local Session* t_current = nullptr;
// Backs Session::Number: each construction takes the next value, so the first session gets 1.
std::atomic<std::uint64_t> sessionsMade{0};

Poco::Logger& Log() { return Poco::Logger::get("web"); }

// Percent-encodes '/', '?', '#', '&', '=', '+', ';' and '%' besides what Poco escapes on its own,
// so a name like "a&b.pdf" stays one path segment or one query value.
std::string UrlPart(const std::string& s) {
  std::string out;
  Poco::URI::encode(s, "/?#&=+;%", out);
  return out;
}

std::string CommandsJson(const std::vector<Command>& commands) {
  JsonArray out;
  for (const auto& c : commands) out.AddRaw(CommandJson(c));
  return out.Str();
}

bool AllowedWindowUrl(const std::string& url) {
  if (url.empty()) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  // "/" or "/x" passes; "//host" names another host, so it falls through to the scheme checks and
  // fails there.
  if (url[0] == '/' && (url.size() == 1 || url[1] != '/')) return true;  // a path of this server
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("ftp://", 0) == 0 ||
         lower.rfind("mailto:", 0) == 0;
}

}  // namespace

Session& CurrentSession() {
  if (!t_current) throw std::logic_error("no browser session on this thread (called outside a session's request)");
  return *t_current;
}

Session* CurrentSessionOrNull() { return t_current; }

SessionScope::SessionScope(Session& s) : previous_(t_current) { t_current = &s; }
SessionScope::~SessionScope() {
  // The end of a request of this session: its module lets go of what it holds for one request only.
  if (t_current && t_current != previous_)
    if (auto* m = t_current->MainModuleOrNull(); m && m->OnRequestDone) {
      try {
        m->OnRequestDone();
      } catch (...) {
        // the request's answer is made; there is no one left to tell
      }
    }
  t_current = previous_;
}

void ShowMessage(std::string text, TDialogCallback callback) {
  CurrentSession().ShowMessage(std::move(text), std::move(callback));
}

void MessageDlg(std::string text, TMsgDlgType type, TMsgDlgButtons buttons, TDialogCallback callback) {
  CurrentSession().MessageDlg(std::move(text), type, buttons, std::move(callback));
}

std::optional<std::string> SafeFileName(std::string_view name) {
  const auto cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name = name.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return std::nullopt;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return std::string(name);
}

// lastAccess_ keeps the raw tick count of app.Now(), which LastAccess reads back as steady_clock
// ticks.
Session::Session(Application& app, std::string id, std::string remoteAddress, bool secure)
    : app_(app),
      id_(std::move(id)),
      token_(crypto::RandomHex(16)),
      folderName_(NewSessionFolderName()),
      remoteAddress_(std::move(remoteAddress)),
      number_(++sessionsMade),
      secure_(secure),
      lastAccess_(app.Now().time_since_epoch().count()) {}

Session::~Session() = default;

// windows_ holds only shown pages (ShowModalForm adds them and ProcessCloses removes them), so
// only the main page needs the shown_ check.
std::vector<TUniForm*> Session::ShownForms() const {
  std::vector<TUniForm*> out;
  if (mainPage_ && mainPage_->shown_) out.push_back(mainPage_);
  for (auto* w : windows_) out.push_back(w);
  return out;
}

// The last window opened is on top; with no window it is the main page, which may be null.
TUniForm* Session::TopForm() const {
  if (!windows_.empty()) return windows_.back();
  return mainPage_;
}

// The session owns the page in forms_ and indexes it by type; FormName "MainForm" gives class name
// "TMainForm". If OnCreate throws, both entries are undone, which destroys the page because it is
// still last in forms_. The exception then passes on, so the next FormOf builds a new instance.
TUniForm& Session::Adopt(std::unique_ptr<TUniForm> form, std::type_index type, std::string_view name) {
  form->name_ = std::string(name);
  form->className_ = "T" + form->name_;
  TUniForm& ref = *form;
  forms_.push_back(std::move(form));
  byType_[type] = &ref;
  if (ref.OnCreate) {
    try {
      ref.OnCreate();
    } catch (...) {
      byType_.erase(type);
      forms_.pop_back();
      throw;
    }
  }
  return ref;
}

// Resets closing state and result so a page shown again starts fresh. The id in openedIds_ makes
// the next answer send the page whole. OnScreenResize runs only once the browser has reported a
// width above zero.
void Session::ShowForm(TUniForm& form) {
  form.shown_ = true;
  form.closing_ = false;
  form.modalResult_ = mrNone;
  openedIds_.push_back(form.Id());
  if (form.OnShow) form.OnShow();
  if (screenWidth_ > 0 && form.OnScreenResize) form.OnScreenResize(screenWidth_, screenHeight_);
}

// A page already shown is left as it is, callback included.
void Session::ShowModalForm(TUniForm& form, TModalCallback callback) {
  if (form.shown_) return;
  form.callback_ = std::move(callback);
  windows_.push_back(&form);
  ShowForm(form);
}

// Showing the main page counts as signed in; mainChanged_ makes the next answer carry the main
// page's HTML whole.
void Session::ShowMainForm(TUniForm& form) {
  if (mainPage_ == &form && form.shown_) return;
  mainPage_ = &form;
  form.main_ = true;
  signedIn_ = true;
  mainChanged_ = true;
  ShowForm(form);
}

// Only queues the close; the page stays until ProcessCloses. A repeated request is ignored, and a
// page without an explicit result closes with mrCancel.
void Session::RequestClose(TUniForm& form) {
  if (!form.shown_ || form.closing_) return;
  form.closing_ = true;
  if (form.modalResult_ == mrNone) form.modalResult_ = mrCancel;
  closing_.push_back(&form);
}

void Session::QueueMask(TUniForm& form, bool show, const std::string& text) {
  QueueCommand(MaskCommand{form.Id(), show, text});
}

// Every exception becomes an error box; one not derived from std::exception is reported as
// "Unknown error".
void Session::RunGuarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportError(e);
  } catch (...) {
    ReportError(std::runtime_error("Unknown error"));
  }
}

void Session::ReportError(const std::exception& e) {
  // The failure's text (it may name files, drivers, statements) goes to the error log; the box says what failed
  // in the session's words and shows the reference that finds the log line.
  const std::string reference = "#" + crypto::RandomHex(3);
  Log().error("handler failed (" + reference + "): " + e.what());
  std::string text = e.what();
  try {
    // If FailureText throws a std::exception, the raw what() text is kept.
    if (module_) text = module_->FailureText(e);
  } catch (const std::exception&) {
  }
  // The error box: the handler has ended, the session goes on.
  MessageDlg(text + " (" + reference + ")", mtError, mbOK, {});
}

// Loops until the queue is empty, because OnClose or a callback may request further closes. For
// each page it detaches session state, runs OnClose, then runs the callback. It then disarms box
// callbacks the page owns, drops the type entry and destroys the page. Closing the main page ends
// the session. Closing the login page with mrOk shows the main page; any other way ends the
// session.
void Session::ProcessCloses() {
  while (!closing_.empty()) {
    TUniForm* form = closing_.front();
    // Taking from the front handles closes in request order, including ones appended during this
    // loop.
    closing_.erase(closing_.begin());
    const bool wasMain = form == mainPage_;
    const bool wasLogin = form == loginPage_;
    if (wasLogin) loginPage_ = nullptr;
    windows_.erase(std::remove(windows_.begin(), windows_.end(), form), windows_.end());
    if (wasMain) mainPage_ = nullptr;
    form->shown_ = false;
    // Only a page the browser has drawn needs a close sent; one opened and closed within the same
    // request just leaves openedIds_.
    if (form->rendered_) closedIds_.push_back(form->Id());
    openedIds_.erase(std::remove(openedIds_.begin(), openedIds_.end(), form->Id()), openedIds_.end());
    // Captured before OnClose runs, so the callback receives the result the page closed with.
    const TModalResult result = form->modalResult_;
    RunGuarded([&] {
      if (form->OnClose) form->OnClose();
    });
    RunGuarded([&] {
      if (form->callback_) {
        // Moved out first so the callback runs at most once.
        auto callback = std::move(form->callback_);
        callback(form, result);
      }
    });
    // A box that the page opened may outlive it: its answer must not call into the freed page.
    for (auto& [id, d] : dialogs_)
      if (d.Owner == form) d.Run = nullptr;
    // Freed on close: the accessor makes a new instance at the next opening.
    for (auto it = byType_.begin(); it != byType_.end(); ++it)
      if (it->second == form) {
        // Erasing invalidates the iterator, hence the break; a page is indexed under one type
        // only.
        byType_.erase(it);
        break;
      }
    // The page is destroyed here; below, only the values saved earlier are used.
    forms_.erase(std::remove_if(forms_.begin(), forms_.end(), [&](const auto& p) { return p.get() == form; }),
                 forms_.end());
    if (wasMain) {
      ending_ = true;
    } else if (wasLogin) {
      // The id and token are renewed before the main page is created, so the signed-in session
      // never runs under the id it had before sign-in.
      if (result == mrOk && app_.Classes().MainForm) {
        RenewId();
        RunGuarded([&] { ShowMainForm(app_.Classes().MainForm(*this)); });
      }
      else
        ending_ = true;
    }
  }
}

// Runs once: the module comes from the application's factory or is the default one. A throwing
// factory is reported and replaced by the default. Then the login page opens as a window, or else
// the main page is shown. Closes requested during creation are handled at the end.
void Session::Start() {
  if (started_) return;
  RunGuarded([&] {
    module_ = app_.Classes().MainModule ? app_.Classes().MainModule() : std::make_unique<TUniGUIMainModule>();
  });
  if (!module_) module_ = std::make_unique<TUniGUIMainModule>();
  // A failing creation handler is recorded; the session goes on (the pages find what is missing).
  try {
    if (module_->OnCreate) module_->OnCreate();
  } catch (const std::exception& e) {
    Log().error(std::string("session module creation failed: ") + e.what());
  }
  // Set before any page is created, so a failing page creation does not make a later call start
  // the session again.
  started_ = true;
  RunGuarded([&] {
    if (app_.Classes().LoginForm) {
      TUniForm& login = app_.Classes().LoginForm(*this);
      loginPage_ = &login;
      windows_.push_back(&login);
      ShowForm(login);
    } else if (app_.Classes().MainForm) {
      ShowMainForm(app_.Classes().MainForm(*this));
    }
  });
  ProcessCloses();
}

// After this every shown page counts as drawn and clean, and the sent commands are kept for a
// repeat.
void Session::MarkSent(std::vector<Command> commands) {
  for (auto* f : ShownForms()) {
    f->rendered_ = true;
    f->ClearAllDirty();
  }
  openedIds_.clear();
  closedIds_.clear();
  mainChanged_ = false;
  lastCommands_ = std::move(commands);
}

// On a reload, shown pages get OnReload and pending closes are handled first; on the first load
// Start builds the session. The main page goes into kr-root and each window into its own layer
// "L"+id. Queued commands, visible masks and unanswered boxes travel in the kr-boot JSON.
std::string Session::RenderDocument() {
  if (started_) {
    for (auto* f : ShownForms())
      if (f->OnReload) RunGuarded([&] { f->OnReload(); });
    ProcessCloses();
  }
  Start();
  const ServerOptions& o = app_.Options();
  std::string body;
  body += "<div id=\"kr-root\">";
  if (mainPage_) mainPage_->Render(body);
  body += "</div><div id=\"kr-layers\">";
  for (auto* w : windows_) {
    body += "<div class=\"kr-layer\" id=\"L" + w->Id() + "\">";
    w->Render(body);
    body += "</div>";
  }
  body += "</div>";

  // A reload shows again what was pending: masks and unanswered boxes.
  std::vector<Command> boot = std::move(commands_);
  commands_.clear();
  for (auto* f : ShownForms())
    if (f->maskVisible_) boot.push_back(MaskCommand{f->Id(), true, f->maskText_});
  // A box opened during this request is already among the queued commands and is not added twice.
  for (const auto& d : pendingDialogs_) {
    const bool queued = std::any_of(boot.begin(), boot.end(), [&](const Command& c) {
      const auto* box = std::get_if<PendingDialog>(&c);
      return box && box->Id == d.Id;
    });
    if (!queued) boot.push_back(d);
  }
  const std::string commands = CommandsJson(boot);
  const bool warnBack = module_ && module_->BackButtonAction == bbaWarnUser;
  const bool noContext = module_ && module_->BrowserOptions.DisableMouseRightClick;
  const bool noRefresh = module_ && module_->BrowserOptions.DisableChromeRefresh;
  JsonObject config;
  config.Add("token", token_).Add("seq", lastSeq_).Add("ajaxTimeout", o.AjaxTimeoutMs).Add("backWarn", warnBack)
      .Add("backWarnText", warnBack ? module_->BackButtonWarning() : std::string())
      .Add("noContextMenu", noContext).Add("noRefresh", noRefresh).Add("ended", ending_).AddRaw("commands", commands);

  // The page was drawn whole, so all forms count as sent; the token is in the config, so a pending
  // renewal need not go out again.
  MarkSent(std::move(boot));
  tokenRenewed_ = false;  // the page carries the token

  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                     "<title>" + Escape(o.Title) + "</title><link rel=\"icon\" href=\"data:,\">"
                     "<link rel=\"stylesheet\" href=\"/assets/kr.css\">"
                     "<script src=\"/assets/kr.js\" defer></script></head><body>";
  html += body;
  html += "<script type=\"application/json\" id=\"kr-boot\">" + config.Str() + "</script></body></html>";
  return html;
}

void Session::Dispatch(const EventRequest& e) {
  ControlEvent ev{e.Type, e.Args};
  if (e.Type == "resize") {
    // Negative or missing sizes become 0, and 0 keeps ShowForm from calling OnScreenResize.
    screenWidth_ = std::max(0, ev.Int("w", 0));
    screenHeight_ = std::max(0, ev.Int("h", 0));
    for (auto* f : ShownForms())
      if (f->OnScreenResize) RunGuarded([&] { f->OnScreenResize(screenWidth_, screenHeight_); });
    return;
  }
  if (e.Type == "dialog") {
    const int id = ev.Int("id", 0);
    // An unknown or already answered id is ignored, so a double answer runs the callback once.
    auto pending = std::find_if(pendingDialogs_.begin(), pendingDialogs_.end(), [&](const auto& d) { return d.Id == id; });
    if (pending == pendingDialogs_.end()) return;
    int result = ev.Int("result", mrOk);
    // Only an answer the box offers counts; anything else is the close box.
    const TMsgDlgButtons b = pending->Buttons;
    // Example: buttons mbYes|mbNo and an answer of mrOk is not offered, so it becomes mrNo; with
    // mbOK alone, mrCancel becomes mrOk.
    if (!((result == mrYes && (b & mbYes)) || (result == mrNo && (b & mbNo)) || (result == mrOk && (b & mbOK)) ||
          (result == mrCancel && (b & mbCancel))))
      result = (b & mbNo) ? mrNo : (b & mbCancel) ? mrCancel : mrOk;
    pendingDialogs_.erase(pending);
    auto cb = dialogs_.find(id);
    if (cb != dialogs_.end()) {
      // Taken out and erased before the call, so the callback may open a new box and can never run
      // twice.
      auto f = std::move(cb->second.Run);
      dialogs_.erase(cb);
      if (f) f(static_cast<TModalResult>(result));
    }
    return;
  }
  const auto shown = ShownForms();
  auto formIt = std::find_if(shown.begin(), shown.end(), [&](TUniForm* f) { return f->Id() == e.Form; });
  if (formIt == shown.end()) return;  // a page that has closed meanwhile
  TUniForm* form = *formIt;
  if (e.Type == "close") {
    // The close box counts only on a non-main page that has one and is on top.
    if (!form->main_ && form->closeBox_ && form == TopForm()) form->SetModalResult(mrCancel);
    return;
  }
  TUniComponent* c = form->FindComponent(e.Control);
  if (!c) return;
  // Pages under a window only hear their timers; disabled and hidden controls hear nothing.
  if (e.Type != "timer" && form != TopForm()) return;
  if (!c->AcceptsEvent(ev)) return;
  // Lets MessageDlg make a box opened by this handler belong to this page; the Reset guard clears
  // it even when the handler throws.
  handlingForm_ = form;
  struct Reset { TUniForm*& f; ~Reset() { f = nullptr; } } reset{handlingForm_};
  c->HandleEvent(ev);
}

std::string Session::HandleEvent(const EventRequest& e) {
  // Example with lastSeq_ 7: seq 7 replays the cached answer without running handlers, 6 is
  // answered as stale, 8 runs. Seq 0 skips all three checks.
  if (e.Seq != 0 && e.Seq == lastSeq_ && !lastAnswer_.empty()) return lastAnswer_;  // a retry of the last event
  if (e.Seq != 0 && e.Seq < lastSeq_) return JsonObject().Add("stale", true).Str();
  if (e.Seq != 0) lastSeq_ = e.Seq;
  RunGuarded([&] {
    TUniForm* top = TopForm();
    // Values reach controls of the top page only, before the event itself is dispatched.
    for (const auto& [id, value] : e.Values) {
      TUniComponent* c = top ? top->FindComponent(id) : nullptr;
      if (c && c->AcceptsValue()) c->ApplyValue(value);
    }
    Dispatch(e);
  });
  ProcessCloses();
  lastAnswer_ = SafeAnswer();
  return lastAnswer_;
}

// If drawing throws, the error box is queued and every page is marked drawn. The second
// BuildAnswer then carries closes and commands without HTML. A second failure propagates.
std::string Session::SafeAnswer() {
  try {
    return BuildAnswer();
  } catch (const std::exception& e) {
    // A control that cannot be drawn (an OnDrawCell that throws) must not cost the session: the answer then
    // carries the error box and no HTML.
    ReportError(e);
    for (auto* f : ShownForms()) {
      f->rendered_ = true;
      f->ClearAllDirty();
    }
    openedIds_.clear();
    mainChanged_ = false;
    return BuildAnswer();
  }
}

// Unlike HandleEvent there is no replay of a repeated seq, which only raises lastSeq_. A refusal
// text is shown instead of delivering the upload; a control that is not a TUniFileUpload on the
// top page gets nothing.
std::string Session::HandleUpload(const EventRequest& e, const TUploadedFile& file, const std::string& refusal) {
  if (e.Seq != 0) lastSeq_ = std::max(lastSeq_, e.Seq);
  RunGuarded([&] {
    if (!refusal.empty()) {
      ShowMessage(refusal);
      return;
    }
    TUniForm* top = TopForm();
    auto* upload = top ? dynamic_cast<TUniFileUpload*>(top->FindComponent(e.Control)) : nullptr;
    if (upload) upload->Complete(file);
  });
  ProcessCloses();
  lastAnswer_ = SafeAnswer();
  return lastAnswer_;
}

// An ending session answers only {"end":true}, and its queued commands move to lastCommands_
// unsent. Otherwise the answer carries a renewed token once and the main page whole if it changed.
// It also carries opened windows whole, the ids of closed pages, and updates for the other pages
// that have already been drawn.
std::string Session::BuildAnswer() {
  JsonObject a;
  if (ending_) {
    lastCommands_ = std::move(commands_);
    commands_.clear();
    return a.Add("end", true).Str();
  }
  if (tokenRenewed_) {
    a.Add("token", token_);
    tokenRenewed_ = false;
  }
  const auto shown = ShownForms();
  auto opened = [&](const TUniForm* f) {
    return std::find(openedIds_.begin(), openedIds_.end(), f->Id()) != openedIds_.end();
  };
  if (mainChanged_ && mainPage_) {
    std::string html;
    mainPage_->Render(html);
    a.Add("main", html);
  }
  auto drawn = [](const TUniComponent& c) {
    // A patch is preferred whenever RenderPatch produces one; otherwise the control's full HTML is
    // sent.
    if (std::string patch; c.RenderPatch(patch)) return JsonObject().Add("id", c.Id()).AddRaw("patch", patch).Str();
    std::string html;
    c.Render(html);
    return JsonObject().Add("id", c.Id()).Add("html", html).Str();
  };
  JsonArray open, closed, updates;
  for (auto* f : windows_)
    if (opened(f)) open.AddRaw(drawn(*f));
  for (const auto& id : closedIds_) closed.Add(id);
  for (auto* f : shown) {
    // Skips pages already sent whole in this answer, pages not yet drawn, and clean pages.
    if (opened(f) || (f == mainPage_ && mainChanged_) || !f->rendered_ || !f->AnyDirty()) continue;
    if (f->Dirty()) {
      updates.AddRaw(drawn(*f));
      continue;
    }
    for (const TUniComponent* c : f->DirtyComponents()) {
      bool ancestorDirty = false;
      // The walk stops at the page, whose own dirty flag was handled above; a control inside a
      // dirty ancestor is drawn with it.
      for (const TUniComponent* p = c->Parent(); p && p != f; p = p->Parent())
        if (p->Dirty()) { ancestorDirty = true; break; }
      if (!ancestorDirty) updates.AddRaw(drawn(*c));
    }
  }
  a.AddRaw("close", closed.Str()).AddRaw("open", open.Str()).AddRaw("updates", updates.Str())
      .AddRaw("commands", CommandsJson(commands_));
  MarkSent(std::move(commands_));
  commands_.clear();
  return a.Str();
}

void Session::End() {
  if (ended_) return;
  // Windows first, the main page last, then the module: pages may still reach their session module.
  closing_.clear();
  windows_.clear();
  mainPage_ = nullptr;
  byType_.clear();
  while (!forms_.empty()) forms_.pop_back();
  if (module_) {
    try {
      if (module_->OnDestroy) module_->OnDestroy();
    } catch (const std::exception& e) {
      Log().error(std::string("session module destruction failed: ") + e.what());
    }
    module_.reset();
  }
  app_.Images().Release(*this);
  std::error_code ec;
  // The error_code keeps a missing or undeletable folder from throwing during teardown.
  std::filesystem::remove_all(Folder(), ec);
  ending_ = true;
  ended_ = true;
}

std::vector<PendingDialog> Session::PendingDialogs() const { return pendingDialogs_; }

void Session::DropPendingDialog(int id) {
  std::erase_if(pendingDialogs_, [&](const PendingDialog& d) { return d.Id == id; });
  dialogs_.erase(id);
}

// Moved out and cleared, so each cookie goes out with one answer only.
std::vector<CookieOut> Session::TakeOutgoingCookies() {
  std::vector<CookieOut> out = std::move(outCookies_);
  outCookies_.clear();
  return out;
}

void Session::ShowMessage(std::string text, TDialogCallback callback) {
  MessageDlg(std::move(text), mtInformation, mbOK, std::move(callback));
}

// Zero buttons means OK, and box ids count from 1. The callback's owner is the page whose event
// runs, or else the top page, so ProcessCloses can disarm it when that page closes. The box stays
// pending until answered, so a reload shows it again.
void Session::MessageDlg(std::string text, TMsgDlgType type, TMsgDlgButtons buttons, TDialogCallback callback) {
  if (buttons == 0) buttons = mbOK;
  const int id = ++dialogCounter_;
  pendingDialogs_.push_back({id, text, type, buttons});
  if (callback) dialogs_[id] = {std::move(callback), handlingForm_ ? handlingForm_ : TopForm()};
  QueueCommand(pendingDialogs_.back());
}


void Session::OpenWindow(const std::string& url) {
  // Throws std::invalid_argument for any URL AllowedWindowUrl refuses.
  if (!AllowedWindowUrl(url)) throw std::invalid_argument("refused to open a window on \"" + url + "\"");
  QueueCommand(OpenWindowCommand{url});
}

void Session::SendFile(const std::filesystem::path& file, const std::string& downloadName) {
  const auto name = SafeFileName(file.filename().string());
  // Only a file directly inside the session's folder with a usable name may be sent; paths are
  // compared after lexical normalisation.
  if (!name || file.parent_path().lexically_normal() != Folder().lexically_normal())
    throw std::invalid_argument("only files of the session's folder can be sent: " + file.string());
  // Example: downloadName "C:\\x\\out.pdf" is offered as "out.pdf"; an unusable one falls back to
  // the stored file's name.
  const std::string shown = SafeFileName(downloadName).value_or(*name);
  QueueCommand(DownloadCommand{"/temp/" + folderName_ + "/" + UrlPart(*name) + "?download=" + UrlPart(shown), shown});
}

void Session::RenewId() {
  app_.Sessions().RenewId(*this);
  token_ = crypto::RandomHex(16);
  tokenRenewed_ = true;
  // The session cookie is sent again HTTP-only, Secure as the connection is, and without expiry,
  // so it lasts for the browser session.
  outCookies_.push_back({kSessionCookie, id_, std::nullopt, true, secure_});
}

void Session::SetCookie(CookieOut cookie) {
  // Also written into the request's cookies, so GetCookie sees the value during the same request.
  requestCookies_[cookie.Name] = cookie.Value;
  outCookies_.push_back(std::move(cookie));
}

std::optional<std::string> Session::GetCookie(const std::string& name) const {
  auto it = requestCookies_.find(name);
  if (it == requestCookies_.end()) return std::nullopt;
  return it->second;
}

std::filesystem::path Session::Folder() const {
  std::filesystem::path temp = app_.Options().TempPath;
  // Without a TempPath, the folders live in "temp" under StartPath.
  if (temp.empty()) temp = std::filesystem::path(app_.Options().StartPath) / "temp";
  return temp / folderName_;
}

std::filesystem::path Session::EnsureFolder() {
  const auto folder = Folder();
  std::filesystem::create_directories(folder);
  return folder;
}

void Session::ShareTempFile(const std::string& folder, const std::string& file) {
  std::lock_guard g(sharedLock_);
  // Guarded by sharedLock_ because /temp/ asks without the session's lock; keys are lower-cased,
  // so lookups ignore ASCII case.
  sharedFiles_.insert(ini::LowerAscii(folder + "/" + file));
}

bool Session::MayReadTempFile(const std::string& folder, const std::string& file) const {
  // The session's own folder name must match exactly; only shared entries compare ignoring case.
  if (folder == folderName_) return true;
  std::lock_guard g(sharedLock_);
  return sharedFiles_.count(ini::LowerAscii(folder + "/" + file)) > 0;
}

}  // namespace web
