#include "platform/text/Converter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <string>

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

}  // namespace

void ConverterClose::operator()(UConverter* c) const { ucnv_close(c); }

Converter OpenConverter(std::string_view charset) {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(std::string(charset).c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(c.get(), WriteReplacementCharacter, nullptr, nullptr, nullptr, &status);
  return U_FAILURE(status) ? nullptr : std::move(c);
}

}  // namespace text
