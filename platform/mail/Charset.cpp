/*
 * Converts UTF-8 text to a mail's declared charset, either whole or one character at a time. A
 * UTF-8 name skips conversion, and invalid UTF-8 sequences only become U+FFFD.
 */
#include "platform/mail/Charset.h"

#include <string>

#include "platform/text/Converter.h"
#include "platform/text/Utf8.h"

namespace mail {

bool IsUtf8Name(std::string_view charset) {
  std::string name;
  for (char c : charset)
    if (c != '-' && c != '_') name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "utf8";
}

std::optional<std::vector<std::string>> EncodeCharacters(std::string_view utf8, std::string_view charset) {
  std::optional<text::Converter> converter;  // none: the characters stay UTF-8
  if (!IsUtf8Name(charset)) {
    converter.emplace(charset);
    if (!*converter) return std::nullopt;
  }
  // The input is repaired first so that NextCodePoint always steps over complete sequences.
  const std::string text = text::ReplaceInvalidUtf8(utf8);
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    text::NextCodePoint(text, i);
    const std::string_view character = std::string_view(text).substr(start, i - start);
    if (!converter) {
      chars.emplace_back(character);
      continue;
    }
    // Each character is converted on its own, and one the charset cannot hold fails the whole
    // call.
    std::optional<std::string> bytes = converter->Encode(character);
    if (!bytes) return std::nullopt;
    chars.push_back(std::move(*bytes));
  }
  return chars;
}

std::optional<std::string> EncodeText(std::string_view utf8, std::string_view charset) {
  if (IsUtf8Name(charset)) return text::ReplaceInvalidUtf8(utf8);
  text::Converter converter(charset);
  return converter.Encode(utf8);
}

}  // namespace mail
