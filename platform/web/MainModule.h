#pragma once
// The session module's base: the framework creates the registered class once per browser session, before the
// first page, and destroys it when the session ends (after its pages).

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

 private:
  Session& session_;
};

}  // namespace web
