/*
 * Parses Accept-Encoding values to decide whether a client takes gzip, picks answers whose type
 * and size make compression pay, and packs or unpacks bytes in the gzip format through zlib.
 * AcceptsGzip splits the header into comma-separated entries and semicolon-separated parameters
 * with the file-local Trim, SameLetters and QValue helpers. Gzip deflates in one call into a
 * buffer sized by deflateBound, while GunzipTo inflates in fixed pieces straight into a stream.
 * The functions keep no shared state.
 */
#include "platform/web/Gzip.h"

#include <Poco/String.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <stdexcept>

namespace web {
namespace {

// Strips only spaces and tabs, the whitespace HTTP allows around tokens; any other character
// stays.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Case-insensitive equality, so "GZIP" or "Q" match their lower-case forms.
bool SameLetters(std::string_view a, std::string_view b) { return Poco::icompare(a, b) == 0; }

// A q-value: "0" to "1" with at most three decimals; none when malformed.
std::optional<double> QValue(std::string_view v) {
  // At most five characters ("0.123", "1.000"); the first must be 0 or 1 and the second, when
  // present, a dot.
  if (v.empty() || v.size() > 5 || (v[0] != '0' && v[0] != '1')) return std::nullopt;
  if (v.size() > 1 && v[1] != '.') return std::nullopt;
  // Builds the value digit by digit: "0.25" gives 0 + 2*0.1 + 5*0.01 = 0.25, and "0." alone gives
  // 0.
  double q = v[0] - '0', scale = 0.1;
  for (std::size_t i = 2; i < v.size(); ++i, scale /= 10) {
    if (!std::isdigit(static_cast<unsigned char>(v[i]))) return std::nullopt;
    q += (v[i] - '0') * scale;
  }
  // The digit checks alone let "1.5" through; this rejects any value above 1.
  return q > 1 ? std::nullopt : std::optional(q);
}

}  // namespace

// Keeps the highest q seen for gzip or x-gzip and, separately, for "*"; an entry naming gzip
// decides even when "*" has a higher q.
bool AcceptsGzip(std::string_view header) {
  std::optional<double> gzip, any;
  while (!header.empty()) {
    const std::size_t comma = header.find(',');
    std::string_view entry = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    const std::size_t semi = entry.find(';');
    const std::string_view coding = Trim(entry.substr(0, semi));
    // An entry without a q parameter counts as q=1; a malformed q leaves q empty and the entry is
    // skipped below.
    std::optional<double> q = 1.0;
    for (std::string_view params = semi == std::string_view::npos ? "" : entry.substr(semi + 1); !params.empty();) {
      const std::size_t next = params.find(';');
      const std::string_view p = Trim(params.substr(0, next));
      params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
      const std::size_t eq = p.find('=');
      // Parameters other than q are ignored, and a later q replaces an earlier one in the same
      // entry.
      if (eq != std::string_view::npos && SameLetters(Trim(p.substr(0, eq)), "q")) q = QValue(Trim(p.substr(eq + 1)));
    }
    if (!q) continue;
    if (SameLetters(coding, "gzip") || SameLetters(coding, "x-gzip")) gzip = std::max(gzip.value_or(0), *q);
    else if (coding == "*") any = std::max(any.value_or(0), *q);
  }
  // "gzip;q=0, *" gives gzip 0, so false; "*;q=0.5" alone gives true; an empty header names
  // nothing and gives false.
  return gzip ? *gzip > 0 : any.value_or(0) > 0;
}

bool WorthCompressing(std::string_view type, std::size_t size) {
  // Answers under 1024 bytes are never compressed; parameters after ';', such as a charset, are
  // dropped before the type is compared.
  if (size < 1024) return false;
  const std::string_view mime = Trim(type.substr(0, type.find(';')));
  for (std::string_view t : {"application/json", "application/javascript", "image/svg+xml", "image/bmp"})
    if (SameLetters(mime, t)) return true;
  // Any text/ type with a subtype counts; the size check rules out the bare prefix "text/".
  return mime.size() > 5 && SameLetters(mime.substr(0, 5), "text/");
}

std::string Gzip(std::string_view data, int level) {
  // zlib's avail_in is a uInt, so larger input could not be passed in one call.
  if (data.size() > std::numeric_limits<uInt>::max()) throw std::length_error("gzip: the answer is too large");
  z_stream z{};
  // 15 window bits, +16: the gzip wrapper.
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("gzip: cannot start the compressor");
  // deflateBound is the worst-case size, so a single deflate with Z_FINISH must end the stream
  // without a second round.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  // total_out is read before deflateEnd releases the stream state.
  const std::size_t written = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("gzip: the compressor did not finish");
  out.resize(written);
  out.shrink_to_fit();  // the bound is about the answer's size; what is kept may be held while a client reads
  return out;
}

// Each pass refills the 16 KiB piece and writes the produced part; the loop ends when the stream
// ends, zlib reports anything but Z_OK, or out fails.
void GunzipTo(std::string_view packed, std::ostream& out) {
  if (packed.size() > std::numeric_limits<uInt>::max()) throw std::length_error("gunzip: the answer is too large");
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw std::runtime_error("gunzip: cannot start the decompressor");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  char piece[16384];
  int rc = Z_OK;
  while (rc == Z_OK && out) {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_OK || rc == Z_STREAM_END) out.write(piece, static_cast<std::streamsize>(sizeof piece - z.avail_out));
  }
  inflateEnd(&z);
  // Truncated or corrupt input ends with a code other than Z_STREAM_END and throws; a stop caused
  // by a failing out does not.
  if (rc != Z_STREAM_END && out) throw std::runtime_error("gunzip: the bytes are not gzip");
}

}  // namespace web
