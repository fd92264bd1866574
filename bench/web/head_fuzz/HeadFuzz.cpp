// libFuzzer target of the strict head reader (platform/web/RequestHead.cpp). Besides crashes, hangs and growth
// under the sanitizers, it checks that whatever the reader lets through is read the same way by POCO: the head
// parses, ends where the reader says, and declares the same body framing; and that a chunked body is judged
// the same whether it arrives at once or a byte at a time.
#include <Poco/Net/HTTPRequest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/web/RequestHead.h"

using namespace web::detail;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckChunked(std::string_view body) {
  ChunkedBody whole, bytewise;
  const std::size_t taken = whole.Take(body);
  std::size_t taken1 = 0;
  for (std::size_t i = 0; i < body.size() && !bytewise.Status(); ++i) taken1 += bytewise.Take(body.substr(i, 1));
  Check(whole.Status() == bytewise.Status());
  Check(whole.Ended() == bytewise.Ended());
  if (!whole.Ended()) Check(taken == taken1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto head = ReadRequestHead(bytes, 64 * 1024);
  if (!head || head->status) return 0;
  Check(head->skipped + head->size <= bytes.size());
  std::istringstream in(bytes.substr(head->skipped, head->size));
  Poco::Net::HTTPRequest req;
  try {
    req.read(in);
  } catch (const Poco::Exception&) {
    std::abort();  // the reader let through a head that POCO refuses
  }
  Check(in.peek() == std::char_traits<char>::eof());  // POCO's head ends where the reader's does
  Check(req.getVersion() == (head->minor == 0 ? "HTTP/1.0" : bytes.substr(bytes.find("HTTP/1.", head->skipped), 8)));
  Check(req.getChunkedTransferEncoding() == (head->framing == Framing::Chunked));
  Check(req.hasContentLength() == (head->framing == Framing::Length));
  if (head->framing == Framing::Length) Check(static_cast<std::uint64_t>(req.getContentLength64()) == head->length);
  if (head->framing == Framing::Chunked) CheckChunked(std::string_view(bytes).substr(head->skipped + head->size));
  return 0;
}
