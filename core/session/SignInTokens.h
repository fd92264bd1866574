#pragma once
// The remembered sign-ins: a browser that ticked "remember" holds a random token in an HTTP-only cookie; the
// server keeps, per token, only the SHA-256 digest of its text, the user's Id, the expiry, and a digest binding
// the token to the user's stored password value at the time it was issued (so a password changed anywhere,
// also outside the portal, ends the user's remembered sign-ins). The store is one file in the start folder
// (UTF-8 lines "digest userId expiry binding", hex digests, expiry a day number), replaced atomically with mode
// 0600 at every change, expired entries purged then. Every read and change holds one process-wide lock.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime/Clock.h"

inline constexpr std::string_view SignInTokensFileName = "SignInTokens.dat";

class TSignInTokens {
 public:
  TSignInTokens(std::filesystem::path file, const datetime::Clock& clock) : file_(std::move(file)), clock_(clock) {}

  // A new token (64 hex characters from the secure random source) for the user, valid before `expires`.
  // Throws ini::IniError naming the file when the store cannot be written.
  std::string Issue(int userId, std::optional<std::string_view> storedPassword, datetime::TDateTime expires);
  // Whether `token` is in the store, not expired, issued to `userId`, and issued while the user's stored
  // password value was `storedPassword` (nullopt and "" alike: no password). Never throws for a bad token; a
  // store that cannot be read holds no valid token.
  bool IsValid(std::string_view token, int userId, std::optional<std::string_view> storedPassword) const;
  // Removes the token (when present); throws ini::IniError when the store cannot be written.
  void Remove(std::string_view token);
  // Removes every token of the user (a password change).
  void RemoveAllForUser(int userId);

  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  const datetime::Clock& clock_;
};

// The start folder's token store file.
std::filesystem::path SignInTokensPath(const std::filesystem::path& startFolder);
