#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A password or pass phrase handed to the codec is not valid UTF-8. The message never holds the text.
class PasswordCodecError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The stored form of user passwords (TLiteUsersList.UserPassword), shared with the organisation's desktop
// program: Base64 of the Blowfish CFB-8 cipher of the password's UTF-16LE bytes, keyed by SHA-1 of the pass
// phrase's UTF-16LE bytes. Deterministic: one password always gives the same stored text, so stored values can
// be compared. Texts at this interface are UTF-8.
class PasswordCodec {
 public:
  // The pass phrase in force when Server.ini [Settings] PasswordPassPhrase is absent or empty.
  static constexpr std::string_view DefaultPassPhrase = "qubj7";

  // An empty pass phrase means the default one. Throws PasswordCodecError on text that is not UTF-8.
  explicit PasswordCodec(std::string_view passPhrase = DefaultPassPhrase);
  ~PasswordCodec();
  PasswordCodec(const PasswordCodec&) = default;
  PasswordCodec(PasswordCodec&&) noexcept = default;
  PasswordCodec& operator=(const PasswordCodec&) = delete;
  PasswordCodec& operator=(PasswordCodec&&) = delete;

  // The stored text of `password`; the empty password gives the empty text (no password).
  // Throws PasswordCodecError on text that is not UTF-8.
  std::string Encode(std::string_view password) const;
  std::string Encode(std::u16string_view password) const;

  // The password of a stored text. Never fails: a value that is not well-formed Base64 gives some text that
  // matches nothing a user types. Unpaired surrogates come out as U+FFFD in the UTF-8 form.
  std::string Decode(std::string_view stored) const;
  std::u16string DecodeUtf16(std::string_view stored) const;

  // The sign-in check. No stored password (Null read as empty, or "") admits only the empty typed text; a stored
  // password admits a non-empty typed text equal to it code unit by code unit (case counts). Runs in time that
  // does not depend on where the texts differ. Typed text that is not UTF-8 matches nothing.
  bool CheckPassword(std::string_view stored, std::string_view typed) const;

 private:
  std::string Key() const;

  std::vector<unsigned char> passPhraseUtf16le_;
};
