#include "platform/ini/TextEncoding.h"

#include <unicode/ucnv.h>

#include <stdexcept>
#include <vector>

#include "platform/text/Converter.h"

namespace ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// One ICU conversion between two named charsets; malformed input becomes the target's substitute.
std::string Convert(const char* to, const char* from, std::string_view bytes) {
  if (bytes.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::vector<char> out(bytes.size() * 4 + 16);
  int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                           static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.resize(static_cast<size_t>(n) + 1);
    n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                     static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status))
    throw std::runtime_error(std::string("text conversion from ") + from + " to " + to + " failed: " +
                             u_errorName(status));
  return std::string(out.data(), static_cast<size_t>(n));
}

std::string Cp1251ToUtf8(std::string_view bytes) { return Convert("UTF-8", "windows-1251", bytes); }

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    // A marked file with broken bytes is still read as UTF-8; ICU replaces what it cannot read.
    return {IsValidUtf8(bytes) ? std::string(bytes) : Convert("UTF-8", "UTF-8", bytes), TextEncoding::Utf8Bom};
  }
  if (bytes.starts_with(kUtf16LeBom)) return {Convert("UTF-8", "UTF-16LE", bytes.substr(2)), TextEncoding::Utf16LE};
  if (bytes.starts_with(kUtf16BeBom)) return {Convert("UTF-8", "UTF-16BE", bytes.substr(2)), TextEncoding::Utf16BE};
  if (IsValidUtf8(bytes)) return {std::string(bytes), TextEncoding::Utf8};
  return {Cp1251ToUtf8(bytes), TextEncoding::Cp1251};
}

std::string DecodeUtf8OrCp1251(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

std::string EncodeCp1251(std::string_view utf8) {
  // ICU's substitute for windows-1251 is 0x1A; the files want a visible "?".
  // A converter per call: converters keep state and are not safe to share between threads.
  const text::Converter from = text::OpenConverter("UTF-8");
  const text::Converter to = text::OpenConverter("windows-1251");
  if (!from || !to) throw std::runtime_error("the windows-1251 converter is not available");
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(to.get(), "?", 1, &status);
  // UTF-16 never takes more units than UTF-8 takes bytes.
  std::vector<UChar> u16(utf8.size() + 1);
  const int32_t n16 = ucnv_toUChars(from.get(), u16.data(), static_cast<int32_t>(u16.size()), utf8.data(),
                                    static_cast<int32_t>(utf8.size()), &status);
  std::string out(static_cast<size_t>(n16) * 2 + 8, '\0');
  const int32_t n = ucnv_fromUChars(to.get(), out.data(), static_cast<int32_t>(out.size()), u16.data(), n16, &status);
  if (U_FAILURE(status)) throw std::runtime_error("text conversion to windows-1251 failed");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return std::string(utf8);
    case TextEncoding::Utf8Bom:
      return std::string(kUtf8Bom) + std::string(utf8);
    case TextEncoding::Utf16LE:
      return std::string(kUtf16LeBom) + Convert("UTF-16LE", "UTF-8", utf8);
    case TextEncoding::Utf16BE:
      return std::string(kUtf16BeBom) + Convert("UTF-16BE", "UTF-8", utf8);
    case TextEncoding::Cp1251:
      return EncodeCp1251(utf8);
  }
  return std::string(utf8);
}

}  // namespace ini
