// The multipart reader: file bytes come through exactly (POCO 1.11's reader adds a CR to a part that ends in
// "\n--"), fields are read, limits hold, broken bodies are refused.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/web/Multipart.h"

using namespace web;

namespace {

// Builds a form body: a text field "caption", then a file part "r.bin" holding content, then
// optional extra parts and the closing delimiter. The CRLF after content belongs to the delimiter,
// not to the file.
std::string Body(const std::string& boundary, const std::string& content, const std::string& extra = {}) {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"caption\"\r\n\r\nholiday \xD0\x96\r\n" +
         "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"r.bin\"\r\n" +
         "Content-Type: application/octet-stream\r\n\r\n" + content + "\r\n" + extra + "--" + boundary + "--\r\n";
}

}  // namespace

TEST(Multipart, FileBytesComeThroughExactly) {
  const std::string browserBoundary = "----WebKitFormBoundary7MA4YWxkTrZu0gW";
  std::string random(3 * 1024 * 1024 + 7, '\0');
  // A fixed byte pattern over three MiB plus seven bytes, the same on every run.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  // Contents that end in or hold pieces of a delimiter: "\n--", runs of dashes, a lone CR, CRLF,
  // an embedded NUL, and the browser boundary missing its last character.
  const std::string cases[] = {
      "", "hello\n", "abc\r\n--", "x\n--", "x\n---", "x\n------W", "x\n-", "abc--", "x\r", "x\r\n", "\r\n--x",
      std::string("nul\0inside\r\n--", 15), "\r\n------WebKitFormBoundary7MA4YWxkTrZu0g", random};
  for (const auto& boundary : {std::string("X-BOUNDARY"), browserBoundary}) {
    for (const auto& content : cases) {
      SCOPED_TRACE(boundary + " / " + std::to_string(content.size()) + " bytes");
      std::istringstream in(Body(boundary, content));
      std::ostringstream file;
      // The 50 MiB limit is far above every case, so TooLarge must stay false.
      const MultipartResult r = ReadMultipart(in, boundary, file, 50ull << 20);
      ASSERT_TRUE(r.HasFile);
      EXPECT_EQ(r.FileName, "r.bin");
      EXPECT_EQ(r.FieldName, "file");
      EXPECT_EQ(r.FileSize, content.size());
      EXPECT_FALSE(r.TooLarge);
      // Compared with == so a mismatch in the large case does not print both multi-megabyte
      // strings.
      EXPECT_TRUE(file.str() == content);
      EXPECT_EQ(r.Fields.at("caption"), "holiday \xD0\x96");
    }
  }
}

TEST(Multipart, LimitsAndBrokenBodies) {
  {
    std::istringstream in(Body("B", std::string(1000, 'x')));
    std::ostringstream file;
    // A 100-byte limit on a 1000-byte file: exactly 100 bytes are written and TooLarge is set.
    const MultipartResult r = ReadMultipart(in, "B", file, 100);
    EXPECT_TRUE(r.TooLarge);
    EXPECT_EQ(file.str().size(), 100u);
  }
  {
    // A second file is skipped: one file per upload.
    const std::string second = "--B\r\nContent-Disposition: form-data; name=\"f2\"; filename=\"two\"\r\n\r\nTWO\r\n";
    std::istringstream in(Body("B", "ONE", second));
    std::ostringstream file;
    // A limit of 100 is ample for "ONE"; only the first file's bytes reach the output stream.
    const MultipartResult r = ReadMultipart(in, "B", file, 100);
    EXPECT_EQ(file.str(), "ONE");
  }
  const std::string broken[] = {
      "",                                                                    // no boundary at all
      "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nnever ends",  // no closing delimiter
      "--B\r\nContent-Disposition: form-data; name=\"a\"",                   // headers cut off
      "--B" + std::string(20000, 'h'),                                       // no header end
  };
  for (const auto& body : broken) {
    std::istringstream in(body);
    std::ostringstream file;
    EXPECT_THROW(ReadMultipart(in, "B", file, 100), MultipartError);
  }
  {
    // Reading stops at the body limit, whatever the body says about itself.
    std::istringstream in(Body("B", std::string(5000, 'x')));
    std::ostringstream file;
    // The 5000-byte file meets the 1000-byte body limit first: BodyLeft marks input left unread,
    // and tellg shows the stream was not read past the limit.
    const MultipartResult r = ReadMultipart(in, "B", file, 100000, 65536, 1000);
    EXPECT_TRUE(r.TooLarge);
    EXPECT_TRUE(r.BodyLeft);
    EXPECT_LE(in.tellg(), 1000);
  }
  {
    std::string many;
    // Using <= gives kMaxMultipartFields + 1 fields, one more than the reader allows.
    for (size_t i = 0; i <= kMaxMultipartFields; ++i)
      many += "--B\r\nContent-Disposition: form-data; name=\"f" + std::to_string(i) + "\"\r\n\r\nv\r\n";
    std::istringstream in(many + "--B--\r\n");
    std::ostringstream file;
    EXPECT_THROW(ReadMultipart(in, "B", file, 100), MultipartError);
  }
  // A single 70000-byte field value with no file part is refused as well.
  std::istringstream big("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n" + std::string(70000, 'v') + "\r\n--B--");
  std::ostringstream file;
  EXPECT_THROW(ReadMultipart(big, "B", file, 100), MultipartError);
  // A quoted boundary parameter is unquoted, keeping its inner space.
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=\"----x y\""), "----x y");
  EXPECT_THROW(MultipartBoundary("application/json"), MultipartError);
  // A multipart type without a boundary parameter is refused, as is a type that is not multipart.
  EXPECT_THROW(MultipartBoundary("multipart/form-data"), MultipartError);
}
