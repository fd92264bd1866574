#pragma once
// Header text for the wire (RFC 2047 encoded words).

#include <cstddef>
#include <string>
#include <string_view>

namespace mail {

// Printable ASCII that can't be taken for an encoded word stays as it is. Any other text (non-ASCII letters,
// control characters, line breaks, "=?") becomes "B" encoded words in `charset`, each holding whole characters
// and at most 75 characters long, folded so that no line passes 76 characters; `firstLineUsed` is what the
// first line already holds ("Subject: " is 9). When `charset` is unknown or can't hold the text, the words are
// in UTF-8.
std::string EncodeHeaderText(std::string_view utf8, std::string_view charset, size_t firstLineUsed = 0);

}  // namespace mail
