/*
 * Renders the container and utility controls as HTML and keeps their state in step with the
 * browser. Setters mark a control changed only when the value differs. A page control owns the
 * list of its sheets and which one is active. It switches sheets from the server (queuing a tab
 * command) or from a browser "tab" event, and runs each sheet's first-activation handler once.
 * Pictures go into the application's image store, and only the URL it returns is kept.
 */
#include "platform/web/ExtCtrls.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/web/Application.h"
#include "platform/web/Form.h"
#include "platform/web/Html.h"
#include "platform/web/Json.h"
#include "platform/web/Session.h"
#include "platform/text/WholeFile.h"

namespace web {

// A std::system_error and an empty result are both turned into one std::runtime_error that names
// the file.
std::string ReadWholeFile(const std::filesystem::path& file) {
  std::optional<std::string> bytes;
  try {
    bytes = text::ReadWholeFile(file);
  } catch (const std::system_error&) {
  }
  if (!bytes) throw std::runtime_error("cannot read the picture file " + file.string());
  return std::move(*bytes);
}

// Panel
void TUniPanel::SetTitle(std::string v) { if (title_ != v) { title_ = std::move(v); Changed(); } }
void TUniPanel::SetCollapsible(bool v) { if (collapsible_ != v) { collapsible_ = v; Changed(); } }
void TUniPanel::SetCollapsed(bool v) { if (collapsed_ != v) { collapsed_ = v; Changed(); } }
void TUniPanel::RenderControl(std::string& out) const {
  std::string extra;
  // Only a collapsible panel carries a value; the browser posts it back, and ApplyValue treats "1"
  // as collapsed.
  if (collapsible_) extra += std::string(" data-val=\"collapse\"") + (collapsed_ ? " data-collapsed=\"1\"" : "");
  out += OpenTag("div", collapsed_ ? "panel kr-collapsed" : "panel", extra);
  // The title bar is drawn when there is a title or a collapse button to hold.
  if (!title_.empty() || collapsible_) {
    out += "<div class=\"kr-ptitle\"><span>" + Escape(title_) + "</span>";
    if (collapsible_) out += "<button type=\"button\" class=\"kr-collapse\" aria-label=\"Collapse\">&#171;</button>";
    out += "</div>";
  }
  out += "<div class=\"kr-pbody\">";
  RenderChildren(out);
  out += "</div></div>";
}

// Scroll box
void TUniScrollBox::RenderControl(std::string& out) const {
  out += OpenTag("div", "scroll");
  RenderChildren(out);
  out += "</div>";
}

// Group box
void TUniGroupBox::SetCaption(std::string v) { if (caption_ != v) { caption_ = std::move(v); Changed(); } }
void TUniGroupBox::RenderControl(std::string& out) const {
  out += OpenTag("fieldset", "group") + "<legend>" + Escape(caption_) + "</legend><div class=\"kr-pbody\">";
  RenderChildren(out);
  out += "</div></fieldset>";
}

// Tab sheets
TUniTabSheet::TUniTabSheet(TUniPageControl* parent, std::string name)
    : TUniContainer(parent, std::move(name)), pages_(parent) {
  // Each sheet registers itself in construction order; the first sheet created becomes the active
  // one.
  parent->sheets_.push_back(this);
  if (!parent->active_) parent->active_ = this;
}
// Tab buttons are drawn by the page control, so it is the page control that is marked changed, not
// the sheet.
void TUniTabSheet::SetCaption(std::string v) { if (caption_ != v) { caption_ = std::move(v); pages_->TabChanged(); } }
void TUniTabSheet::SetTabVisible(bool v) { if (tabVisible_ != v) { tabVisible_ = v; pages_->TabChanged(); } }
void TUniTabSheet::RenderControl(std::string& out) const {
  // Every sheet is rendered; only the active one gets kr-on.
  out += OpenTag("div", pages_->ActivePage() == this ? "sheet kr-on" : "sheet");
  RenderChildren(out);
  out += "</div>";
}

TUniTabSheet* TUniPageControl::ActivePage() const { return active_; }
int TUniPageControl::ActivePageIndex() const {
  auto it = std::find(sheets_.begin(), sheets_.end(), active_);
  // -1 when there is no active sheet.
  return it == sheets_.end() ? -1 : static_cast<int>(it - sheets_.begin());
}
TUniTabSheet* TUniPageControl::Pages(int i) const {
  // Out-of-range indexes, negative ones included, give nullptr.
  return i >= 0 && i < PageCount() ? sheets_[static_cast<size_t>(i)] : nullptr;
}
void TUniPageControl::SetActivePage(TUniTabSheet* sheet) { Activate(sheet, false); }
void TUniPageControl::SetActivePageIndex(int i) { Activate(Pages(i), false); }

void TUniPageControl::Activate(TUniTabSheet* sheet, bool fromBrowser) {
  // Null, the sheet already active, and a sheet of another page control are ignored.
  if (!sheet || sheet == active_ || &sheet->PageControl() != this) return;
  active_ = sheet;
  // A switch made on the server moves the browser's tab without drawing the sheets again.
  if (!fromBrowser)
    Form().GetSession().QueueCommand(TabCommand{Id(), sheet->Id()});
  // Before the form is open the handler waits; FormShown then runs it for whichever sheet is
  // active at that time.
  if (Form().IsOpen() && !sheet->activated_) {
    sheet->activated_ = true;
    if (sheet->OnBeforeFirstActivate) sheet->OnBeforeFirstActivate();
  }
  // OnChange runs for switches made on the server and in the browser alike.
  if (OnChange) OnChange();
}

void TUniPageControl::FormShown() {
  if (active_ && !active_->activated_) {
    active_->activated_ = true;
    if (active_->OnBeforeFirstActivate) active_->OnBeforeFirstActivate();
  }
}

void TUniPageControl::HandleEvent(const ControlEvent& e) {
  if (e.Type != "tab") return;
  // The browser sends a position in sheets_; a hidden or disabled sheet cannot be chosen from
  // there.
  TUniTabSheet* sheet = Pages(e.Int("index"));
  if (!sheet || !sheet->TabVisible() || !sheet->Enabled()) return;
  Activate(sheet, true);
}

void TUniPageControl::RenderControl(std::string& out) const {
  out += OpenTag("div", "pages");
  out += "<div class=\"kr-tabs\" role=\"tablist\">";
  for (size_t i = 0; i < sheets_.size(); ++i) {
    const TUniTabSheet* s = sheets_[i];
    if (!s->TabVisible()) continue;
    // data-index counts hidden sheets too, so it matches Pages(): with sheets A (hidden) and B,
    // B's button carries index 1.
    out += "<button type=\"button\" role=\"tab\" class=\"kr-tab" + std::string(s == active_ ? " kr-on" : "") +
           "\" data-index=\"" + std::to_string(i) + "\" data-sheet=\"" + Escape(s->Id()) + "\" data-name=\"" +
           Escape(s->Name()) + "-tab\">" + Escape(s->Caption()) + "</button>";
  }
  out += "</div><div class=\"kr-sheets\">";
  // Sheets whose tab is hidden are still rendered; only their buttons are left out.
  for (const TUniTabSheet* s : sheets_) s->Render(out);
  out += "</div></div>";
}

// Image
void TUniImage::SetPicture(std::string bytes) {
  // The store's URL replaces any earlier one, and the control is marked changed even when the
  // bytes are the same.
  const std::string mime = PictureMimeType(bytes);
  url_ = Form().GetSession().App().Images().Add(std::move(bytes), mime);
  Changed();
}
void TUniImage::LoadFromFile(const std::filesystem::path& file) { SetPicture(ReadWholeFile(file)); }
void TUniImage::SetURL(std::string url) {
  if (!url.empty() && (url[0] != '/' || (url.size() > 1 && url[1] == '/')))
    throw std::invalid_argument("picture URL must be a path of this server: " + url);
  if (url_ != url) { url_ = std::move(url); Changed(); }
}
void TUniImage::ClearPicture() { if (!url_.empty()) { url_.clear(); Changed(); } }
void TUniImage::RenderControl(std::string& out) const {
  if (url_.empty()) {
    out += OpenTag("div", "image") + "</div>";
    return;
  }
  // An img element takes no closing tag.
  out += OpenTag("img", "image", " alt=\"\" src=\"" + Escape(url_) + "\"");
}

// HTML view
TUniHTMLFrame::TUniHTMLFrame(TUniContainer* parent, std::string name)
    : TUniControl(parent, std::move(name)), Lines([this] { Changed(); }) {}
void TUniHTMLFrame::SetScrollToEnd(bool v) { if (scrollToEnd_ != v) { scrollToEnd_ = v; Changed(); } }
void TUniHTMLFrame::RenderControl(std::string& out) const {
  out += OpenTag("div", "html", scrollToEnd_ ? " data-scroll=\"end\"" : "");
  // Lines are appended unescaped and without separators.
  for (const auto& line : Lines.Lines()) out += line;  // the portal's own HTML
  out += "</div>";
}

// Sandboxed frame
void TUniURLFrame::SetHTML(std::string html) { html_ = std::move(html); url_.clear(); Changed(); }
void TUniURLFrame::SetURL(std::string url) {
  // Only a path of this server: the frame never loads another site or a script URL.
  if (!url.empty() && (url[0] != '/' || (url.size() > 1 && url[1] == '/')))
    throw std::invalid_argument("frame URL must be a path of this server: " + url);
  url_ = std::move(url);
  html_.clear();
  Changed();
}
void TUniURLFrame::RenderControl(std::string& out) const {
  // Same origin (so its pictures load with the session's cookie) but no scripts, forms, pop-ups or navigation.
  std::string extra = " sandbox=\"allow-same-origin\" referrerpolicy=\"no-referrer\"";
  // When both could apply, the URL is the one shown.
  if (!url_.empty()) extra += " src=\"" + Escape(url_) + "\"";
  else extra += " srcdoc=\"" + Escape(html_) + "\"";
  out += OpenTag("iframe", "frame", extra) + "</iframe>";
}

// Timer
void TUniTimer::SetInterval(int ms) { if (interval_ != ms) { interval_ = ms; Changed(); } }
void TUniTimer::SetEnabled(bool v) { if (enabled_ != v) { enabled_ = v; Changed(); } }
void TUniTimer::Render(std::string& out) const {
  // The interval is clamped to at least 1 ms: 0 or -5 renders as 1.
  out += "<span id=\"" + Escape(Id()) + "\" data-name=\"" + Escape(Name()) + "\" class=\"kr-timer\" data-interval=\"" +
         std::to_string(std::max(1, interval_)) + "\" data-enabled=\"" + (enabled_ ? "1" : "0") + "\" hidden></span>";
}
// Ticks arriving while the timer is disabled are refused.
bool TUniTimer::AcceptsEvent(const ControlEvent& e) const { return e.Type == "timer" && enabled_; }
void TUniTimer::HandleEvent(const ControlEvent& e) {
  if (e.Type == "timer" && OnTimer) OnTimer();
}

// Image list
int TUniImageList::Add(std::string bytes) {
  const std::string mime = PictureMimeType(bytes);
  urls_.push_back(Form().GetSession().App().Images().Add(std::move(bytes), mime));
  // Indexes are positions in insertion order: the first picture is 0, the second 1.
  return Count() - 1;
}
int TUniImageList::AddFile(const std::filesystem::path& file) { return Add(ReadWholeFile(file)); }
std::string TUniImageList::Url(int index) const {
  // Anything outside 0..Count()-1 gives an empty string.
  return index >= 0 && index < Count() ? urls_[static_cast<size_t>(index)] : std::string();
}

}  // namespace web
