/*
 * Implements the input controls. Setters store a property and call Changed only when it differs,
 * RenderControl writes the control's HTML with every text escaped, ClientEvents names the browser
 * events worth posting back, and HandleEvent routes them to the handlers. ApplyValue takes the
 * value the browser posted, mostly without Changed, since the browser already shows it; a value it
 * rejects calls Changed so that the standing one is shown again.
 */
#include "platform/web/StdCtrls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/text/WholeNumber.h"
#include "platform/web/Application.h"
#include "platform/web/DateText.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/Html.h"
#include "platform/web/Session.h"

namespace web {
namespace {

// Builds one attribute with a leading space and the value escaped, ready to append to an open tag.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + Escape(value) + "\"";
}

// Reads the shift, ctrl and alt flags of the event into the state handed to OnKeyUp.
TShiftState ShiftOf(const ControlEvent& e) { return {e.Flag("shift"), e.Flag("ctrl"), e.Flag("alt")}; }

}  // namespace

// Label
void TUniLabel::SetCaption(std::string v) { if (caption_ != v) { caption_ = std::move(v); Changed(); } }
void TUniLabel::RenderControl(std::string& out) const {
  out += OpenTag("div", "label") + Escape(caption_) + "</div>";
}
void TUniLabel::HandleEvent(const ControlEvent& e) {
  if (e.Type == "click" && OnClick) OnClick();
}

// Field base
void TUniFormField::SetFieldLabel(std::string v) { if (fieldLabel_ != v) { fieldLabel_ = std::move(v); Changed(); } }
void TUniFormField::SetEmptyText(std::string v) { if (emptyText_ != v) { emptyText_ = std::move(v); Changed(); } }
void TUniFormField::SetReadOnly(bool v) { if (readOnly_ != v) { readOnly_ = v; Changed(); } }

// Lists, space-separated, only the events that have a handler; with OnChange and OnDblClick set it
// returns "change dblclick".
std::string TUniFormField::ClientEvents() const {
  std::string ev;
  auto add = [&](const char* n) { if (!ev.empty()) ev += ' '; ev += n; };
  if (OnChange) add("change");
  if (OnKeyUp) add("keyup");
  if (OnDblClick) add("dblclick");
  return ev;
}

void TUniFormField::HandleEvent(const ControlEvent& e) {
  if (e.Type == "change" && OnChange) OnChange();
  else if (e.Type == "keyup" && OnKeyUp) OnKeyUp(e.Int("key", 0), ShiftOf(e));
  else if (e.Type == "dblclick" && OnDblClick) OnDblClick();
}

std::string TUniFormField::LabelHtml() const {
  if (fieldLabel_.empty()) return {};
  // The label's for attribute points at the input id that InputAttrs writes, the control's id plus
  // "-in".
  return "<label class=\"kr-fl\" for=\"" + Escape(Id()) + "-in\">" + Escape(fieldLabel_) + "</label>";
}

std::string TUniFormField::InputAttrs() const {
  std::string a = " id=\"" + Escape(Id()) + "-in\" class=\"kr-in\"";
  if (!emptyText_.empty()) a += Attr("placeholder", emptyText_);
  if (readOnly_) a += " readonly";
  // Disabled follows the whole chain of parents, not just this control.
  if (!EnabledInChain()) a += " disabled";
  return a;
}

// Edit
void TUniEdit::SetText(std::string v) { if (text_ != v) { text_ = std::move(v); Changed(); } }
void TUniEdit::SetPasswordChar(char c) { if (passwordChar_ != c) { passwordChar_ = c; Changed(); } }
void TUniEdit::SetMaxLength(int v) { if (maxLength_ != v) { maxLength_ = v; Changed(); } }
void TUniEdit::ApplyValue(const std::string& v) {
  // Text longer than a positive MaxLength is cut to its first MaxLength characters: with 5,
  // "abcdefg" becomes "abcde"; 0 means no limit.
  text_ = maxLength_ > 0 && static_cast<int>(v.size()) > maxLength_ ? v.substr(0, static_cast<size_t>(maxLength_)) : v;
}
void TUniEdit::RenderControl(std::string& out) const {
  out += OpenTag("div", "edit", " data-val=\"text\"") + LabelHtml();
  out += std::string("<input type=\"") + (passwordChar_ ? "password" : "text") + "\"" + InputAttrs() +
         Attr("value", text_);
  if (maxLength_ > 0) out += " maxlength=\"" + std::to_string(maxLength_) + "\"";
  if (passwordChar_) out += " autocomplete=\"off\"";
  out += "></div>";
}

// Number edit
void TUniNumberEdit::SetValue(double v) { if (value_ != v) { value_ = v; Changed(); } }
void TUniNumberEdit::SetDecimalPrecision(int digits) {
  // Precision is clamped to 0..15: 20 becomes 15, -1 becomes 0.
  digits = std::max(0, std::min(digits, 15));
  if (precision_ != digits) { precision_ = digits; Changed(); }
}
void TUniNumberEdit::SetDecimalSeparator(char c) { if (separator_ != c) { separator_ = c; Changed(); } }

std::string TUniNumberEdit::Text() const {
  char buf[64];
  // Trailing zeros of the fraction and then a bare point are dropped: with precision 2, 1.5 prints
  // as "1.50" and shows "1.5", and 2 shows "2". With precision 0 there is no point, so "100" keeps
  // its zeros.
  std::snprintf(buf, sizeof buf, "%.*f", precision_, value_);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative value rounded to nothing, such as -0.001 at precision 2, is "-0" after the
  // trim and shows as "0".
  if (s == "-0") s = "0";
  for (char& c : s)
    if (c == '.') c = separator_;
  return s;
}

// What a number edit can hold: a leading minus, digits and one decimal separator ("," or "."). Anything else
// (blanks, exponents, "inf", a second separator) is not a number here. Extra decimals are rounded away.
std::optional<double> TUniNumberEdit::Parse(const std::string& v) const {
  std::string t;
  int digits = 0;
  bool separator = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    // A minus counts only as the first character; the kept text is rebuilt with "." as the
    // separator for from_chars.
    if (c == '-' && i == 0) {
      t += c;
    } else if (c >= '0' && c <= '9') {
      t += c;
      ++digits;
    } else if ((c == ',' || c == '.') && !separator) {
      t += '.';
      separator = true;
    } else {
      return std::nullopt;
    }
  }
  // A text without digits, such as "-" or ",", is not a number.
  if (digits == 0) return std::nullopt;
  double parsed = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
  // The whole text must be consumed and the result finite; a value out of double's range fails
  // with ec set.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(parsed)) return std::nullopt;
  const double scale = std::pow(10.0, precision_);
  // Rounds to the precision: with 2, "3,14159" gives 314.159, rounded to 314, then 3.14.
  return std::round(parsed * scale) / scale;
}

void TUniNumberEdit::ApplyValue(const std::string& v) {
  // An empty post means 0 and, like an accepted number, does not call Changed.
  if (v.empty()) {
    value_ = 0;
    return;
  }
  if (const auto parsed = Parse(v)) {
    value_ = *parsed;
  } else {
    Changed();  // not a number: show the value that stands
  }
}

void TUniNumberEdit::RenderControl(std::string& out) const {
  out += OpenTag("div", "edit kr-number", " data-val=\"text\"") + LabelHtml();
  out += "<input type=\"text\" inputmode=\"decimal\"" + InputAttrs() + Attr("value", Text()) +
         Attr("data-sep", std::string(1, separator_)) + " data-prec=\"" + std::to_string(precision_) + "\"></div>";
}

// Memo
TUniMemo::TUniMemo(TUniContainer* parent, std::string name)
    : TUniFormField(parent, std::move(name)), Lines([this] { Changed(); }) {}
void TUniMemo::ApplyValue(const std::string& v) { Lines.SetText(v, false); }
void TUniMemo::RenderControl(std::string& out) const {
  out += OpenTag("div", "memo", " data-val=\"text\"") + LabelHtml();
  out += "<textarea" + InputAttrs() + ">" + Escape(Lines.Text()) + "</textarea></div>";
}

// Date-time picker
void TUniDateTimePicker::SetDateTime(double v) { if (empty_ || value_ != v) { value_ = v; empty_ = false; Changed(); } }
void TUniDateTimePicker::Clear() { if (!empty_) { empty_ = true; Changed(); } }
void TUniDateTimePicker::SetKind(TUniDateTimeKind k) { if (kind_ != k) { kind_ = k; Changed(); } }
void TUniDateTimePicker::SetDateFormat(std::string f) { if (dateFormat_ != f) { dateFormat_ = std::move(f); Changed(); } }
void TUniDateTimePicker::SetTimeFormat(std::string f) { if (timeFormat_ != f) { timeFormat_ = std::move(f); Changed(); } }
std::string TUniDateTimePicker::Format() const {
  // A date uses the date format, a time the time format, and a date-time both joined by a space,
  // "dd/MM/yyyy HH:mm:ss" with the defaults.
  return kind_ == dtkDate ? dateFormat_ : kind_ == dtkTime ? timeFormat_ : dateFormat_ + " " + timeFormat_;
}
std::string TUniDateTimePicker::Text() const { return empty_ ? std::string() : FormatPickerText(value_, Format()); }
void TUniDateTimePicker::ApplyValue(const std::string& v) {
  std::string t = v;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  // Blanks around the text are trimmed first; when nothing is left the picker is emptied without
  // Changed.
  if (t.empty()) {
    empty_ = true;
    return;
  }
  auto parsed = ParsePickerText(t, Format());
  if (!parsed) {
    Changed();
    return;
  }
  // A time keeps only the fraction of the day: 45000.75 becomes 0.75.
  if (kind_ == dtkTime) *parsed -= std::floor(*parsed);
  value_ = *parsed;
  empty_ = false;
}
void TUniDateTimePicker::RenderControl(std::string& out) const {
  out += OpenTag("div", "edit kr-date", " data-val=\"text\" data-format=\"" + Escape(Format()) + "\"") + LabelHtml();
  out += "<input type=\"text\"" + InputAttrs() + Attr("value", Text());
  // Without an empty text of its own, the placeholder shows the format.
  if (EmptyText().empty()) out += Attr("placeholder", Format());
  out += "></div>";
}

// Button
void TUniButton::SetCaption(std::string v) { if (caption_ != v) { caption_ = std::move(v); Changed(); } }
// Changed is called even when the same list is set again.
void TUniButton::SetImages(const TUniImageList* list) { images_ = list; Changed(); }
void TUniButton::SetImageIndex(int i) { if (imageIndex_ != i) { imageIndex_ = i; Changed(); } }
void TUniButton::SetPicture(std::string bytes) {
  const std::string mime = PictureMimeType(bytes);
  // The picture is registered with the application's image store under its detected MIME type, and
  // the URL it returns is kept; RenderControl prefers it over the image list.
  pictureUrl_ = Form().GetSession().App().Images().Add(std::move(bytes), mime);
  Changed();
}
void TUniButton::HandleEvent(const ControlEvent& e) {
  if (e.Type == "click" && OnClick) OnClick();
}
void TUniButton::RenderControl(std::string& out) const {
  std::string extra;
  if (!EnabledInChain()) extra += " disabled";
  out += OpenTag("button", "button", " type=\"button\"" + extra);
  std::string url = pictureUrl_;
  // Without a picture of its own, the image list gives the URL for imageIndex_; an empty URL
  // renders no icon.
  if (url.empty() && images_) url = images_->Url(imageIndex_);
  if (!url.empty()) out += "<img class=\"kr-icon\" alt=\"\" src=\"" + Escape(url) + "\">";
  out += "<span>" + Escape(caption_) + "</span></button>";
}

// Check box
void TUniCheckBox::SetCaption(std::string v) { if (caption_ != v) { caption_ = std::move(v); Changed(); } }
void TUniCheckBox::SetChecked(bool v) { if (checked_ != v) { checked_ = v; Changed(); } }
// Only "1" and "true" check the box; any other post unchecks it.
void TUniCheckBox::ApplyValue(const std::string& v) { checked_ = v == "1" || v == "true"; }
std::string TUniCheckBox::ClientEvents() const {
  // Both handlers give "click change", one gives its own name, and none gives an empty list.
  if (OnClick && OnChange) return "click change";
  return OnClick ? "click" : OnChange ? "change" : "";
}
void TUniCheckBox::HandleEvent(const ControlEvent& e) {
  if (e.Type == "click" && OnClick) OnClick();
  else if (e.Type == "change" && OnChange) OnChange();
}
void TUniCheckBox::RenderControl(std::string& out) const {
  out += OpenTag("label", "check", " data-val=\"check\"");
  out += "<input type=\"checkbox\" class=\"kr-in\"";
  if (checked_) out += " checked";
  if (!EnabledInChain()) out += " disabled";
  out += "><span>" + Escape(Caption()) + "</span></label>";
}

// Radio button
void TUniRadioButton::SetGroup(std::string group) { group_ = std::move(group); Changed(); }
// Without a group set, the group is the parent's id; a button without a parent is grouped under
// its own id.
std::string TUniRadioButton::Group() const { return group_.empty() ? (Parent() ? Parent()->Id() : Id()) : group_; }
void TUniRadioButton::UncheckOthers(bool mark) {
  // Walks every component of the form, so buttons in different containers with the same explicit
  // group exclude each other too.
  for (TUniComponent* c : Form().Components()) {
    auto* r = dynamic_cast<TUniRadioButton*>(c);
    if (r && r != this && r->checked_ && r->Group() == Group()) {
      r->checked_ = false;
      if (mark) r->Changed();
    }
  }
}
void TUniRadioButton::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  Changed();
  // Checking one unchecks the others of its group and marks them for rendering; unchecking leaves
  // the others as they are.
  if (v) UncheckOthers(true);
}
void TUniRadioButton::ApplyValue(const std::string& v) {
  const bool on = v == "1" || v == "true";
  // A post that repeats the current state does nothing.
  if (on == checked_) return;
  checked_ = on;
  if (on) UncheckOthers(false);  // the browser has unchecked them already
}
void TUniRadioButton::RenderControl(std::string& out) const {
  out += OpenTag("label", "check kr-radio", " data-val=\"check\"");
  // The input name joins the form id and the group, so the browser keeps groups of different forms
  // apart.
  out += "<input type=\"radio\" class=\"kr-in\" name=\"" + Escape(Form().Id() + ":" + Group()) + "\"";
  if (checked_) out += " checked";
  if (!EnabledInChain()) out += " disabled";
  out += "><span>" + Escape(Caption()) + "</span></label>";
}

// Combo box
TUniComboBox::TUniComboBox(TUniContainer* parent, std::string name)
    : TUniFormField(parent, std::move(name)), Items([this] {
        // After any change of Items, an index past the end becomes -1 before ItemsChanged runs.
        if (itemIndex_ >= Items.Count()) itemIndex_ = -1;
        ItemsChanged();
        Changed();
      }) {}
void TUniComboBox::SetItemIndex(int i) {
  // Any index below -1 or past the end means none.
  if (i < -1 || i >= Items.Count()) i = -1;
  if (itemIndex_ != i) { itemIndex_ = i; Changed(); }
}
std::string TUniComboBox::Text() const { return itemIndex_ >= 0 ? Items[itemIndex_] : std::string(); }
void TUniComboBox::SetText(const std::string& item) { SetItemIndex(Items.IndexOf(item)); }
void TUniComboBox::ApplyValue(const std::string& v) {
  // A post that is no whole number becomes -2 and is ignored like any index out of range; "-1" is
  // accepted and means none.
  const int i = text::WholeNumberOf<int>(v).value_or(-2);
  if (i < -1 || i >= Items.Count()) return;  // not an index of the list
  itemIndex_ = i;
}
std::string TUniComboBox::ClientEvents() const { return OnChange ? "change" : ""; }
void TUniComboBox::RenderControl(std::string& out) const {
  out += OpenTag("div", "edit kr-combo", " data-val=\"index\"") + LabelHtml();
  out += "<select" + InputAttrs() + ">";
  // With nothing selected, an empty option of value -1 heads the list and is selected, so the
  // browser shows no item.
  if (itemIndex_ < 0) out += "<option value=\"-1\" selected></option>";
  for (int i = 0; i < Items.Count(); ++i) {
    out += "<option value=\"" + std::to_string(i) + "\"";
    if (i == itemIndex_) out += " selected";
    out += ">" + Escape(Items[i]) + "</option>";
  }
  out += "</select></div>";
}

// List box
std::string TUniListBox::ClientEvents() const {
  std::string ev = TUniFormField::ClientEvents();
  // Adds click after the events of the field base.
  if (OnClick) ev += ev.empty() ? "click" : " click";
  return ev;
}
void TUniListBox::HandleEvent(const ControlEvent& e) {
  // A click goes to OnClick; every other event goes to the field base's handlers.
  if (e.Type == "click" && OnClick) OnClick();
  else TUniFormField::HandleEvent(e);
}
void TUniListBox::SetMultiSelect(bool v) {
  if (multiSelect_ == v) return;
  multiSelect_ = v;
  selected_.clear();
  // Switching mode clears the selections. Going into multi-select, the single selection, if any,
  // becomes the only member; going back to single mode, ItemIndex stays.
  if (v && itemIndex_ >= 0) selected_.push_back(itemIndex_);
  Changed();
}
bool TUniListBox::Selected(int index) const {
  if (index < 0 || index >= Items.Count()) return false;
  if (!multiSelect_) return index == itemIndex_;
  return std::binary_search(selected_.begin(), selected_.end(), index);
}
void TUniListBox::SetSelected(int index, bool v) {
  if (index < 0 || index >= Items.Count()) return;
  if (!multiSelect_) {
    if (v) SetItemIndex(index);
    else if (index == itemIndex_) SetItemIndex(-1);
    return;
  }
  // selected_ stays ascending: the insertion point from lower_bound also tells whether the index
  // is already there.
  const auto at = std::lower_bound(selected_.begin(), selected_.end(), index);
  const bool was = at != selected_.end() && *at == index;
  if (was == v) return;
  if (v) selected_.insert(at, index);
  else selected_.erase(at);
  // ItemIndex follows as the lowest selected index, or -1 when none is selected.
  itemIndex_ = selected_.empty() ? -1 : selected_.front();
  Changed();
}
void TUniListBox::ApplyValue(const std::string& v) {
  // In single mode the post is one index, as for the combo box.
  if (!multiSelect_) return TUniComboBox::ApplyValue(v);
  // Every piece must be an index of the list, else the whole post is ignored.
  std::vector<int> indices;
  std::size_t start = 0;
  // Splits at commas: "0,3" gives the pieces "0" and "3", and the loop ends once start passes the
  // end. An empty piece, as in "0,,3" or after a trailing comma, rejects the post, while an empty
  // post clears the selection.
  while (!v.empty() && start <= v.size()) {
    const std::size_t comma = std::min(v.find(',', start), v.size());
    const std::string piece = v.substr(start, comma - start);
    char* end = nullptr;
    const long i = std::strtol(piece.c_str(), &end, 10);
    // strtol must consume the whole piece, so "3x" is rejected, and the index must lie within the
    // list.
    if (piece.empty() || *end != '\0' || i < 0 || i >= Items.Count()) return;
    indices.push_back(static_cast<int>(i));
    start = comma + 1;
  }
  // Sorting and dropping duplicates keeps the ascending order that Selected's binary search relies
  // on: "3,0,3" becomes 0 and 3.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  selected_ = std::move(indices);
  itemIndex_ = selected_.empty() ? -1 : selected_.front();
}
void TUniListBox::ItemsChanged() {
  // Indices past the end of the shortened list are dropped from the selections.
  std::erase_if(selected_, [this](int i) { return i >= Items.Count(); });
}
void TUniListBox::RenderControl(std::string& out) const {
  out += OpenTag("div", "edit kr-list", multiSelect_ ? " data-val=\"indices\"" : " data-val=\"index\"") + LabelHtml();
  // The visible rows are the item count clamped to 2..12: one item shows 2 rows, thirty show 12.
  out += "<select size=\"" + std::to_string(std::max(2, std::min(Items.Count(), 12))) + "\"" +
         (multiSelect_ ? " multiple" : "") + InputAttrs() + ">";
  for (int i = 0; i < Items.Count(); ++i) {
    out += "<option value=\"" + std::to_string(i) + "\"";
    // Selected covers both modes, so each selected option is marked either way.
    if (Selected(i)) out += " selected";
    out += ">" + Escape(Items[i]) + "</option>";
  }
  out += "</select></div>";
}

}  // namespace web
