#include "platform/mail/Charset.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <string>

#include "platform/text/Converter.h"
#include "platform/text/Utf8.h"

namespace mail {
namespace {

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out(utf8.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
  return out;
}

// A converter that fails on a character the set can't hold (ICU would put a substitute in its place).
text::Converter OpenStrict(std::string_view charset) {
  text::Converter conv = text::OpenConverter(charset);
  if (!conv) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return U_FAILURE(status) ? nullptr : std::move(conv);
}

std::optional<std::string> Convert(UConverter* conv, std::u16string_view text) {
  ucnv_reset(conv);
  std::string out(static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(conv))) + 1,
                  '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                    &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

bool IsUtf8Name(std::string_view charset) {
  std::string name;
  for (char c : charset)
    if (c != '-' && c != '_') name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "utf8";
}

std::optional<std::vector<std::string>> EncodeCharacters(std::string_view utf8, std::string_view charset) {
  const std::u16string text = ToUtf16(utf8);
  std::vector<std::string> chars;
  if (IsUtf8Name(charset)) {
    for (size_t i = 0; i < text.size();) {
      UChar32 c;
      U16_NEXT(text.data(), i, text.size(), c);
      std::string bytes;
      text::AppendUtf8(bytes, static_cast<char32_t>(c));
      chars.push_back(std::move(bytes));
    }
    return chars;
  }
  text::Converter conv = OpenStrict(charset);
  if (!conv) return std::nullopt;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    auto bytes = Convert(conv.get(), std::u16string_view(text).substr(start, i - start));
    if (!bytes) return std::nullopt;
    chars.push_back(std::move(*bytes));
  }
  return chars;
}

std::optional<std::string> EncodeText(std::string_view utf8, std::string_view charset) {
  if (IsUtf8Name(charset)) {
    auto chars = EncodeCharacters(utf8, charset);
    std::string out;
    for (const auto& c : *chars) out += c;
    return out;
  }
  text::Converter conv = OpenStrict(charset);
  if (!conv) return std::nullopt;
  return Convert(conv.get(), ToUtf16(utf8));
}

}  // namespace mail
