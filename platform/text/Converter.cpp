#include "platform/text/Converter.h"

#include <unicode/ucnv.h>

#include <string>

namespace text {

void ConverterClose::operator()(UConverter* c) const { ucnv_close(c); }

Converter OpenConverter(std::string_view charset) {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(std::string(charset).c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return c;
}

}  // namespace text
