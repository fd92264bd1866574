#pragma once
// 8-bit text of RTF documents: the code page of a font's \fcharset and decoding through ICU.
#include <map>
#include <string>
#include <string_view>

#include "platform/text/Converter.h"

namespace richtext {

// The Windows code page of an RTF \fcharset value; 0 for "default" (1) and values without one, so the
// document's \ansicpg holds.
int CodePageOfCharset(int charset);

// Decodes 8-bit text by Windows (or Mac) code page number, keeping one ICU converter per code page for its own
// lifetime. A code page that ICU does not know is read as Windows-1252; bytes the code page does not map
// become U+FFFD.
class CodePageDecoder {
 public:
  CodePageDecoder();
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  void AppendUtf8(int codePage, std::string_view bytes, std::string& out);

 private:
  text::Converter& ConverterFor(int codePage);
  std::map<int, text::Converter> converters_;
};

}  // namespace richtext
