/*
 * Implements the shared behaviour of components, controls and containers: reading an event's text
 * arguments, joining a control to its parent and page at construction, and marking a control
 * changed so the page re-renders it in the next answer. It decides whether a control may take an
 * event or a value from its own and its containers' visibility and enabled state. It also writes a
 * control's common HTML and lays out a container's children in bands. Setters notify the page only
 * when a value really changes, and Changed notifies it only once until the flag is cleared.
 */
#include "platform/web/Component.h"

#include <stdexcept>

#include "platform/web/Form.h"
#include "platform/web/Html.h"
#include "platform/text/WholeNumber.h"

namespace web {

// A missing key and text that is not a whole number both give def, so Int("row") on "abc" returns
// -1 by default.
int ControlEvent::Int(const std::string& key, int def) const {
  auto it = Args.find(key);
  if (it == Args.end()) return def;
  return text::WholeNumberOf<int>(it->second).value_or(def);
}

// Only the exact texts "1" and "true" count, so "yes" or "TRUE" are false.
bool ControlEvent::Flag(const std::string& key) const {
  auto it = Args.find(key);
  return it != Args.end() && (it->second == "1" || it->second == "true");
}

std::string ControlEvent::Text(const std::string& key) const {
  auto it = Args.find(key);
  return it == Args.end() ? std::string() : it->second;
}

// Without a parent there is no page to join, so construction fails. The control takes its parent's
// page and is appended to the parent's children in construction order, which is also their render
// order. It then gets its element id from the page.
TUniComponent::TUniComponent(TUniContainer* parent, std::string name) : name_(std::move(name)), parent_(parent) {
  if (!parent) throw std::logic_error("control " + name_ + " needs a parent");
  form_ = &parent->Form();
  parent->children_.push_back(this);
  id_ = form_->RegisterComponent(this, order_);
}

TUniComponent::TUniComponent(std::string name) : name_(std::move(name)) {}

void TUniComponent::BindForm(TUniForm* form, std::string id) {
  form_ = form;
  id_ = std::move(id);
}

// Only the first change since ClearDirty tells the page, so a control changed several times is
// listed once; before a page is bound, nothing is recorded.
void TUniComponent::Changed() {
  if (!dirty_ && form_) {
    dirty_ = true;
    form_->MarkDirty(this);
  }
}

bool TUniComponent::AcceptsEvent(const ControlEvent&) const { return true; }

// Each setter compares first, so assigning the current value causes no re-render.
void TUniControl::SetVisible(bool v) { if (visible_ != v) { visible_ = v; Changed(); } }
void TUniControl::SetEnabled(bool v) { if (enabled_ != v) { enabled_ = v; Changed(); } }
void TUniControl::SetHint(std::string v) { if (hint_ != v) { hint_ = std::move(v); Changed(); } }
void TUniControl::SetWidth(int v) { if (width_ != v) { width_ = v; Changed(); } }
void TUniControl::SetHeight(int v) { if (height_ != v) { height_ = v; Changed(); } }
void TUniControl::SetAlign(TAlign v) { if (align_ != v) { align_ = v; Changed(); } }
void TUniControl::SetColor(TColor v) { if (color_ != v) { color_ = v; Changed(); } }
void TUniControl::SetFont(const TUniFont& v) { if (!(font_ == v)) { font_ = v; Changed(); } }
void TUniControl::SetEventMask(std::string text) { if (eventMask_ != text) { eventMask_ = std::move(text); Changed(); } }
void TUniControl::SetSearchMask(std::string text) {
  if (searchMask_ != text) { searchMask_ = std::move(text); Changed(); }
}

// Walks up the parent chain until it reaches a component without a parent, so one hidden container
// hides everything inside it.
bool TUniControl::Showing() const {
  if (!visible_) return false;
  auto* p = dynamic_cast<const TUniControl*>(Parent());
  return p ? p->Showing() : true;
}

bool TUniControl::EnabledInChain() const {
  if (!enabled_) return false;
  auto* p = dynamic_cast<const TUniControl*>(Parent());
  return p ? p->EnabledInChain() : true;
}

// A control that is hidden or disabled, whether itself or through any container, ignores posted
// events and values.
bool TUniControl::AcceptsEvent(const ControlEvent&) const { return Showing() && EnabledInChain(); }
bool TUniControl::AcceptsValue() const { return Showing() && EnabledInChain(); }

// Non-positive sizes and clNone colours write nothing: width 120 with a bold font gives
// "width:120px;font-weight:bold;".
std::string TUniControl::StyleText() const {
  std::string s;
  if (width_ > 0) s += "width:" + std::to_string(width_) + "px;";
  if (height_ > 0) s += "height:" + std::to_string(height_) + "px;";
  if (color_ != clNone) s += "background-color:" + CssColor(color_) + ";";
  if (font_.Bold) s += "font-weight:bold;";
  if (font_.Italic) s += "font-style:italic;";
  if (font_.Underline) s += "text-decoration:underline;";
  if (font_.Size > 0) s += "font-size:" + std::to_string(font_.Size) + "px;";
  if (font_.Color != clNone) s += "color:" + CssColor(font_.Color) + ";";
  return s;
}

std::string TUniControl::OpenTag(const char* tag, const char* kind, const std::string& extra) const {
  std::string out = "<";
  out += tag;
  out += " id=\"" + Escape(Id()) + "\" data-name=\"" + Escape(Name()) + "\" class=\"kr-" + kind;
  // The table is indexed by the control's align value, so its entries must stay in the order of
  // TAlign.
  static const char* const aligns[] = {"", " kr-al-top", " kr-al-bottom", " kr-al-left", " kr-al-right", " kr-al-client"};
  out += aligns[align_];
  // kr-disabled reflects the whole chain for styling, while data-disabled below marks only a
  // control that is disabled itself.
  if (!EnabledInChain()) out += " kr-disabled";
  out += "\"";
  const std::string style = StyleText();
  if (!style.empty()) out += " style=\"" + style + "\"";
  if (!hint_.empty()) out += " title=\"" + Escape(hint_) + "\"";
  const std::string events = ClientEvents();
  if (!events.empty()) out += " data-ev=\"" + events + "\"";
  if (!eventMask_.empty()) out += " data-mask=\"" + Escape(eventMask_) + "\"";
  if (!searchMask_.empty()) out += " data-search-mask=\"" + Escape(searchMask_) + "\"";
  if (!enabled_) out += " data-disabled=\"1\"";
  out += extra;
  out += ">";
  return out;
}

void TUniControl::Render(std::string& out) const {
  // The placeholder keeps id and data-name, so the element stays addressable while hidden.
  if (!visible_) {
    // A hidden control leaves only its place: nothing of its content (an edit's text) reaches the browser.
    out += "<div id=\"" + Escape(Id()) + "\" data-name=\"" + Escape(Name()) + "\" class=\"kr-hidden\" hidden></div>";
    return;
  }
  RenderControl(out);
}

void TUniContainer::RenderChildren(std::string& out) const {
  std::string top, bottom, left, right, client, flow;
  // Children without a place of their own go to the flow: components that are not controls, and
  // controls with alNone. Each band keeps the children's declaration order.
  for (const TUniComponent* c : children_) {
    const auto* control = dynamic_cast<const TUniControl*>(c);
    std::string& into = !control                       ? flow
                        : control->Align() == alTop    ? top
                        : control->Align() == alBottom ? bottom
                        : control->Align() == alLeft   ? left
                        : control->Align() == alRight  ? right
                        : control->Align() == alClient ? client
                                                       : flow;
    c->Render(into);
  }
  // With no aligned child, the children form only a flow.
  if (top.empty() && bottom.empty() && left.empty() && right.empty() && client.empty()) {
    out += "<div class=\"kr-flow\">" + flow + "</div>";
    return;
  }
  // Bottom bands come last in the document but were declared in order; a column of bands keeps that order.
  out += top;
  // Left and right columns flank a centre that holds the client controls followed by the flow.
  out += "<div class=\"kr-row\">" + left;
  out += "<div class=\"kr-center\">" + client;
  if (!flow.empty()) out += "<div class=\"kr-flow\">" + flow + "</div>";
  out += "</div>" + right + "</div>";
  out += bottom;
}

}  // namespace web
