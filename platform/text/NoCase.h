#pragma once
// ASCII case-insensitive search and replacement in text.
#include <string>
#include <string_view>

namespace text {

// True when `text` holds `lowerPattern` (written in lower case) at `at` (at most the text's size), ignoring ASCII
// case.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerPattern);

// Where `lowerPattern` (written in lower case) first occurs in `text` at or after `from`, ignoring ASCII case;
// npos when it does not.
std::size_t FindNoCase(std::string_view text, std::string_view lowerPattern, std::size_t from = 0);

// `text` with every occurrence of `lowerPattern` (ignoring ASCII case) replaced by `by`.
std::string ReplaceNoCase(std::string_view text, std::string_view lowerPattern, std::string_view by);

}  // namespace text
