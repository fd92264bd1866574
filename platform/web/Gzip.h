#pragma once
// gzip for answers: whether the client takes it, whether an answer is worth it, and the packing itself.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace web {

// True when an Accept-Encoding value accepts gzip: "gzip" (or "x-gzip") with a q-value above 0, or, when neither
// is named, "*" with one. "gzip;q=0" refuses it; an entry with an unreadable q-value counts as not named.
bool AcceptsGzip(std::string_view acceptEncoding);

// Text answers (HTML, JSON, scripts, style sheets, SVG, uncompressed BMP pictures) of 1 KiB or more.
bool WorthCompressing(std::string_view contentType, std::size_t size);

// The bytes in the gzip file format; level 1 (fast) to 9 (small).
std::string Gzip(std::string_view data, int level);

// Writes what `packed` (gzip) holds to `out` a piece at a time, so that only the packed bytes are kept whole;
// stops when `out` fails. Throws std::runtime_error when `packed` is not gzip.
void GunzipTo(std::string_view packed, std::ostream& out);

// Answers are packed at every request, so the fast level: on a 20 MB tree answer it gives 789 KB in about 50 ms
// where level 6 gives 650 KB in about 105 ms.
inline constexpr int kAnswerGzipLevel = 1;

}  // namespace web
