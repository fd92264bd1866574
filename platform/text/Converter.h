#pragma once
// An owned ICU converter. A converter keeps state and is not safe to share between threads.
#include <memory>
#include <string_view>

struct UConverter;

namespace text {

struct ConverterClose {
  void operator()(UConverter* c) const;
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// The converter of the named charset, reading a sequence the charset does not map as U+FFFD; null when ICU does
// not know the name.
Converter OpenConverter(std::string_view charset);

}  // namespace text
