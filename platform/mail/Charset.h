#pragma once
// UTF-8 text in the character set a mail is declared in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// True for "UTF-8" in any of its spellings ("utf8", "UTF-8").
bool IsUtf8Name(std::string_view charset);

// The text in `charset`, one string per character, so that a caller that cuts the text into pieces never splits
// a character. Nothing when the character set is unknown or can't hold one of the characters. Invalid UTF-8
// input becomes U+FFFD.
std::optional<std::vector<std::string>> EncodeCharacters(std::string_view utf8, std::string_view charset);

// The whole text in `charset`; nothing when the set is unknown or can't hold one of the characters.
std::optional<std::string> EncodeText(std::string_view utf8, std::string_view charset);

}  // namespace mail
