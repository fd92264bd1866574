/*
 * Keeps remembered sign-in tokens in one file that holds digests, never a token's text. Issue,
 * Remove and RemoveAllForUser each load the whole file, change the list of entries and write it
 * back. IsValid only loads the file and compares. Every load and write happens under one mutex for
 * the whole process, so the read-change-write steps of two threads cannot interleave. Expired
 * entries are dropped only when the file is written.
 */
#include "core/session/SignInTokens.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/Random.h"
#include "platform/ini/AtomicFile.h"
#include "platform/text/OwnFile.h"

namespace fs = std::filesystem;

namespace {

// The function-local static is built on first use, whatever the order of static initialisation,
// and every TSignInTokens in the process shares it, whatever file each one names.
std::mutex& StoreLock() {
  static std::mutex lock;
  return lock;
}

struct Entry {
  std::string Digest;   // hex SHA-256 of the token text
  int UserId = -1;
  double Expires = 0;   // day number
  std::string Binding;  // hex SHA-256 of the token text and the stored password value
};

std::string TokenDigest(std::string_view token) { return crypto::HexOf(crypto::Sha256(token)); }

// An absent password and "" both hash "token\n", so they bind alike. A later change of the stored
// password value changes this digest, and IsValid then refuses the old token.
std::string Binding(std::string_view token, std::optional<std::string_view> storedPassword) {
  std::string text(token);
  text += '\n';
  text += storedPassword.value_or("");
  return crypto::HexOf(crypto::Sha256(text));
}

// IsValid and Remove reject any other text before hashing or taking the lock.
bool IsTokenText(std::string_view token) {
  if (token.size() != 64) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Lines that do not parse are dropped (a damaged store signs nobody in, and heals at the next write).
std::vector<Entry> Load(const fs::path& file) {
  std::vector<Entry> out;
  // When ReadWholeFile gives nothing, the store counts as empty, so the first Issue starts a fresh
  // file.
  const auto bytes = ini::ReadWholeFile(file);
  if (!bytes) return out;
  std::istringstream in(*bytes);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Entry e;
    std::string expires;
    // A line needs four fields separated by whitespace. The expiry is read as text and parsed by
    // from_chars, so a line with a bad number is dropped.
    if (!(fields >> e.Digest >> e.UserId >> expires >> e.Binding)) continue;
    const auto r = std::from_chars(expires.data(), expires.data() + expires.size(), e.Expires);
    if (r.ec != std::errc() || e.Digest.size() != 64 || e.Binding.size() != 64) continue;
    out.push_back(std::move(e));
  }
  return out;
}

void Store(const fs::path& file, const std::vector<Entry>& entries, double now) {
  std::string text;
  for (const Entry& e : entries) {
    // An entry whose expiry is at or before now is purged here and is not written.
    if (e.Expires <= now) continue;
    char expires[32];
    // to_chars with no format writes the shortest text that from_chars in Load reads back to the
    // same double.
    const auto r = std::to_chars(expires, expires + sizeof expires, e.Expires);
    text += e.Digest + " " + std::to_string(e.UserId) + " " + std::string(expires, r.ptr) + " " + e.Binding + "\n";
  }
  // The file is made 0600 first: the replacement keeps the mode of the file it replaces. Neither step follows a
  // link planted in the store's place.
  {
    const text::OwnFile own(file, O_WRONLY | O_CREAT, 0600);
    ::fchmod(own.Fd(), 0600);
  }
  ini::ReplaceFileAtomically(file, text, 0600, ini::FileKind::ServerOwn);
}

}  // namespace

fs::path SignInTokensPath(const fs::path& startFolder) { return startFolder / SignInTokensFileName; }

std::string TSignInTokens::Issue(int userId, std::optional<std::string_view> storedPassword,
                                 datetime::TDateTime expires) {
  // The token is made before the lock is taken. The store keeps only its digest and binding, so
  // the returned text cannot be recovered later.
  const std::string token = crypto::RandomHex(32);
  std::lock_guard lock(StoreLock());
  std::vector<Entry> entries = Load(file_);
  entries.push_back({TokenDigest(token), userId, expires, Binding(token, storedPassword)});
  Store(file_, entries, clock_.Now());
  return token;
}

// The clock is read and both digests are computed before the lock is taken. A store that throws
// while loading counts as holding no valid token.
bool TSignInTokens::IsValid(std::string_view token, int userId, std::optional<std::string_view> storedPassword) const {
  if (!IsTokenText(token)) return false;
  const std::string digest = TokenDigest(token);
  const std::string binding = Binding(token, storedPassword);
  const double now = clock_.Now();
  std::lock_guard lock(StoreLock());
  std::vector<Entry> entries;
  try {
    entries = Load(file_);
  } catch (const ini::IniError&) {
    return false;
  }
  for (const Entry& e : entries)
    if (crypto::ConstantTimeEquals(e.Digest, digest))
      return e.UserId == userId && e.Expires > now && crypto::ConstantTimeEquals(e.Binding, binding);
  return false;
}

void TSignInTokens::Remove(std::string_view token) {
  if (!IsTokenText(token)) return;
  const std::string digest = TokenDigest(token);
  std::lock_guard lock(StoreLock());
  std::vector<Entry> entries = Load(file_);
  const auto before = entries.size();
  std::erase_if(entries, [&](const Entry& e) { return e.Digest == digest; });
  // The file is rewritten only when something was removed, so removing an unknown token leaves
  // expired entries in place until another change.
  if (entries.size() != before) Store(file_, entries, clock_.Now());
}

void TSignInTokens::RemoveAllForUser(int userId) {
  std::lock_guard lock(StoreLock());
  std::vector<Entry> entries = Load(file_);
  const auto before = entries.size();
  // Every entry of the user is removed, expired or not.
  std::erase_if(entries, [&](const Entry& e) { return e.UserId == userId; });
  if (entries.size() != before) Store(file_, entries, clock_.Now());
}
