/*
 * Opens and writes files only after checking the opened descriptor itself: it must be a regular
 * file of this effective user with a single name, and anything else is refused with OwnFileError.
 * OwnFile runs the open, check and truncate steps and owns the descriptor. WriteOwnFile builds on
 * OwnFile for whole-content writes. OwnFileStream opens through OwnFile, takes the descriptor with
 * Release and feeds it through a 64 KiB put buffer. RefuseForeignFile checks a path with lstat
 * without opening it.
 */
#include "platform/text/OwnFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace text {
namespace fs = std::filesystem;
namespace {

// Loops because write may take fewer bytes than asked. A call interrupted by a signal is retried;
// any other failure returns false and leaves errno for the caller's message.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Why the file at `st` is not the server's own; empty when it is.
std::string Foreign(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "it is a link";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  // A second name may be a hard link to a file elsewhere, which O_NOFOLLOW cannot catch.
  if (st.st_nlink > 1) return "it has another name (a hard link)";
  return {};
}

[[noreturn]] void Refuse(const fs::path& file, const std::string& why) {
  throw OwnFileError("cannot write " + file.string() + ": " + why);
}

}  // namespace

void RefuseForeignFile(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    Refuse(file, std::strerror(errno));
  }
  if (const std::string why = Foreign(st); !why.empty()) Refuse(file, why);
}

OwnFile::OwnFile(const fs::path& file, int flags, unsigned newFileMode) : file_(file) {
  // O_NONBLOCK: a fifo planted there does not hold the open; it is refused below like any other non-file.
  fd_ = ::open(file.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, newFileMode);
  if (fd_ < 0) Refuse(file, errno == ELOOP ? "it is a link" : std::strerror(errno));
  struct stat st {};
  // The check runs on the opened descriptor, not the path, so a path swapped after the open cannot
  // slip a different file past it.
  std::string why = ::fstat(fd_, &st) != 0 ? std::string(std::strerror(errno)) : Foreign(st);
  // Blocking mode comes back for the writes that follow; a failed fcntl refuses the file like a
  // failed check.
  if (why.empty() && ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) why = std::strerror(errno);
  if (why.empty() && (flags & O_TRUNC) && ::ftruncate(fd_, 0) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    ::close(fd_);
    fd_ = -1;
    Refuse(file, why);
  }
}

OwnFile::~OwnFile() {
  if (fd_ >= 0) ::close(fd_);
}

OwnFile::OwnFile(OwnFile&& other) noexcept : file_(std::move(other.file_)), fd_(other.fd_) { other.fd_ = -1; }

void OwnFile::Write(std::string_view bytes) {
  if (!WriteAll(fd_, bytes.data(), bytes.size())) Refuse(file_, std::strerror(errno));
}

int OwnFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void OwnFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  // fd_ is cleared before closing, so a close that throws is never tried again by the destructor.
  if (fd >= 0 && ::close(fd) != 0) Refuse(file_, std::strerror(errno));
}

void WriteOwnFile(const fs::path& file, std::string_view bytes, unsigned newFileMode) {
  OwnFile f(file, O_WRONLY | O_CREAT | O_TRUNC, newFileMode);
  f.Write(bytes);
  f.Close();
}

int OwnFileStream::Buffer::sync() {
  const std::size_t used = static_cast<std::size_t>(pptr() - pbase());
  if (used > 0 && (fd < 0 || !WriteAll(fd, pbase(), used))) return -1;
  setp(bytes, bytes + sizeof bytes);
  return 0;
}

OwnFileStream::Buffer::int_type OwnFileStream::Buffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize OwnFileStream::Buffer::xsputn(const char* s, std::streamsize n) {
  // A piece that fits in the free space is buffered. A larger one flushes the buffer and then goes
  // straight to the descriptor, which keeps the bytes in order; with 100 bytes free, a write of
  // 100 bypasses the buffer.
  if (n < static_cast<std::streamsize>(epptr() - pptr())) return std::streambuf::xsputn(s, n);
  if (sync() != 0 || !WriteAll(fd, s, static_cast<std::size_t>(n))) return 0;
  return n;
}

OwnFileStream::OwnFileStream(const fs::path& file, unsigned newFileMode) : std::ostream(nullptr) {
  rdbuf(&buffer_);
  try {
    OwnFile f(file, O_WRONLY | O_CREAT | O_TRUNC, newFileMode);
    // Release hands the descriptor to the buffer, so the OwnFile leaving scope does not close it.
    buffer_.fd = f.Release();
  } catch (const OwnFileError& e) {
    refusal_ = e.what();
    setstate(std::ios::badbit);
  }
}

OwnFileStream::~OwnFileStream() {
  if (buffer_.fd >= 0) {
    buffer_.pubsync();
    ::close(buffer_.fd);
  }
}

void OwnFileStream::close() {
  if (buffer_.fd < 0) return;
  if (buffer_.pubsync() != 0) setstate(std::ios::badbit);
  if (::close(buffer_.fd) != 0) setstate(std::ios::badbit);
  buffer_.fd = -1;
}

}  // namespace text
