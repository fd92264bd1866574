/*
 * Matching for patterns that the caller has already lowercased, comparing each text byte through
 * std::tolower. Non-ASCII bytes are left to that locale-dependent call.
 */
#include "platform/text/NoCase.h"

#include <cctype>

namespace text {

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerPattern) {
  // The caller must keep `at` at most text.size(), or the subtraction wraps around.
  if (text.size() - at < lowerPattern.size()) return false;
  for (std::size_t i = 0; i < lowerPattern.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != lowerPattern[i]) return false;
  return true;
}

std::size_t FindNoCase(std::string_view text, std::string_view lowerPattern, std::size_t from) {
  for (std::size_t at = from; at + lowerPattern.size() <= text.size(); ++at)
    if (StartsWithNoCase(text, at, lowerPattern)) return at;
  return std::string_view::npos;
}

std::string ReplaceNoCase(std::string_view text, std::string_view lowerPattern, std::string_view by) {
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t at; (at = FindNoCase(text, lowerPattern, done)) != std::string_view::npos;) {
    out.append(text.substr(done, at - done));
    out += by;
    // The search resumes after the match, so matches never overlap: "aaa" with "aa" replaces once.
    done = at + lowerPattern.size();
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace text
