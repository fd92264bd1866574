// RFC 2047 header text: what stays as it is, and encoded words that keep whole characters and short lines.
#include <gtest/gtest.h>
#include <Poco/Base64Decoder.h>

#include <regex>
#include <sstream>

#include "platform/mail/Charset.h"
#include "platform/mail/HeaderEncoding.h"

namespace {

using mail::EncodeHeaderText;

struct Word {
  std::string charset, bytes;
};

// The encoded words of a header value, decoded one by one; fails the test on anything that is not one.
std::vector<Word> Words(const std::string& value) {
  std::vector<Word> words;
  static const std::regex word(R"(=\?([^?]+)\?B\?([A-Za-z0-9+/=]*)\?=)");
  std::string rest = value;
  std::smatch m;
  while (std::regex_search(rest, m, word)) {
    EXPECT_TRUE(std::regex_match(m.prefix().str(), std::regex("(\r\n )?"))) << "between words: " << m.prefix();
    EXPECT_LE(m.length(0), 75) << m.str(0);
    std::istringstream in(m.str(2));
    Poco::Base64Decoder decoder(in);
    words.push_back({m.str(1), std::string(std::istreambuf_iterator<char>(decoder), {})});
    rest = m.suffix();
  }
  EXPECT_EQ(rest, "") << "after the last word";
  return words;
}

size_t LongestLine(const std::string& text, size_t firstLineUsed) {
  size_t longest = 0, line = firstLineUsed;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      longest = std::max(longest, line);
      line = 0;
      ++i;
    } else {
      ++line;
    }
  }
  return std::max(longest, line);
}

TEST(HeaderEncoding, PlainAsciiStaysAsItIs) {
  for (std::string text : {"", "Hello", "Re: status of the report (3)", "a_b-c.d!#$%&'*+/ {}|~"}) {
    EXPECT_EQ(EncodeHeaderText(text, "UTF-8", 9), text);
  }
}

TEST(HeaderEncoding, OtherTextBecomesEncodedWordsOfWholeCharacters) {
  const struct {
    std::string text, charset, wordsIn;
  } cases[] = {
      {"Уведомление о непрочитанных сообщениях с портала Korvel", "UTF-8", "UTF-8"},
      {"Уведомление о непрочитанных сообщениях с портала Korvel", "windows-1251", "windows-1251"},
      {"Напоминания о незаполненных показателях с портала Korvel", "KOI8-R", "KOI8-R"},
      // Four-byte characters, and combining marks, many of them: words must not split a character.
      {std::string(40, 'x') + "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", "UTF-8", "UTF-8"},
      {"Отчёт 報告", "windows-1251", "UTF-8"},  // the set can't hold it: UTF-8 instead
      {"Привет", "no-such-set", "UTF-8"},
      // Text that could be read as an encoded word, control characters and line breaks are encoded too.
      {"=?UTF-8?B?SGk=?=", "UTF-8", "UTF-8"},
      {"Subject line\r\nBcc: victim@example.test", "UTF-8", "UTF-8"},
      {"tab\tand bell\a", "UTF-8", "UTF-8"},
      {std::string(1200, 'a'), "UTF-8", "UTF-8"},  // longer than one header line may be
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60) + " in " + c.charset);
    const std::string encoded = EncodeHeaderText(c.text, c.charset, 9);
    EXPECT_EQ(encoded.find_first_of("\n\r"), encoded.find("\r\n ")) << "only folding line breaks";
    EXPECT_LE(LongestLine(encoded, 9), 76u);

    std::string joined;
    for (const Word& w : Words(encoded)) {
      EXPECT_EQ(w.charset, c.wordsIn);
      // Each word holds whole characters: it converts on its own.
      if (w.charset == "UTF-8") {
        EXPECT_TRUE(mail::EncodeText(w.bytes, "UTF-8") == w.bytes) << "a word splits a character";
      }
      joined += w.bytes;
    }
    EXPECT_EQ(joined, *mail::EncodeText(c.text, c.wordsIn));
  }
}

TEST(HeaderEncoding, FirstLineLeavesRoomForTheHeaderName) {
  const std::string text(200, '\xD0');  // not UTF-8 at all: each byte becomes U+FFFD
  for (size_t used : {0u, 9u, 30u, 70u}) {
    SCOPED_TRACE(used);
    EXPECT_LE(LongestLine(EncodeHeaderText(text, "UTF-8", used), used), 76u);
  }
}

}  // namespace
