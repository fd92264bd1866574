/*
 * Checks that Internet shortcut files are written with fixed bytes and read back. It also checks
 * that links able to add lines are refused, and that the parser follows private-profile rules:
 * case-blind names, trimmed blanks, stripped quotes, the first key winning, and byte-order marks
 * or Windows-1251 text.
 */
#include "platform/os/InternetShortcut.h"

#include "platform/os/OsError.h"
#include "platform/os/Text8Bit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(InternetShortcut, WritesTheGoldenBytesAndReadsThemBack) {
  TempFolder temp;
  // The file name has no bearing on the contents; only the link is written.
  const auto file = temp.path() / "http___a.b_c_d_e.url";
  os::WriteInternetShortcut(file, "http://a.b/c?d=e");
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The exact bytes: a section line and a URL line, each ending in CR LF.
  EXPECT_EQ(bytes, "[InternetShortcut]\r\nURL=http://a.b/c?d=e\r\n");
  EXPECT_EQ(os::ReadInternetShortcut(file), "http://a.b/c?d=e");

  // A link outside ASCII comes back unchanged: the file is UTF-8.
  os::WriteInternetShortcut(file, "https://пример.рф/путь?q=ёж");
  EXPECT_EQ(os::ReadInternetShortcut(file), "https://пример.рф/путь?q=ёж");
  // The writer replaces what was there.
  os::WriteInternetShortcut(file, "http://x");
  EXPECT_EQ(os::ReadInternetShortcut(file), "http://x");
}

TEST(InternetShortcut, RefusesLinksThatWouldAddLines) {
  // The third link is built with an explicit length of 10 so that its embedded NUL survives. CR
  // LF, a lone LF and NUL are each refused.
  for (const std::string& link : std::vector<std::string>{"http://a\r\nIconFile=\\\\h\\s\\x.ico", "http://a\nb", std::string("http://a\0b", 10)})
    EXPECT_THROW(os::BuildInternetShortcut(link), os::OsError);
  TempFolder temp;
  // The writer does not create a missing parent folder; it throws OsError.
  EXPECT_THROW(os::WriteInternetShortcut(temp.path() / "no" / "a.url", "http://x"), os::OsError);
}

TEST(InternetShortcut, ReadsByThePrivateProfileRules) {
  const struct {
    const char* what;
    // A std::string rather than const char*, so the UTF-16 case can hold its NUL bytes.
    std::string text;
    std::string url;
  } cases[] = {
      {"names in any case, blanks around", "[ internetshortcut ]\nurl = http://x/a b \n", "http://x/a b"},
      {"quotes stripped", "[InternetShortcut]\r\nURL=\"http://x\"\r\n", "http://x"},
      {"first key wins", "[InternetShortcut]\r\nURL=http://1\r\nURL=http://2\r\n", "http://1"},
      {"other sections skipped",
       "[DEFAULT]\r\nBASEURL=http://b\r\nURL=http://d\r\n[InternetShortcut]\r\nIconIndex=0\r\nURL=http://x\r\n",
       "http://x"},
      {"missing key", "[InternetShortcut]\r\nIconIndex=0\r\n", ""},
      {"missing section", "URL=http://x\r\n", ""},
      {"section after the key", "URL=http://x\r\n[InternetShortcut]\r\n", ""},
      {"empty file", "", ""},
      {"UTF-8 mark", "\xEF\xBB\xBF[InternetShortcut]\r\nURL=http://я\r\n", "http://я"},
      {"UTF-16 mark", "\xFF\xFE" + os::Utf8ToUtf16Le("[InternetShortcut]\r\nURL=http://я\r\n"), "http://я"},
      {"Windows-1251", "[InternetShortcut]\r\nURL=http://\xFF\r\n", "http://я"},
      {"value holds equals signs", "[InternetShortcut]\nURL=http://x/?a=b=c\n", "http://x/?a=b=c"},
  };
  // c.what names the case in the failure message.
  for (const auto& c : cases) EXPECT_EQ(os::ParseInternetShortcut(c.text), c.url) << c.what;
  // A missing file reads as an empty link, not as an error.
  EXPECT_EQ(os::ReadInternetShortcut("/nonexistent/a.url"), "");
}

}  // namespace
