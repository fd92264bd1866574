#pragma once
// Files the server writes in its own folders (temp/, log/, queue/, cache/): opened without following a link and
// written only when they are a regular file of this process's user with no other name, so a link planted there
// never lets the server truncate or overwrite the file it points at.
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

namespace text {

// The file is not one the server may write, or writing it failed; the text names the file and the cause.
class OwnFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OwnFileError when something other than a regular file of this user with one name stands at `file`
// (a link is looked at, not followed); nothing there passes.
void RefuseForeignFile(const std::filesystem::path& file);

// A descriptor on a file of the server's own, closed with the object.
class OwnFile {
 public:
  // Opens `file` with `flags` (O_WRONLY or O_RDWR, with O_CREAT, O_APPEND, O_TRUNC as asked) and never follows a
  // link. O_TRUNC takes effect only once the file has passed the check. Throws OwnFileError naming the file.
  OwnFile(const std::filesystem::path& file, int flags, unsigned newFileMode = 0644);
  ~OwnFile();
  OwnFile(OwnFile&& other) noexcept;
  OwnFile& operator=(OwnFile&&) = delete;
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;

  int Fd() const { return fd_; }
  void Write(std::string_view bytes);  // all of it, or OwnFileError
  void Close();                        // OwnFileError when the close reports a failed write
  int Release();                       // the descriptor, now the caller's to close

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

// `bytes` as the whole content of `file` (made when missing). Throws OwnFileError naming the file.
void WriteOwnFile(const std::filesystem::path& file, std::string_view bytes, unsigned newFileMode = 0644);

// An output stream on a new or truncated own file, for writers that stream (an upload, a bitmap row by row): it
// fails as std::ofstream does, with the refusal's text in Refusal().
class OwnFileStream : public std::ostream {
 public:
  explicit OwnFileStream(const std::filesystem::path& file, unsigned newFileMode = 0644);
  ~OwnFileStream() override;
  void close();
  const std::string& Refusal() const { return refusal_; }

 private:
  class Buffer : public std::streambuf {
   public:
    int fd = -1;
    char bytes[65536];
    Buffer() { setp(bytes, bytes + sizeof bytes); }
    int sync() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
  };
  Buffer buffer_;
  std::string refusal_;
};

}  // namespace text
