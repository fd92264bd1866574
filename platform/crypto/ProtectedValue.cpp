/*
 * Seals and opens settings secrets with AES-256-GCM through OpenSSL's EVP interface, under a
 * 32-byte key kept in a file. ProtectValue reads the key file, or makes it through CreateKeyFile
 * when it is absent. It draws a fresh 12-byte nonce and returns the marker followed by Base64 of
 * nonce, cipher bytes and 16-byte tag. UnprotectValue passes unmarked text through, splits the
 * decoded bytes back into those three parts and checks the tag. Both feed the marker in as
 * authenticated data; Key wipes key bytes and CipherCtx frees the context when they leave scope.
 */
#include "platform/crypto/ProtectedValue.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <optional>

#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Random.h"

namespace crypto {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// Key bytes that are wiped when they go out of scope.
struct Key {
  std::string bytes;
  Key() = default;
  explicit Key(std::string b) : bytes(std::move(b)) {}
  Key(Key&& other) noexcept : bytes(std::move(other.bytes)) {}
  Key& operator=(Key&&) = delete;
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }
};

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

std::string Reason() { return std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // release hands the descriptor over and leaves -1, so the destructor does not close it a second
  // time.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// nullopt when the file does not exist.
std::optional<Key> ReadKeyFile(const std::filesystem::path& keyFile) {
  Fd fd(::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // Only a missing file means there is no key yet; any other open failure throws.
    if (errno == ENOENT) return std::nullopt;
    throw CryptoError("cannot open key file " + Quoted(keyFile) + ": " + Reason());
  }
  Key key;
  // One byte more than a key is read, so a file longer than 32 bytes shows as got = 33 and is
  // refused, as is a shorter one.
  key.bytes.resize(kKeySize + 1);
  std::size_t got = 0;
  while (got < key.bytes.size()) {
    const ssize_t n = ::read(fd.get(), key.bytes.data() + got, key.bytes.size() - got);
    // Interrupted reads are retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CryptoError("cannot read key file " + Quoted(keyFile) + ": " + Reason());
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != kKeySize) throw CryptoError("key file " + Quoted(keyFile) + " does not hold a 32-byte key");
  key.bytes.resize(kKeySize);
  return key;
}

void WriteAll(int fd, const std::string& bytes, const std::filesystem::path& file) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CryptoError("cannot write key file " + Quoted(file) + ": " + Reason());
    done += static_cast<std::size_t>(n);
  }
}

// The new key is written whole into a private temporary file and then linked to its name, which fails when the
// name exists: whoever links first wins, and everyone else reads the winner's key. Nobody ever sees a
// half-written key file.
Key CreateKeyFile(const std::filesystem::path& keyFile) {
  Key fresh(RandomBytes(kKeySize));
  std::filesystem::path temp = keyFile;
  temp += ".new-" + RandomHex(8);
  {
    // O_EXCL with a random suffix gives this call its own temporary file; no other writer can open
    // the same one.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) throw CryptoError("cannot create key file " + Quoted(keyFile) + ": " + Reason());
    try {
      // fchmod sets 0600 outright, whatever the process umask did to the mode passed to open.
      if (::fchmod(fd.get(), 0600) != 0) throw CryptoError("cannot set mode of key file " + Quoted(keyFile));
      WriteAll(fd.get(), fresh.bytes, keyFile);
      // The key is flushed before it gets its final name, so the name is given only to a key that
      // has reached the disk.
      if (::fsync(fd.get()) != 0) throw CryptoError("cannot write key file " + Quoted(keyFile) + ": " + Reason());
      if (::close(fd.release()) != 0) throw CryptoError("cannot write key file " + Quoted(keyFile) + ": " + Reason());
    } catch (...) {
      ::unlink(temp.c_str());
      throw;
    }
  }
  const int linked = ::link(temp.c_str(), keyFile.c_str());
  // errno is saved before unlink, which may change it.
  const int linkErrno = errno;
  ::unlink(temp.c_str());
  if (linked == 0) {
    Fd dir(::open(keyFile.parent_path().empty() ? "." : keyFile.parent_path().c_str(), O_RDONLY | O_DIRECTORY));
    // Syncing the folder makes the new name itself durable; a folder that cannot be opened is
    // passed over.
    if (dir.get() >= 0) ::fsync(dir.get());
    return fresh;
  }
  if (linkErrno != EEXIST) {
    throw CryptoError("cannot create key file " + Quoted(keyFile) + ": " + std::strerror(linkErrno));
  }
  // EEXIST means another process or thread linked first; its key is read and used, and the fresh
  // one is dropped and wiped.
  if (auto winner = ReadKeyFile(keyFile)) return std::move(*winner);
  throw CryptoError("key file " + Quoted(keyFile) + " vanished while it was created");
}

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  CipherCtx() {
    if (!ctx) throw CryptoError("cannot create a cipher context");
  }
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
  CipherCtx(const CipherCtx&) = delete;
  CipherCtx& operator=(const CipherCtx&) = delete;
};

// The marker is authenticated too, so a value cannot be moved to another format version unnoticed.
const unsigned char* MarkerBytes() { return reinterpret_cast<const unsigned char*>(ProtectedValueMarker.data()); }

}  // namespace

bool IsProtectedValue(std::string_view stored) { return stored.starts_with(ProtectedValueMarker); }

std::string ProtectValue(std::string_view plain, const std::filesystem::path& keyFile) {
  std::optional<Key> existing = ReadKeyFile(keyFile);
  const Key key = existing ? std::move(*existing) : CreateKeyFile(keyFile);
  const std::string nonce = RandomBytes(kNonceSize);

  CipherCtx c;
  // Layout is nonce, then cipher bytes, then tag. GCM gives as many cipher bytes as plain ones, so
  // a 5-byte value needs 12 + 5 + 16 = 33 bytes.
  std::string sealed(kNonceSize + plain.size() + kTagSize, '\0');
  std::memcpy(sealed.data(), nonce.data(), kNonceSize);
  auto* out = reinterpret_cast<unsigned char*>(sealed.data()) + kNonceSize;
  int len = 0;
  int tail = 0;
  // Each step must return 1, and the first failure stops the chain. The marker goes in with a null
  // output buffer, which makes it authenticated but not encrypted. The tag is written straight
  // after the cipher bytes.
  const bool ok =
      EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(),
                         reinterpret_cast<const unsigned char*>(nonce.data())) == 1 &&
      EVP_EncryptUpdate(c.ctx, nullptr, &len, MarkerBytes(), static_cast<int>(ProtectedValueMarker.size())) == 1 &&
      EVP_EncryptUpdate(c.ctx, out, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(c.ctx, out + len, &tail) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), out + plain.size()) == 1;
  if (!ok) throw CryptoError("cannot protect a value with key file " + Quoted(keyFile));
  // For the 33 bytes above, this is "ENC1:" followed by 44 Base64 characters.
  return std::string(ProtectedValueMarker) + Base64Encode(sealed);
}

std::string UnprotectValue(std::string_view stored, const std::filesystem::path& keyFile) {
  if (!IsProtectedValue(stored)) return std::string(stored);
  const std::optional<std::string> sealed = Base64Decode(stored.substr(ProtectedValueMarker.size()));
  // Fewer than 28 decoded bytes (nonce plus tag) cannot hold a sealed value; an empty secret gives
  // exactly 28.
  if (!sealed || sealed->size() < kNonceSize + kTagSize) throw CryptoError("protected value is malformed");
  std::optional<Key> key = ReadKeyFile(keyFile);
  if (!key) throw CryptoError("key file " + Quoted(keyFile) + " is missing, so a protected value cannot be read");

  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->data());
  const auto* cipher = nonce + kNonceSize;
  const std::size_t cipherSize = sealed->size() - kNonceSize - kTagSize;
  std::string plain(cipherSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  unsigned char tag[kTagSize];
  // The tag is the last 16 bytes; it must be set before the final step, which checks it.
  std::memcpy(tag, cipher + cipherSize, kTagSize);

  CipherCtx c;
  int len = 0;
  int tail = 0;
  const bool ok =
      EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key->data(), nonce) == 1 &&
      EVP_DecryptUpdate(c.ctx, nullptr, &len, MarkerBytes(), static_cast<int>(ProtectedValueMarker.size())) == 1 &&
      EVP_DecryptUpdate(c.ctx, out, &len, cipher, static_cast<int>(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
      EVP_DecryptFinal_ex(c.ctx, out + len, &tail) == 1;
  if (!ok) {
    // Plaintext written before the tag check failed is wiped, so unauthenticated bytes are not
    // left in the buffer.
    OPENSSL_cleanse(plain.data(), plain.size());
    throw CryptoError("protected value does not decrypt with key file " + Quoted(keyFile));
  }
  return plain;
}

}  // namespace crypto
