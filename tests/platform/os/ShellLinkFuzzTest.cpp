// Random mutations of real and written links through the readers: run under AddressSanitizer and
// UndefinedBehaviorSanitizer, any out-of-bounds read or overflow fails the test. Deterministic: a fixed seed.
#include "platform/os/InternetShortcut.h"
#include "platform/os/ShellLink.h"
#include "platform/os/Text8Bit.h"
#include "tests/support/SharedFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

std::vector<std::string> Seeds(const std::filesystem::path& lnk) {
  std::vector<std::string> seeds = {
      os::BuildShellLink("C:\\test\\a.txt", "C:\\test\\", "/x"),
      os::BuildShellLink("\\\\сервер\\общий\\отчёт.doc", "\\\\сервер\\общий\\"),
  };
  for (const auto& entry : std::filesystem::directory_iterator(lnk)) {
    if (entry.path().extension() != ".lnk") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

// Values that sit on the edges of the format's size and offset checks.
constexpr uint32_t kEdges[] = {0, 1, 2, 3, 4, 0x14, 0x1C, 0x24, 0x4C, 0x7F, 0x80, 0xFF, 0x314, 0xFFFF,
                               0x7FFFFFFF, 0x80000000, 0xA0000001, 0xA0000007, 0xFFFFFFF0, 0xFFFFFFFF};

void Mutate(std::string& data, std::mt19937& rng) {
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const size_t steps = 1 + pick(6);
  for (size_t s = 0; s < steps; ++s) {
    if (data.empty()) data.push_back('\0');
    switch (pick(6)) {
      case 0:  // flip a bit
        data[pick(data.size())] ^= static_cast<char>(1 << pick(8));
        break;
      case 1:  // a random byte
        data[pick(data.size())] = static_cast<char>(pick(256));
        break;
      case 2: {  // an edge value as a 16- or 32-bit field
        const uint32_t v = kEdges[pick(std::size(kEdges))] + static_cast<uint32_t>(pick(3)) - 1;
        const size_t at = pick(data.size());
        const size_t width = pick(2) ? 4 : 2;
        for (size_t i = 0; i < width && at + i < data.size(); ++i) data[at + i] = static_cast<char>(v >> (8 * i));
        break;
      }
      case 3:  // cut
        data.resize(pick(data.size() + 1));
        break;
      case 4: {  // repeat a piece
        const size_t at = pick(data.size());
        const size_t length = std::min(pick(64) + 1, data.size() - at);
        data.insert(pick(data.size() + 1), data.substr(at, length));
        break;
      }
      default:  // insert random bytes
        data.insert(pick(data.size() + 1), std::string(pick(8) + 1, static_cast<char>(pick(256))));
        break;
    }
  }
}

TEST(ShellLinkFuzz, MutatedLinksNeverFaultTheReader) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(lnk, "lnk");
  const auto seeds = Seeds(lnk);
  ASSERT_GE(seeds.size(), 14u);
  std::mt19937 rng(20261216);
  size_t withTarget = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string data = seeds[static_cast<size_t>(i) % seeds.size()];
    Mutate(data, rng);
    const os::ShellLinkRecord r = os::ParseShellLink(data);
    ASSERT_LE(os::Utf16Length(r.TargetPath), os::kShellLinkTextLimit) << i;
    for (const std::string* text : {&r.TargetPath, &r.Arguments, &r.WorkingDirectory, &r.Description,
                                    &r.IconLocation, &r.FindData.FileName}) {
      ASSERT_LE(os::Utf16Length(*text), os::kShellLinkTextLimit) << i;
      ASSERT_TRUE(os::IsValidUtf8(*text)) << i;
    }
    withTarget += !r.TargetPath.empty();
  }
  // The mutations reach past the header checks into the structures that hold the target.
  EXPECT_GT(withTarget, 1000u);
}

TEST(ShellLinkFuzz, MutatedShortcutsNeverFaultTheReader) {
  std::mt19937 rng(7);
  const std::string seeds[] = {os::BuildInternetShortcut("http://example.org/a?b=c"),
                               "\xFF\xFE" + os::Utf8ToUtf16Le("[InternetShortcut]\r\nURL=\"http://x\"\r\n"),
                               "[InternetShortcut]\nURL=http://\xEF\xF0\xE8\xEC\xE5\xF0\n"};
  for (int i = 0; i < 5000; ++i) {
    std::string data = seeds[static_cast<size_t>(i) % std::size(seeds)];
    Mutate(data, rng);
    ASSERT_TRUE(os::IsValidUtf8(os::ParseInternetShortcut(data))) << i;
  }
}

}  // namespace
