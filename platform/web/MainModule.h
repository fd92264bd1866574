#pragma once
// The session module's base: the framework creates the registered class once per browser session, before the
// first page, and destroys it when the session ends (after its pages).

#include <exception>
#include <string>

#include "platform/web/Types.h"

namespace web {

class Session;

enum TBackButtonAction { bbaNone, bbaWarnUser };

struct TBrowserOptions {
  bool DisableMouseRightClick = false;
  bool DisableChromeRefresh = false;
};

class TUniGUIMainModule {
 public:
  // Only inside a request of a session.
  TUniGUIMainModule();
  virtual ~TUniGUIMainModule();
  TUniGUIMainModule(const TUniGUIMainModule&) = delete;
  TUniGUIMainModule& operator=(const TUniGUIMainModule&) = delete;

  // Run by the framework after construction and before destruction. An exception from OnCreate is logged and
  // the session goes on.
  TNotifyEvent OnCreate, OnDestroy;
  // Run at the end of every request of the session.
  TNotifyEvent OnRequestDone;

  TBackButtonAction BackButtonAction = bbaNone;
  TBrowserOptions BrowserOptions;
  // What bbaWarnUser shows when the browser's Back button is pressed, in the session's language.
  virtual std::string BackButtonWarning() const;

  Session& GetSession() const { return session_; }

  // The framework's texts in the session's language (the portal's module gives its language files' texts).
  // The error box of a handler that failed with `e`: what failed, for the user (the failure's own text goes to
  // the error log). The base shows the failure's text.
  virtual std::string FailureText(const std::exception& e) const { return e.what(); }
  // An upload's refusal when the received file could not be stored.
  virtual std::string FileNotStoredText() const { return "The file could not be stored."; }

 private:
  Session& session_;
};

}  // namespace web
