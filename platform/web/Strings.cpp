/*
 * Holds a control's list of lines and runs the changed callback after each edit. Clear and Delete
 * skip the callback when nothing changes, and Assign and SetText skip it when asked to. Text joins
 * the lines with "\n", and SetText splits them back.
 */
#include "platform/web/Strings.h"

#include <algorithm>

namespace web {

void TUniStrings::Clear() {
  if (lines_.empty()) return;
  lines_.clear();
  changed_();
}

int TUniStrings::Add(std::string s) {
  lines_.push_back(std::move(s));
  changed_();
  return Count() - 1;
}

void TUniStrings::Delete(int index) {
  // An out-of-range index is ignored without a callback.
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
  changed_();
}

void TUniStrings::Assign(std::vector<std::string> lines, bool notify) {
  lines_ = std::move(lines);
  if (notify) changed_();
}

int TUniStrings::IndexOf(const std::string& s) const {
  auto it = std::find(lines_.begin(), lines_.end(), s);
  return it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin());
}

std::string TUniStrings::Text() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += '\n';
    out += lines_[i];
  }
  return out;
}

void TUniStrings::SetText(const std::string& text, bool notify) {
  std::vector<std::string> lines;
  // Empty text gives no lines, while "a\n" gives "a" and "", so Text() gives back "a\n"; "a\r\nb"
  // gives "a" and "b".
  if (!text.empty()) {
    size_t start = 0;
    while (true) {
      size_t nl = text.find('\n', start);
      std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  Assign(std::move(lines), notify);
}

}  // namespace web
