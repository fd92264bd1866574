/*
 * Wraps one ICU converter for a named charset and turns bytes into UTF-8 and UTF-8 into bytes
 * through UTF-16. The constructor installs a to-Unicode callback that writes U+FFFD, so Decode
 * never depends on the charset's own substitute. Encode sets the from-Unicode callback again on
 * each call, since the options may differ between calls. Both methods size their output with the
 * Fill helper, and both leave ICU's error name in error_.
 */
#include "platform/text/Converter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include "platform/text/Utf8.h"

namespace text {
namespace {

// ICU's own substitute is U+001A for charsets whose substitute byte is 0x1A (Shift-JIS among them): text readers
// want U+FFFD for every sequence the charset cannot read.
void WriteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                               UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone write nothing
  static constexpr UChar kReplacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
}

// Runs an ICU call that fills `out` and tells the length it needs, once more with room for that length when
// the first guess was short.
template <typename Text, typename Call>
UErrorCode Fill(Text& out, Call call) {
  UErrorCode status = U_ZERO_ERROR;
  // The first call uses the buffer's current size; on overflow ICU still returns the full length
  // it needs in n.
  int32_t n = call(out.data(), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.resize(static_cast<size_t>(n));
    n = call(out.data(), n, &status);
  }
  // A failed call leaves `out` empty rather than holding partial output.
  out.resize(U_SUCCESS(status) ? static_cast<size_t>(n) : 0);
  return status;
}

}  // namespace

void Converter::Close::operator()(UConverter* c) const { ucnv_close(c); }

Converter::Converter(std::string_view charset) {
  UErrorCode status = U_ZERO_ERROR;
  handle_.reset(ucnv_open(std::string(charset).c_str(), &status));
  if (U_SUCCESS(status))
    ucnv_setToUCallBack(handle_.get(), WriteReplacementCharacter, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) {
    handle_.reset();
    error_ = u_errorName(status);
  }
}

std::optional<std::string> Converter::Decode(std::string_view bytes) {
  if (!handle_) return std::nullopt;
  // The error is cleared before the empty-input shortcut, so Error() is empty after any successful
  // call.
  error_ = {};
  if (bytes.empty()) return std::string();
  // This is a first guess that can be short: 3 bytes give room for 10 units, and Fill retries with
  // the exact length when that is too little.
  std::u16string units(bytes.size() * 2 + 4, u'\0');
  const UErrorCode status = Fill(units, [&](char16_t* to, int32_t room, UErrorCode* s) {
    return ucnv_toUChars(handle_.get(), reinterpret_cast<UChar*>(to), room, bytes.data(),
                         static_cast<int32_t>(bytes.size()), s);
  });
  if (U_FAILURE(status)) {
    error_ = u_errorName(status);
    return std::nullopt;
  }
  return Utf16ToUtf8(units);
}

std::optional<std::string> Converter::Encode(std::string_view utf8, EncodeOptions options) {
  if (!handle_) return std::nullopt;
  error_ = {};
  if (utf8.empty()) return std::string();
  // An empty `repaired` means the input was already well-formed, and the original view is
  // converted without a copy.
  const std::string repaired = IsValidUtf8(utf8) ? std::string() : ReplaceInvalidUtf8(utf8);
  std::u16string units;
  Utf8ToUtf16(repaired.empty() ? utf8 : repaired, units);
  UErrorCode status = U_ZERO_ERROR;
  if (options.substitute) {
    std::u16string substitute;
    Utf8ToUtf16(*options.substitute, substitute);
    // ICU calls do nothing once `status` holds a failure, so an error here also skips the
    // substitute string and the conversion.
    ucnv_setFromUCallBack(handle_.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    ucnv_setSubstString(handle_.get(), reinterpret_cast<const UChar*>(substitute.data()),
                        static_cast<int32_t>(substitute.size()), &status);
  } else {
    // With STOP, an unmappable character fails the call with U_INVALID_CHAR_FOUND.
    ucnv_setFromUCallBack(handle_.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  std::string out;
  if (U_SUCCESS(status)) {
    // This is the worst case for the input length; a substitute longer than one character can
    // still overflow it, and Fill then retries.
    out.resize(static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(units.size(), ucnv_getMaxCharSize(handle_.get()))));
    status = Fill(out, [&](char* to, int32_t room, UErrorCode* s) {
      return ucnv_fromUChars(handle_.get(), to, room, reinterpret_cast<const UChar*>(units.data()),
                             static_cast<int32_t>(units.size()), s);
    });
  }
  if (U_FAILURE(status)) {
    error_ = u_errorName(status);
    return std::nullopt;
  }
  return out;
}

}  // namespace text
