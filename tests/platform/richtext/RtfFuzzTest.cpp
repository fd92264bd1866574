// Random mutations of the real RTF fixtures through the reader and the HTML writer: run under AddressSanitizer
// and UndefinedBehaviorSanitizer, any out-of-bounds access or overflow fails the test. Deterministic: a fixed
// seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ini/TextEncoding.h"
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RtfReader.h"
#include "tests/platform/TextMutation.h"
#include "tests/support/SharedFixtures.h"

namespace {

const std::vector<std::string_view> kTokens = {
    "{", "}", "\\", "{\\*\\", "\\*", "\\'", "\\'9", "\\'94", "\\u", "\\u-10179?", "\\u-9047?", "\\u65535",
    "\\uc0 ", "\\uc16 ", "\\bin", "\\bin2147483647 ", "\\bin5 ", "\\par", "\\line", "\\tab", "\\cell", "\\row",
    "\\nestcell", "\\nestrow", "\\intbl", "\\itap2", "\\itap16", "\\pard", "\\plain", "{\\pict\\pngblip ",
    "{\\pict\\jpegblip\\picwgoal2147483647 ", "{\\fonttbl", "{\\colortbl;", "\\red300", "\\cf99999", "\\f-5",
    "\\fcharset128 ", "\\fcharset204 ", "\\ansicpg932", "\\ansicpg65001", "{\\upr", "{\\*\\ud", "{\\field",
    "{\\*\\fldinst HYPERLINK \"http://x\"}", "{\\fldrslt ", "{\\*\\nesttableprops", "\\fs-2147483648",
    "\\li2147483647", "\\chftn", "\\v", "\\~", "\\\r\n", "<script>", "\"", "\x00", "\xE9",
};

TEST(RtfFuzz, MutatedDocumentsAreConvertedOrRefused) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(rtf, "rtf");
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(rtf)) {
    if (entry.path().extension() != ".rtf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(seeds.size(), 20u);
  std::sort(seeds.begin(), seeds.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::mt19937 rng(20261216);
  size_t converted = 0, refused = 0;
  for (int i = 0; i < 20000; ++i) {
    // The small documents more often than the large ones, so the count stays quick under the sanitizers.
    const size_t seed = i % 10 == 0 ? static_cast<size_t>(i / 10) % seeds.size() : static_cast<size_t>(i) % 14;
    std::string data = seeds[seed];
    MutateText(data, rng, kTokens);
    try {
      const std::string html = richtext::WriteHtml(richtext::ReadRtf(data), "t", {}, {});
      ASSERT_TRUE(ini::IsValidUtf8(html)) << i;
      ++converted;
    } catch (const richtext::RtfError&) {
      ++refused;
    }
  }
  EXPECT_GT(converted, 15000u);
  EXPECT_GT(refused, 0u);
}

}  // namespace
