/*
 * Ties a form to the session current at construction, registers its components under ids derived
 * from the form's id, and collects the components marked dirty for the next update in registration
 * order. Modal display, closing and masking are handed to the session. A form renders either as
 * the main page or as a window with a title bar.
 */
#include "platform/web/Form.h"

#include <algorithm>

#include "platform/web/Html.h"
#include "platform/web/Session.h"
#include "platform/web/StdCtrls.h"

namespace web {

// The form takes the session of the running request and gets a fresh form id from it before any
// component registers.
TUniForm::TUniForm() : TUniContainer(std::string()), session_(CurrentSession()) {
  BindForm(this, session_.NewFormId());
}

TUniForm::~TUniForm() = default;

void TUniForm::SetCaption(std::string v) {
  if (caption_ != v) {
    caption_ = std::move(v);
    Changed();
  }
}

void TUniForm::ShowModal(TModalCallback callback) { session_.ShowModalForm(*this, std::move(callback)); }

void TUniForm::Close() { session_.RequestClose(*this); }

void TUniForm::SetModalResult(TModalResult r) {
  modalResult_ = r;
  // Any result other than mrNone closes the form at once.
  if (r != mrNone) Close();
}

void TUniForm::ShowMask(std::string text) {
  maskVisible_ = true;
  maskText_ = std::move(text);
  // The mask text is kept so the form's state shows the mask after it is queued.
  session_.QueueMask(*this, true, maskText_);
}

void TUniForm::HideMask() {
  maskVisible_ = false;
  session_.QueueMask(*this, false, {});
}

void TUniForm::SetMaskControl(TUniControl* c) {
  maskControl_ = c;
  Changed();
}

void TUniForm::SetDefaultButton(TUniButton* b) {
  defaultButton_ = b;
  Changed();
}

void TUniForm::SetCloseBox(bool v) {
  if (closeBox_ != v) {
    closeBox_ = v;
    Changed();
  }
}

// Ids are the form id plus "c" and a 1-based count: the third component of form "f2" becomes
// "f2c3", with order 3.
std::string TUniForm::RegisterComponent(TUniComponent* c, int& order) {
  components_.push_back(c);
  order = static_cast<int>(components_.size());
  std::string id = Id() + "c" + std::to_string(components_.size());
  byId_[id] = c;
  return id;
}

TUniComponent* TUniForm::FindComponent(const std::string& id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

std::vector<TUniComponent*> TUniForm::DirtyComponents() const {
  std::vector<TUniComponent*> out = dirty_;
  // Sorting by order_ returns dirty components in registration order, whatever order they were
  // marked in.
  std::sort(out.begin(), out.end(), [](const TUniComponent* a, const TUniComponent* b) { return a->order_ < b->order_; });
  return out;
}

void TUniForm::ClearAllDirty() {
  // Each component clears its own flag, and the list is emptied with it.
  for (auto* c : dirty_) c->ClearDirty();
  dirty_.clear();
}

void TUniForm::RenderControl(std::string& out) const {
  std::string extra = " data-form=\"" + Escape(className_) + "\"";
  if (defaultButton_) extra += " data-default=\"" + Escape(defaultButton_->Id()) + "\"";
  if (maskControl_) extra += " data-mask-on=\"" + Escape(maskControl_->Id()) + "\"";
  // The main form has no title bar, close button or dialog role.
  if (main_) {
    out += OpenTag("div", "form kr-main", extra);
    RenderChildren(out);
    out += "</div>";
    return;
  }
  out += OpenTag("div", "form kr-window", extra + " role=\"dialog\"");
  out += "<div class=\"kr-title\"><span class=\"kr-caption\">" + Escape(caption_) + "</span>";
  if (closeBox_) out += "<button type=\"button\" class=\"kr-close\" data-close=\"1\" aria-label=\"Close\">&#215;</button>";
  out += "</div><div class=\"kr-body\">";
  RenderChildren(out);
  out += "</div></div>";
}

}  // namespace web
