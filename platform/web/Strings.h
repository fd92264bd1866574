#pragma once
// A list of texts owned by a control (combo items, memo lines); every change marks the control changed.

#include <functional>
#include <string>
#include <vector>

namespace web {

class TUniStrings {
 public:
  explicit TUniStrings(std::function<void()> changed) : changed_(std::move(changed)) {}
  void Clear();
  int Add(std::string s);             // the new line's index
  void Delete(int index);
  void Assign(std::vector<std::string> lines, bool notify = true);
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
  const std::string& Strings(int i) const { return (*this)[i]; }
  int IndexOf(const std::string& s) const;   // -1 when absent
  std::string Text() const;                   // lines joined by "\n"
  // Split at "\n" (a "\r" before it dropped); `notify` false when the browser already shows it.
  void SetText(const std::string& text, bool notify = true);
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::function<void()> changed_;
  std::vector<std::string> lines_;
};

}  // namespace web
