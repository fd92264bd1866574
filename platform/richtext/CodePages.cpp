/*
 * Maps RTF charset numbers to Windows and Mac code pages, and decodes bytes of those pages to
 * UTF-8 through cached ICU converters. ConverterFor tries the names that ConverterNames gives and
 * keeps the first that opens, or Windows-1252, so each code page is looked up only once per
 * decoder.
 */
#include "platform/richtext/CodePages.h"

#include <optional>
#include <vector>

#include "platform/text/Utf8.h"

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
    // Charset 1 (default), -1 (none given) and unknown values come here, which makes callers fall
    // back to the document's \ansicpg. Example: 204 gives 1251.
    default: return 0;
  }
}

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
  // Other pages are tried under the Windows, cp and IBM spellings in that order: 1251 tries
  // "windows-1251", then "cp1251", then "ibm-1251".
  const std::string n = std::to_string(codePage);
  return {"windows-" + n, "cp" + n, "ibm-" + n};
}

}  // namespace

text::Converter& CodePageDecoder::ConverterFor(int codePage) {
  auto it = converters_.find(codePage);
  if (it != converters_.end()) return it->second;
  // Candidates are tried in order, and the first that opens is cached under the code page.
  for (const auto& name : ConverterNames(codePage)) {
    text::Converter c(name);
    if (c) return converters_.emplace(codePage, std::move(c)).first->second;
  }
  // The fallback is cached too, so a page that ICU lacks is not looked up again; std::map nodes do
  // not move, so the returned reference stays valid as entries are added.
  return converters_.emplace(codePage, text::Converter("windows-1252")).first->second;
}

void CodePageDecoder::AppendUtf8(int codePage, std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  text::Converter& c = ConverterFor(codePage);
  // When even Windows-1252 failed to open, each byte becomes the code point of the same value.
  if (!c) {
    for (unsigned char b : bytes) text::AppendUtf8(out, b);
    return;
  }
  if (const std::optional<std::string> utf8 = c.Decode(bytes)) {
    out += *utf8;
  } else {
    // A failed decode gives one U+FFFD per input byte, so the text keeps its length in characters.
    for (size_t i = 0; i < bytes.size(); ++i) text::AppendUtf8(out, 0xFFFD);
  }
}

}  // namespace richtext
