#pragma once
// Whole numbers kept as text: the whole text is an optional sign, then decimal digits, and fits the type.
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace text {

template <class Int> std::optional<Int> WholeNumberOf(std::string_view s) {
  static_assert(std::is_integral_v<Int>);
  // from_chars takes a minus sign but not a plus sign.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  }
  Int value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace text
