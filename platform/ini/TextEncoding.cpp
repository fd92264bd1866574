#include "platform/ini/TextEncoding.h"

#include <optional>
#include <stdexcept>

#include "platform/text/Converter.h"

namespace ini {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// One conversion between UTF-8 and a named charset (`to` or `from` is "UTF-8"); what the source cannot read
// becomes U+FFFD.
std::string Convert(const char* to, const char* from, std::string_view bytes) {
  if (bytes.empty()) return {};
  const bool decoding = std::string_view(to) == "UTF-8";
  text::Converter converter(decoding ? from : to);
  std::optional<std::string> out = decoding ? converter.Decode(bytes) : converter.Encode(bytes);
  if (!out)
    throw std::runtime_error(std::string("text conversion from ") + from + " to " + to + " failed: " +
                             std::string(converter.Error()));
  return *std::move(out);
}

std::string Cp1251ToUtf8(std::string_view bytes) { return Convert("UTF-8", "windows-1251", bytes); }

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    // A marked file with broken bytes is still read as UTF-8, each broken sequence as U+FFFD.
    return {IsValidUtf8(bytes) ? std::string(bytes) : text::ReplaceInvalidUtf8(bytes), TextEncoding::Utf8Bom};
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
  text::Converter cp1251("windows-1251");
  if (!cp1251) throw std::runtime_error("the windows-1251 converter is not available");
  std::optional<std::string> bytes = cp1251.Encode(utf8, {.substitute = "?"});
  if (!bytes) throw std::runtime_error("text conversion to windows-1251 failed");
  return *std::move(bytes);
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
