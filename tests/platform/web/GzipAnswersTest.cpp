// gzip over real HTTP: which clients get it, and that a gzip answer is the identity answer packed (the page
// document, /ajax, /upload).
#include <gtest/gtest.h>

#include <Poco/InflatingStream.h>
#include <Poco/StreamCopier.h>

#include <sstream>
#include <string>

#include "platform/web/FileUpload.h"
#include "platform/web/Gzip.h"
#include "platform/web/StdCtrls.h"
#include "tests/platform/web/HttpFixture.h"

using namespace web;
using webtest::Browser;
using webtest::Reply;

namespace {

// Joins `lines` numbered phrases of about 30 bytes each, so 200 lines give roughly 6 KB, well past
// the kilobyte that makes an answer worth packing.
std::string Text(char letter, int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += std::string(1, letter) + " line " + std::to_string(i) + " of a long caption; ";
  return s;
}

// A main page without a login whose answers are all a few KB.
class TBigForm : public TUniForm {
 public:
  static constexpr const char* FormName = "BigForm";
  // The first page, the label after a Grow click and the label after an upload all carry a long
  // caption, so the page document, the /ajax answer and the /upload answer each exceed a kilobyte.
  TBigForm() {
    Text_Big.SetCaption(Text('a', 200));
    Button_Grow.OnClick = [this] { Text_Big.SetCaption(Text('b', 300)); };
    Button_Ask.OnClick = [this] { FileUpload.Execute(); };
    FileUpload.OnCompleted = [this](TUniFileUpload*, const TUploadedFile& f) {
      Text_Big.SetCaption(f.FileName + " " + Text('c', 300));
    };
  }
  TUniLabel Text_Big{this, "Text_Big"};
  TUniButton Button_Grow{this, "Button_Grow"};
  TUniButton Button_Ask{this, "Button_Ask"};
  TUniFileUpload FileUpload{this, "FileUpload"};
};

// Every session's main page is the TBigForm that Session::FormOf returns.
AppClasses BigClasses() {
  AppClasses c;
  c.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<TBigForm>(); };
  return c;
}

// Unpacks a gzip body through Poco's inflating stream, so a packed answer can be compared byte for
// byte with its identity twin.
std::string Gunzip(const std::string& packed) {
  std::istringstream in(packed);
  Poco::InflatingInputStream unpack(in, Poco::InflatingStreamBuf::STREAM_GZIP);
  std::string out;
  Poco::StreamCopier::copyToString(unpack, out);
  return out;
}

// Request headers that ask for gzip, merged into the other header maps below.
const std::map<std::string, std::string> kGzip{{"Accept-Encoding", "gzip, deflate, br"}};

// The same answer as identity and as gzip: the second decodes to the first and is smaller.
void ExpectSameBody(const Reply& identity, const Reply& gzip) {
  EXPECT_EQ(identity.status, 200);
  EXPECT_EQ(identity.head.get("Content-Encoding", ""), "");
  EXPECT_EQ(gzip.head.get("Content-Encoding", ""), "gzip");
  // Both codings must carry Vary: Accept-Encoding, because the same URL gives a different body
  // depending on that header.
  for (const Reply* r : {&identity, &gzip}) EXPECT_EQ(r->head.get("Vary", ""), "Accept-Encoding");
  // Below a kilobyte the server sends identity anyway, and the comparison would then prove
  // nothing.
  EXPECT_GE(identity.body.size(), 1024u);
  EXPECT_LT(gzip.body.size(), identity.body.size());
  EXPECT_EQ(Gunzip(gzip.body), identity.body);
}

// One part named file; its filename reaches OnCompleted and so shows up in the label of the upload
// answer.
std::string Multipart(const std::string& boundary, const std::string& name, const std::string& content) {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + boundary + "--\r\n";
}

}  // namespace

// The cases expect names to match case-insensitively, x-gzip to count, any q above zero to accept,
// and q=0 in any spelling to refuse. A wildcard accepts gzip only when gzip is not named, and a
// q-value that cannot be read, or one above 1, counts as not named.
TEST(GzipAnswers, AcceptEncodingIsReadWithItsQValues) {
  const struct {
    const char* header;
    bool gzip;
  } cases[] = {
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"GZip", true},
      {"x-gzip", true},
      {"br;q=1.0, gzip;q=0.5", true},
      {"gzip;q=0.001", true},
      {"gzip ; Q=1", true},
      {"identity, *;q=0.5", true},
      {"", false},
      {"deflate, br", false},
      {"identity", false},
      {"gzipped", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"*;q=0", false},
      {"gzip;q=0, *", false},   // named and refused: the wildcard does not bring it back
      {"gzip;q=high", false},   // an unreadable q-value: as if not named
      {"gzip;q=1.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(AcceptsGzip(c.header), c.gzip);
  }
}

// Text, JSON, JavaScript, SVG and BMP of 1024 bytes or more qualify, while 1023 bytes does not.
// PNG, JPEG, PDF and octet-stream never qualify at these sizes.
TEST(GzipAnswers, OnlyTextOfAKilobyteOrMoreIsWorthIt) {
  const struct {
    const char* type;
    std::size_t size;
    bool worth;
  } cases[] = {
      {"text/html; charset=utf-8", 1024, true},  {"application/json", 50000, true},
      {"text/javascript; charset=utf-8", 2000, true}, {"image/svg+xml", 4096, true},
      {"image/bmp", 49206, true},                {"application/json", 1023, false},
      {"image/png", 50000, false},               {"image/jpeg", 50000, false},
      {"application/octet-stream", 50000, false}, {"application/pdf", 50000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.size));
    EXPECT_EQ(WorthCompressing(c.type, c.size), c.worth);
  }
}

TEST(GzipAnswers, AGzipAnswerIsTheIdentityAnswerPacked) {
  webtest::Server s(ServerOptions{}, BigClasses());
  Browser b = s.NewBrowser();
  b.Open();
  // The page document, drawn twice for the same page.
  ExpectSameBody(b.Send("GET", "/"), b.Send("GET", "/", {}, kGzip));
  // An event, and the browser's retry of it, which is answered with the same answer.
  const std::string id = b.IdOf("Button_Grow");
  // The form id is the control id up to its first 'c', as Browser::Event derives it.
  const std::string form = id.substr(0, id.find('c'));
  const std::string event = "{\"seq\":7,\"form\":\"" + form + "\",\"control\":\"" + id +
                            "\",\"event\":\"click\",\"args\":{},\"values\":{}}";
  const std::map<std::string, std::string> json{{"Content-Type", "application/json"}, {"X-KR-Token", b.token}};
  auto withGzip = json;
  withGzip.insert(kGzip.begin(), kGzip.end());
  // The gzip request goes first. The identity request repeats the same seq 7 event, which the
  // server must answer with the stored answer instead of growing the label again, so the two
  // bodies can be compared.
  const Reply gzipEvent = b.Send("POST", "/ajax", event, withGzip);
  ExpectSameBody(b.Send("POST", "/ajax", event, json), gzipEvent);
  // The same upload in two browsers that asked for it alike.
  Reply uploads[2];
  // Two fresh browsers each ask for an upload and send the same file. Only the second asks for
  // gzip, so their answers should differ only in coding.
  for (int i = 0; i < 2; ++i) {
    Browser u = s.NewBrowser();
    u.Open();
    u.Click("Button_Ask");
    auto headers = std::map<std::string, std::string>{{"Content-Type", "multipart/form-data; boundary=XYZ"},
                                                      {"X-KR-Token", u.token}};
    if (i == 1) headers.insert(kGzip.begin(), kGzip.end());
    std::string path;
    {
      // The session lock is held only while reading the form and control ids, and it is released
      // at the end of the block before the upload request is sent.
      auto session = s.SessionOf(u);
      std::lock_guard l(session->Lock());
      auto* page = session->FindForm<TBigForm>();
      ASSERT_NE(page, nullptr);
      path = "/upload?f=" + page->Id() + "&c=" + page->FileUpload.Id() + "&s=0";
    }
    uploads[i] = u.Send("POST", path, Multipart("XYZ", "notes.txt", "some notes"), headers);
  }
  // The file name in the answer shows that OnCompleted ran, before the two answers are compared.
  ASSERT_NE(uploads[0].body.find("notes.txt"), std::string::npos);
  ExpectSameBody(uploads[0], uploads[1]);
}

TEST(GzipAnswers, ClientsThatRefuseGzipGetIdentity) {
  webtest::Server s(ServerOptions{}, BigClasses());
  Browser b = s.NewBrowser();
  b.Open();
  const Reply plain = b.Send("GET", "/");
  // These must all give identity: no header, gzip refused, only other codings, gzip refused
  // despite a wildcard, and identity alone.
  for (const char* refusal : {"", "gzip;q=0", "deflate", "gzip;q=0, *;q=1", "identity"}) {
    SCOPED_TRACE(refusal);
    // The empty case sends no Accept-Encoding header at all for the page, while the script request
    // below sends it with an empty value.
    const Reply r = *refusal ? b.Send("GET", "/", {}, {{"Accept-Encoding", refusal}}) : b.Send("GET", "/");
    EXPECT_EQ(r.head.get("Content-Encoding", ""), "");
    EXPECT_EQ(r.body, plain.body);
    const Reply script = b.Send("GET", "/assets/kr.js", {}, {{"Accept-Encoding", refusal}});
    EXPECT_EQ(script.head.get("Content-Encoding", ""), "");
    // The script asset must arrive unpacked and readable, starting with its opening comment.
    EXPECT_EQ(script.body.rfind("// The portal's browser client", 0), 0u);
  }
  // Small answers go as they are, whoever asks.
  Browser stranger = s.NewBrowser();
  // A browser that never opened a page posts an empty event. The answer is a few bytes, far under
  // a kilobyte, so it stays identity even though gzip was asked for.
  const Reply small = stranger.Send("POST", "/ajax", "{}", kGzip);
  EXPECT_EQ(small.body, "{\"end\":true}");
  EXPECT_EQ(small.head.get("Content-Encoding", ""), "");
}
