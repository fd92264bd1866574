#pragma once
// multipart/form-data, read as a stream. POCO 1.11's reader adds a stray CR to a file part that ends in "\n--",
// so the portal reads the parts itself.

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>

namespace web {

class MultipartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MultipartResult {
  std::map<std::string, std::string> Fields;   // plain fields
  bool HasFile = false;                         // the first part with a filename
  std::string FieldName, FileName, ContentType;
  std::uintmax_t FileSize = 0;                  // bytes of the file part (also beyond the limit)
  bool TooLarge = false;                        // more than maxFileBytes: nothing past the limit was written
  bool BodyLeft = false;                        // stopped at maxBodyBytes: the rest of the body is unread
};

// The most plain fields one body may carry.
inline constexpr std::size_t kMaxMultipartFields = 64;

// The boundary parameter of a multipart Content-Type; throws MultipartError when there is none.
std::string MultipartBoundary(const std::string& contentType);

// Reads the body; the first file part goes to `file` (at most maxFileBytes), later file parts are skipped.
// Reading stops after maxBodyBytes (TooLarge and BodyLeft set), whatever the body's length header said.
// Throws MultipartError for a malformed body, a plain field over maxFieldBytes or more than kMaxMultipartFields.
MultipartResult ReadMultipart(std::istream& body, const std::string& boundary, std::ostream& file,
                              std::uintmax_t maxFileBytes, std::size_t maxFieldBytes = 65536,
                              std::uintmax_t maxBodyBytes = UINTMAX_MAX);

}  // namespace web
