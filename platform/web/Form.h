#pragma once
// A page of the session. The main page fills the browser; every other page opens as a modal window over it.
// A page instance lives while it is open: closing frees it, and its accessor creates a new one at the next
// opening (Session::FormOf), so the creation step runs at every opening.
//
//   class TMessagesForm : public web::TUniForm {
//    public:
//     static constexpr const char* FormName = "MessagesForm";
//     TMessagesForm() { Button_Send.OnClick = [this] { Button_SendClick(); }; OnCreate = [this] { UniFormCreate(); }; }
//     web::TUniButton Button_Send{this, "Button_Send"};
//     ...
//   };

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/web/Component.h"

namespace web {

class Session;
class TUniButton;
class TUniForm;

using TModalCallback = std::function<void(TUniForm* Sender, TModalResult AResult)>;

class TUniForm : public TUniContainer {
 public:
  // Only inside a request of a session (the page joins CurrentSession()).
  TUniForm();
  ~TUniForm() override;

  TNotifyEvent OnCreate, OnShow, OnClose;
  // Run for every page shown when the browser loads the page document again (a reload), before it is made.
  TNotifyEvent OnReload;
  std::function<void(int AWidth, int AHeight)> OnScreenResize;

  // The page's class name ("TMainForm"), written as data-form; Name() is the page object's name ("MainForm").
  const std::string& ClassName() const { return className_; }
  Session& GetSession() const { return session_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v);
  // Shown over the current pages; the callback runs after OnClose, while the page and its controls still exist.
  void ShowModal(TModalCallback callback = {});
  // Closes with the current modal result, Cancel (2) when none was set. The close takes effect when the running
  // handler returns: OnClose runs, then the callback, then the page is freed.
  void Close();
  TModalResult ModalResult() const { return modalResult_; }
  // Setting a result other than mrNone closes the page.
  void SetModalResult(TModalResult r);

  // The page's loading mask.
  void ShowMask(std::string text = "Loading...");
  void HideMask();
  bool MaskVisible() const { return maskVisible_; }
  // The mask covers this control (a panel) instead of the whole page: the page's other controls, its close box
  // among them, stay usable while it shows.
  void SetMaskControl(TUniControl* c);

  // Enter in the page presses this button.
  void SetDefaultButton(TUniButton* b);
  // The close box of a window page (it closes with Cancel).
  void SetCloseBox(bool v);

  bool IsOpen() const { return shown_; }
  bool IsMainPage() const { return main_; }

  // Framework side.
  std::string RegisterComponent(TUniComponent* c, int& order);
  TUniComponent* FindComponent(const std::string& id) const;
  const std::vector<TUniComponent*>& Components() const { return components_; }
  void MarkDirty(TUniComponent* c) { dirty_.push_back(c); }
  bool AnyDirty() const { return !dirty_.empty(); }
  // The changed components (the page itself among them when it changed), in the page's order.
  std::vector<TUniComponent*> DirtyComponents() const;
  void ClearAllDirty();

 protected:
  void RenderControl(std::string& out) const override;

 private:
  friend class Session;
  Session& session_;
  std::string className_, caption_;
  std::vector<TUniComponent*> components_;
  std::map<std::string, TUniComponent*> byId_;
  std::vector<TUniComponent*> dirty_;  // changed since the last answer, in the order they changed
  TModalResult modalResult_ = mrNone;
  TModalCallback callback_;
  TUniButton* defaultButton_ = nullptr;
  TUniControl* maskControl_ = nullptr;
  bool closeBox_ = true;
  bool shown_ = false, main_ = false, closing_ = false, rendered_ = false;
  bool maskVisible_ = false;
  std::string maskText_;
};

// Hides the page's mask when the scope ends, also when a load throws:
//   void TMainForm::LoadFunctionsTimerTimer() { LoadFunctionsTimer.SetEnabled(false); web::MaskGuard g(*this); ... }
class MaskGuard {
 public:
  explicit MaskGuard(TUniForm& form) : form_(form) {}
  ~MaskGuard() { form_.HideMask(); }
  MaskGuard(const MaskGuard&) = delete;
  MaskGuard& operator=(const MaskGuard&) = delete;

 private:
  TUniForm& form_;
};

// The login page's base: registered apart, shown before any other page; closing it with mrOk shows the main
// page, closing it otherwise ends the session.
class TUniLoginForm : public TUniForm {
 public:
  using TUniForm::TUniForm;
};

}  // namespace web
