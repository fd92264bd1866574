#pragma once
// Inside the HTTP service only: a request head read strictly, before the HTTP library parses it. A head that
// another server or a proxy in front could frame differently (two lengths, a length beside a coding, a bare CR,
// a space before a colon) is refused with its status, as RFC 9112 asks and as nginx and HAProxy do; so is one
// past the library's own limits, which would otherwise end the connection without an answer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace web::detail {

constexpr std::size_t kMostMethodBytes = 32;      // the library's limit
constexpr std::size_t kMostTargetBytes = 8192;    // 414 beyond
constexpr std::size_t kMostFieldNameBytes = 256;  // the library's limit
constexpr std::size_t kMostFieldLineBytes = 8192; // the library's limit for a value; 431 beyond
constexpr int kMostFields = 100;                  // the library's limit; 431 beyond
// The largest body any route takes (an upload of at most 50 MiB in its multipart framing) fits well; a declared
// length beyond it is refused with 413 before anything of it is read.
constexpr std::uint64_t kMostBodyBytes = 64ull * 1024 * 1024;

enum class Framing { None, Length, Chunked };

struct RequestHead {
  int status = 0;              // 0: served; otherwise the refusal (400, 413, 414, 431, 501, 505)
  std::size_t skipped = 0;     // empty lines before the request line, dropped
  std::size_t size = 0;        // the head after them, with its closing empty line
  int minor = 1;               // HTTP/1.0 or HTTP/1.1 (a higher minor version is answered as 1.1)
  Framing framing = Framing::None;
  std::uint64_t length = 0;    // Framing::Length
  bool expectContinue = false; // HTTP/1.1 with "Expect: 100-continue"
};

// The head at the start of `bytes`; nullopt while it is incomplete and nothing read so far refuses it. Past
// `mostBytes` without an end it is refused (431, or 414 for a request line that long).
std::optional<RequestHead> ReadRequestHead(std::string_view bytes, std::size_t mostBytes);

// Follows a chunked body byte by byte as it arrives, so that its end is where every server finds it.
class ChunkedBody {
 public:
  // How many of `bytes` belong to a well-formed body so far (all of them once the body has ended: the rest is
  // the next request's). After a fault, Status() is 400 (or 413 for a body past kMostBodyBytes).
  std::size_t Take(std::string_view bytes);
  int Status() const { return status_; }
  bool Ended() const { return state_ == State::Ended; }

 private:
  enum class State { Size, Extension, SizeLf, Data, DataCr, DataLf, LastCr, LastLf, Ended };
  State state_ = State::Size;
  int digits_ = 0;
  std::uint64_t chunk_ = 0, total_ = 0;
  int status_ = 0;
};

}  // namespace web::detail
