#include "platform/os/Text8Bit.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace os {
namespace {

constexpr UChar32 kReplacement = 0xFFFD;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter per call: converters keep state and are not safe to share between threads.
Converter OpenCp1251() {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open("windows-1251", &status));
  if (U_FAILURE(status) || !c) throw std::runtime_error("the Windows-1251 converter is not available");
  return c;
}

void AppendUtf8(std::string& out, UChar32 c) {
  char buf[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  out.append(buf, static_cast<size_t>(n));
}

void AppendUtf16Le(std::string& out, UChar32 c) {
  UChar buf[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(buf, n, c);
  for (int32_t i = 0; i < n; ++i) {
    out.push_back(static_cast<char>(buf[i] & 0xFF));
    out.push_back(static_cast<char>(buf[i] >> 8));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string DecodeAnsi(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  Converter conv = OpenCp1251();
  // A single-byte code page: one UTF-16 unit per byte at most.
  std::u16string units(bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("cannot convert Windows-1251 text");
  std::string utf16le;
  utf16le.reserve(static_cast<size_t>(n) * 2);
  for (int32_t i = 0; i < n; ++i) {
    utf16le.push_back(static_cast<char>(units[static_cast<size_t>(i)] & 0xFF));
    utf16le.push_back(static_cast<char>(units[static_cast<size_t>(i)] >> 8));
  }
  return Utf16LeToUtf8(utf16le);
}

std::string EncodeCp1251(std::string_view utf8) {
  Converter conv = OpenCp1251();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(conv.get(), "?", 1, &status);
  const std::string utf16 = Utf8ToUtf16Le(utf8);
  std::u16string units(utf16.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(utf16[2 * i]) | (static_cast<uint8_t>(utf16[2 * i + 1]) << 8));
  std::string out(units.size() * 2 + 8, '\0');
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                                    static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("cannot convert text to Windows-1251");
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  const size_t count = bytes.size() / 2;
  std::u16string units(count, u'\0');
  for (size_t i = 0; i < count; ++i)
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  std::string out;
  out.reserve(count);
  const auto length = static_cast<int32_t>(count);
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    AppendUtf8(out, U_IS_SURROGATE(c) ? kReplacement : c);
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  std::string out;
  out.reserve(utf8.size() * 2);
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    AppendUtf16Le(out, c < 0 ? kReplacement : c);
  }
  return out;
}

size_t Utf16Length(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  size_t units = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    units += (c > 0xFFFF) ? 2 : 1;
  }
  return units;
}

}  // namespace os
