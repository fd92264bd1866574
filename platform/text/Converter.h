#pragma once
// Text in a named charset, read into UTF-8 and written from it through ICU. A sequence of bytes the charset
// cannot read becomes U+FFFD; what becomes of a character it cannot hold is the caller's choice. A converter keeps
// state and is not safe to share between threads.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct UConverter;

namespace text {

struct EncodeOptions {
  // Written in place of a character the charset cannot hold: UTF-8 text the charset can hold, in at most 32
  // bytes. None: Encode fails.
  std::optional<std::string_view> substitute;
};

class Converter {
 public:
  // The converter of the named charset; false when ICU cannot open it, as for a name it does not know.
  explicit Converter(std::string_view charset);

  explicit operator bool() const { return handle_ != nullptr; }

  // The bytes as UTF-8. Nothing when the converter is not open or ICU fails.
  std::optional<std::string> Decode(std::string_view bytes);

  // UTF-8 text in the charset; an ill-formed sequence is read as U+FFFD. Nothing when a character cannot be held
  // and `options` name no substitute, when the converter is not open, or when ICU fails.
  std::optional<std::string> Encode(std::string_view utf8, EncodeOptions options = {});

  // ICU's name for why opening or the last Decode or Encode failed ("U_INVALID_CHAR_FOUND": a character the
  // charset cannot hold); empty after a success.
  std::string_view Error() const { return error_; }

 private:
  struct Close {
    void operator()(UConverter* c) const;
  };
  std::unique_ptr<UConverter, Close> handle_;
  std::string_view error_;
};

}  // namespace text
