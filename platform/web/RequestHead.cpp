/*
 * Checks a raw HTTP/1.x request head before the library parses it. ReadRequestHead splits the
 * bytes into lines, checks the request line and each field, then decides how the body is framed.
 * It puts a refusal status in head.status at the first fault, or returns nullopt when more bytes
 * are needed. ChunkedBody::Take is a state machine over a chunked body that can be fed in pieces;
 * it keeps its position between calls, records a refusal in status_ and returns how far it read.
 */
#include "platform/web/RequestHead.h"

#include <string>

namespace web::detail {
namespace {

bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // ASCII letters differ from their lower case only in bit 0x20, so OR-ing that bit folds upper to
  // lower case.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Bytes are compared with bit 0x20 set, which makes letters match in either case; it is used
  // only against fixed names.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A line without its end: CR only right before LF, no NUL or other control byte but HTAB.
bool CleanLine(std::string_view line) {
  // A CR left inside the line, meaning one not just before LF, is a control byte and fails here.
  for (unsigned char c : line)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

// "HTTP/1.1" and the like: 0 when well-formed with major version 1, otherwise the refusal.
int ReadVersion(std::string_view v, int& minor) {
  // Example: "HTTP/1.1" gives minor 1 and "HTTP/2.0" gives 505; any minor digit other than 0, such
  // as "HTTP/1.9", counts as 1.
  if (v.size() != 8 || v.substr(0, 5) != "HTTP/" || v[6] != '.' || v[5] < '0' || v[5] > '9' || v[7] < '0' ||
      v[7] > '9')
    return 400;
  if (v[5] != '1') return 505;
  minor = v[7] == '0' ? 0 : 1;
  return 0;
}

int ReadRequestLine(std::string_view line, RequestHead& head) {
  if (!CleanLine(line)) return 400;
  // The method ends at the first space and the version starts after the last, so in "GET /a b
  // HTTP/1.1" the target is "/a b" and fails the byte check below.
  const auto first = line.find(' '), last = line.rfind(' ');
  if (first == std::string_view::npos || first == last) return 400;
  const std::string_view method = line.substr(0, first), target = line.substr(first + 1, last - first - 1);
  if (!IsToken(method)) return 400;
  // The order of checks sets the status: a non-token method gives 400, an overlong token 501, an
  // overlong target 414.
  if (method.size() > kMostMethodBytes) return 501;
  if (target.empty()) return 400;
  for (unsigned char c : target)
    if (c <= ' ' || c == 0x7f) return 400;
  // Checked after the byte scan, so a long target with a bad byte gets 400 rather than 414.
  if (target.size() > kMostTargetBytes) return 414;
  return ReadVersion(line.substr(last + 1), head.minor);
}

// A transfer-coding list: only "chunked", once. 0, or the refusal.
int ReadCodings(std::string_view list) {
  // Example: "chunked" gives 0, "gzip, chunked" gives 501, "chunked, chunked" gives 400, and an
  // empty item such as "chunked," gives 400.
  int chunked = 0;
  while (true) {
    const auto comma = list.find(',');
    const std::string_view coding = Trim(list.substr(0, comma));
    if (!IsToken(coding)) return 400;
    if (!EqualsNoCase(coding, "chunked")) return 501;
    if (++chunked > 1) return 400;
    if (comma == std::string_view::npos) return 0;
    list.remove_prefix(comma + 1);
  }
}

// What the fields have said so far.
struct Fields {
  // count counts every field toward kMostFields; hosts and lengths count repeats so that
  // duplicates can be refused.
  int count = 0, hosts = 0, lengths = 0, codings = 0;
  std::string codingList;
  std::uint64_t length = 0;
  bool lengthTooLarge = false, expectContinue = false;
};

int ReadField(std::string_view line, Fields& f) {
  if (line.size() > kMostFieldLineBytes) return 431;
  if (!CleanLine(line)) return 400;
  if (line.front() == ' ' || line.front() == '\t') return 400;  // a folded line
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return 400;
  const std::string_view name = line.substr(0, colon), value = Trim(line.substr(colon + 1));
  if (!IsToken(name)) return 400;  // also a space before the colon
  if (name.size() > kMostFieldNameBytes) return 431;
  if (++f.count > kMostFields) return 431;
  if (EqualsNoCase(name, "Host")) {
    ++f.hosts;
  } else if (EqualsNoCase(name, "Content-Length")) {
    if (++f.lengths > 1 || value.empty()) return 400;
    for (unsigned char c : value) {
      if (c < '0' || c > '9') return 400;
      // Once the value passes kMostBodyBytes, later digits are checked but not added, so the
      // number cannot overflow.
      if (f.length > kMostBodyBytes) continue;  // no overflow: it is refused anyway
      f.length = f.length * 10 + (c - '0');
    }
    // Only recorded here; Conclude answers 413 only when no transfer coding is present.
    f.lengthTooLarge = f.length > kMostBodyBytes;
  } else if (EqualsNoCase(name, "Transfer-Encoding")) {
    // Several Transfer-Encoding fields are joined with commas, so "chunked" in two fields counts
    // as repeated.
    if (f.codings++) f.codingList += ',';
    f.codingList += value;
  } else if (EqualsNoCase(name, "Expect")) {
    // A later Expect field overrides an earlier one.
    f.expectContinue = EqualsNoCase(value, "100-continue");
  }
  return 0;
}

int Conclude(const Fields& f, RequestHead& head) {
  // HTTP/1.1 needs exactly one Host; HTTP/1.0 allows none or one.
  if (head.minor == 1 ? f.hosts != 1 : f.hosts > 1) return 400;
  if (f.codings) {
    // A coding in HTTP/1.0, or a length beside a coding, is framed one way here and another way elsewhere.
    if (head.minor == 0) return 400;
    if (const int refused = ReadCodings(f.codingList)) return refused;
    if (f.lengths) return 400;
    head.framing = Framing::Chunked;
  } else if (f.lengths) {
    if (f.lengthTooLarge) return 413;
    head.framing = Framing::Length;
    head.length = f.length;
  }
  // Only an HTTP/1.1 request may ask for 100-continue.
  head.expectContinue = f.expectContinue && head.minor == 1;
  return 0;
}

}  // namespace

std::optional<RequestHead> ReadRequestHead(std::string_view bytes, std::size_t mostBytes) {
  RequestHead head;
  Fields fields;
  std::size_t at = 0;
  bool requestLine = true;
  // The partly filled head is returned with its status set; a caller must check status before
  // trusting the other fields.
  auto refuse = [&](int status) {
    head.status = status;
    return head;
  };
  while (true) {
    const auto lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) {
      const std::size_t open = bytes.size() - at;
      // With no line end yet, the open line is judged by the limit of its kind: a request line
      // over method plus target plus 16 bytes gives 414, a field line over the field limit plus 2
      // (room for CRLF) gives 431; otherwise nullopt asks for more bytes.
      if (requestLine && open > kMostMethodBytes + kMostTargetBytes + 16) return refuse(414);
      if (!requestLine && open > kMostFieldLineBytes + 2) return refuse(431);
      if (bytes.size() > mostBytes) return refuse(431);
      return std::nullopt;
    }
    std::string_view line = bytes.substr(at, lf - at);
    // Lines end in CRLF or in a bare LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = lf + 1;
    if (requestLine) {
      if (line.empty()) {  // empty lines before a request are skipped
        // skipped marks where the request line starts. Example: "\r\nGET / HTTP/1.1\r\nHost:
        // a\r\n\r\n" gives skipped 2, and size counts from the G through the last LF.
        head.skipped = at;
        continue;
      }
      if (const int refused = ReadRequestLine(line, head)) return refuse(refused);
      requestLine = false;
    } else if (line.empty()) {
      head.size = at - head.skipped;
      if (const int refused = Conclude(fields, head)) return refuse(refused);
      return head;
    } else if (const int refused = ReadField(line, fields)) {
      return refuse(refused);
    }
    // Complete lines count toward mostBytes too, including the one just read.
    if (at > mostBytes) return refuse(431);
  }
}

// Returns the bytes consumed, or the offset of the offending byte after a fault. Once status_ is
// set, later calls return 0. Example: "5\r\nhello\r\n0\r\n\r\n" passes Size, SizeLf, Data, DataCr,
// DataLf, then the zero chunk's LastCr and LastLf to Ended.
std::size_t ChunkedBody::Take(std::string_view bytes) {
  auto fault = [&](std::size_t at, int status) {
    status_ = status;
    return at;
  };
  std::size_t i = 0;
  while (i < bytes.size() && !status_) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::Size: {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                 : -1;
        if (digit >= 0) {
          // The library reads at most eight digits of a chunk size.
          if (++digits_ > 8) return fault(i, 400);
          // At most eight hex digits means chunk_ stays below 2^32.
          chunk_ = chunk_ * 16 + static_cast<std::uint64_t>(digit);
        } else if (digits_ == 0) {
          return fault(i, 400);
        } else if (c == '\r') {
          state_ = State::SizeLf;
        } else if (c == ';' || c == ' ' || c == '\t') {
          state_ = State::Extension;
        } else {
          return fault(i, 400);
        }
        ++i;
        break;
      }
      case State::Extension:
        if (c == '\r') state_ = State::SizeLf;
        else if ((c < 0x20 && c != '\t') || c == 0x7f) return fault(i, 400);
        ++i;
        break;
      case State::SizeLf:
        if (c != '\n') return fault(i, 400);
        // Sizes are summed as each size line ends, so 413 comes as soon as the declared sizes pass
        // kMostBodyBytes, before their data arrives.
        total_ += chunk_;
        if (total_ > kMostBodyBytes) return fault(i, 413);
        // A zero-size chunk ends the body; only a bare CRLF may follow it.
        state_ = chunk_ ? State::Data : State::LastCr;
        digits_ = 0;
        ++i;
        break;
      case State::Data: {
        // Data is skipped in the largest piece available; chunk_ carries what is left of it into
        // the next call.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, bytes.size() - i));
        chunk_ -= n;
        i += n;
        if (!chunk_) state_ = State::DataCr;
        break;
      }
      case State::DataCr:
      case State::LastCr:
        // No trailer fields: the library would take them for the next request.
        if (c != '\r') return fault(i, 400);
        state_ = state_ == State::DataCr ? State::DataLf : State::LastLf;
        ++i;
        break;
      case State::DataLf:
      case State::LastLf:
        if (c != '\n') return fault(i, 400);
        state_ = state_ == State::DataLf ? State::Size : State::Ended;
        ++i;
        break;
      case State::Ended:
        return bytes.size();
    }
  }
  return i;
}

}  // namespace web::detail
