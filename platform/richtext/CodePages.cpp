#include "platform/richtext/CodePages.h"

#include <unicode/ucnv.h>

#include <vector>

namespace richtext {

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // Symbol: its letters are kept as stored
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
  }
}

void CodePageDecoder::Close::operator()(UConverter* c) const { ucnv_close(c); }

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

namespace {

std::vector<std::string> ConverterNames(int codePage) {
  switch (codePage) {
    case 932: return {"windows-31j"};
    case 936: return {"windows-936", "GBK"};
    case 949: return {"windows-949"};
    case 950: return {"windows-950"};
    case 1361: return {"ibm-1361"};
    case 10000: return {"macintosh"};
    case 10007: return {"x-mac-cyrillic"};
    case 10029: return {"x-mac-centraleurroman"};
    case 10006: return {"x-mac-greek"};
    case 10081: return {"x-mac-turkish"};
  }
  const std::string n = std::to_string(codePage);
  return {"windows-" + n, "cp" + n, "ibm-" + n};
}

UConverter* Open(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* c = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  return c;
}

}  // namespace

UConverter* CodePageDecoder::Converter(int codePage) {
  auto it = converters_.find(codePage);
  if (it != converters_.end()) return it->second.get();
  UConverter* c = nullptr;
  for (const auto& name : ConverterNames(codePage))
    if ((c = Open(name))) break;
  if (!c) c = Open("windows-1252");
  return converters_.emplace(codePage, std::unique_ptr<UConverter, Close>(c)).first->second.get();
}

void CodePageDecoder::AppendUtf8(int codePage, std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  UConverter* c = Converter(codePage);
  if (!c) {
    for (unsigned char b : bytes) AppendCodePoint(b, out);
    return;
  }
  ucnv_reset(c);
  std::u16string units(bytes.size() * 2 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(c, units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) {
    for (size_t i = 0; i < bytes.size(); ++i) AppendCodePoint(0xFFFD, out);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    char32_t u = units[static_cast<size_t>(i)];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[static_cast<size_t>(++i)] - 0xDC00);
    }
    AppendCodePoint(u, out);
  }
}

void AppendCodePoint(char32_t cp, std::string& out) {
  if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace richtext
