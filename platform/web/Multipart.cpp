/*
 * Parses a multipart/form-data body as a stream. MultipartBoundary takes the boundary from the
 * Content-Type. ReadMultipart then walks the parts through one buffer that is refilled in reads of
 * at most 64 KiB, so neither the body nor the file is held whole. The first file part streams to
 * the caller's output and plain fields collect in the result map. Passing maxBodyBytes raises a
 * private marker that ReadMultipart turns into TooLarge and BodyLeft, while format and field
 * faults leave as MultipartError.
 */
#include "platform/web/Multipart.h"

#include <Poco/Net/MessageHeader.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/String.h>

#include <functional>

namespace web {

std::string MultipartBoundary(const std::string& contentType) {
  std::string value;
  Poco::Net::NameValueCollection params;
  Poco::Net::MessageHeader::splitParameters(contentType, value, params);
  if (Poco::icompare(Poco::trim(value), "multipart/form-data") != 0) throw MultipartError("not multipart/form-data");
  const std::string b = params.get("boundary", "");
  // The boundary text goes into every delimiter search, so an empty or very long one is refused
  // here rather than later.
  if (b.empty() || b.size() > 200) throw MultipartError("no usable multipart boundary");
  return b;
}

namespace {

// Thrown only by fill and caught only by ReadMultipart, so it never leaves this file.
struct BodyTooLong {};

void ReadParts(std::istream& body, const std::string& boundary, std::ostream& file, std::uintmax_t maxFileBytes,
               std::size_t maxFieldBytes, std::uintmax_t maxBodyBytes, MultipartResult& r) {
  // Every delimiter is CRLF, two dashes and the boundary; with boundary "xyz" the searched text is
  // "\r\n--xyz".
  const std::string delim = "\r\n--" + boundary;
  // The first delimiter has no CRLF before it; reading as if it had one treats all delimiters alike.
  std::string buf = "\r\n";
  bool eof = false;
  std::uintmax_t read = 0;
  std::size_t fields = 0;
  auto fill = [&] {
    if (eof) return false;
    char tmp[65536];
    // Counted on the bytes that arrive: a chunked body has no length to check beforehand.
    const std::uintmax_t room = maxBodyBytes - read;
    if (room == 0) throw BodyTooLong{};
    body.read(tmp, static_cast<std::streamsize>(std::min<std::uintmax_t>(sizeof tmp, room)));
    const auto n = body.gcount();
    if (n <= 0) {
      eof = true;
      return false;
    }
    read += static_cast<std::uintmax_t>(n);
    buf.append(tmp, static_cast<size_t>(n));
    return true;
  };
  auto need = [&](size_t n) {
    // Reads until n bytes are buffered; false when the stream ends first.
    while (buf.size() < n)
      if (!fill()) return false;
    return true;
  };
  using Sink = std::function<void(const char*, size_t)>;
  // Hands everything before the next delimiter to `out` and drops the delimiter.
  auto readUntilDelimiter = [&](const Sink& out) {
    while (true) {
      const auto pos = buf.find(delim);
      if (pos != std::string::npos) {
        out(buf.data(), pos);
        buf.erase(0, pos + delim.size());
        return true;
      }
      // The last delimiter-length-minus-one bytes are held back, because a delimiter may straddle
      // two reads. With a 10-byte delimiter, 9 bytes stay buffered and the rest goes to `out`.
      const size_t keep = delim.size() - 1;
      if (buf.size() > keep) {
        out(buf.data(), buf.size() - keep);
        buf.erase(0, buf.size() - keep);
      }
      if (!fill()) return false;
    }
  };

  // The preamble before the first delimiter is dropped.
  if (!readUntilDelimiter([](const char*, size_t) {})) throw MultipartError("multipart body without its boundary");
  while (true) {
    if (!need(2)) throw MultipartError("multipart body ends inside a delimiter");
    if (buf.compare(0, 2, "--") == 0) return;  // the closing delimiter; the epilogue is ignored
    // Spaces and tabs may follow a boundary before its CRLF; each removal re-checks that two bytes
    // remain for the comparisons.
    while (!buf.empty() && (buf[0] == ' ' || buf[0] == '\t')) {
      buf.erase(0, 1);
      if (!need(2)) throw MultipartError("multipart body ends inside a delimiter");
    }
    if (buf.compare(0, 2, "\r\n") != 0) throw MultipartError("malformed multipart delimiter");
    buf.erase(0, 2);
    size_t end;
    // The part's headers end at the first empty line, which must come within about 16 KiB of
    // buffered data.
    while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
      if (buf.size() > 16384) throw MultipartError("multipart part headers too long");
      if (!fill()) throw MultipartError("multipart body ends inside part headers");
    }
    // The last header line keeps its CRLF, so every line ends in CRLF for the split below.
    const std::string headers = buf.substr(0, end + 2);
    buf.erase(0, end + 4);

    std::string disposition, type;
    // Lines without a colon are ignored, and a repeated header keeps its last value.
    for (size_t p = 0; p < headers.size();) {
      const size_t nl = headers.find("\r\n", p);
      const std::string line = headers.substr(p, nl - p);
      p = nl + 2;
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = Poco::trim(line.substr(0, colon));
      const std::string value = Poco::trim(line.substr(colon + 1));
      if (Poco::icompare(name, "Content-Disposition") == 0) disposition = value;
      else if (Poco::icompare(name, "Content-Type") == 0) type = value;
    }
    std::string kind;
    Poco::Net::NameValueCollection params;
    Poco::Net::MessageHeader::splitParameters(disposition, kind, params);
    const std::string fieldName = params.get("name", "");
    const bool isFile = params.has("filename");

    bool ok;
    // FileSize counts every byte of the part, and writing stops at the limit. Example:
    // maxFileBytes 10 and chunks of 6 and 6 bytes: the first is written whole, the second writes 4
    // bytes and sets TooLarge, and FileSize ends at 12.
    if (isFile && !r.HasFile) {
      r.HasFile = true;
      r.FieldName = fieldName;
      r.FileName = params.get("filename");
      r.ContentType = type;
      ok = readUntilDelimiter([&](const char* d, size_t n) {
        const std::uintmax_t room = r.FileSize >= maxFileBytes ? 0 : maxFileBytes - r.FileSize;
        if (n > room) r.TooLarge = true;
        if (room > 0) file.write(d, static_cast<std::streamsize>(std::min<std::uintmax_t>(n, room)));
        r.FileSize += n;
      });
    } else if (isFile) {
      ok = readUntilDelimiter([](const char*, size_t) {});  // one file per upload
    } else {
      // Every plain part counts toward the limit, even one with a repeated name; a repeated name
      // overwrites the earlier value in Fields.
      if (++fields > kMaxMultipartFields) throw MultipartError("more than " + std::to_string(kMaxMultipartFields) + " multipart fields");
      std::string value;
      ok = readUntilDelimiter([&](const char* d, size_t n) {
        if (value.size() + n > maxFieldBytes) throw MultipartError("multipart field \"" + fieldName + "\" too long");
        value.append(d, n);
      });
      r.Fields[fieldName] = value;
    }
    // False means the stream ended before the part's closing delimiter.
    if (!ok) throw MultipartError("multipart body ends inside a part");
  }
}

}  // namespace

MultipartResult ReadMultipart(std::istream& body, const std::string& boundary, std::ostream& file,
                              std::uintmax_t maxFileBytes, std::size_t maxFieldBytes, std::uintmax_t maxBodyBytes) {
  MultipartResult r;
  try {
    ReadParts(body, boundary, file, maxFileBytes, maxFieldBytes, maxBodyBytes, r);
  } catch (const BodyTooLong&) {
    // Fields and file bytes read before the limit stay in r for the caller.
    r.TooLarge = true;
    r.BodyLeft = true;
  }
  return r;
}

}  // namespace web
