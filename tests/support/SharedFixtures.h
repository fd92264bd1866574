#pragma once
// The real files in the shared folder beside the checkout (KR_FIXTURES). A clone of the repository alone has
// no such folder: a test that needs it is skipped, naming the folder, with a "KR-SKIP:" line scripts/test
// counts. In CI (CI=true, or KR_REQUIRE_FIXTURES=1) a missing folder fails the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

inline bool FixturesRequired() {
  const char* ci = std::getenv("CI");
  const char* fixtures = std::getenv("KR_REQUIRE_FIXTURES");
  return (ci && std::string_view(ci) == "true") || (fixtures && std::string_view(fixtures) == "1");
}

// The fixtures' sub-folder `name`, or an empty path when it is missing.
inline std::filesystem::path SharedFixtureFolder(std::string_view name) {
  const char* root = std::getenv("KR_FIXTURES");
  if (!root || !*root) return {};
  std::filesystem::path folder = std::filesystem::path(root) / name;
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path{};
}

inline std::string MissingFixtureMessage(std::string_view name) {
  const char* root = std::getenv("KR_FIXTURES");
  return "the fixtures folder " + (std::filesystem::path(root ? root : "(KR_FIXTURES unset)") / name).string() +
         " is missing";
}

inline void ReportSkip(const std::string& message) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::printf("KR-SKIP: %s.%s: %s\n", test ? test->test_suite_name() : "?", test ? test->name() : "?",
              message.c_str());
  std::fflush(stdout);
}

}  // namespace testsupport

// Puts the fixtures' sub-folder `name` in `var`, or skips (fails in CI) the current test.
#define KR_SHARED_FIXTURE_FOLDER_OR_SKIP(var, name)                                          \
  const std::filesystem::path var = ::testsupport::SharedFixtureFolder(name);                \
  if (var.empty()) {                                                                         \
    if (::testsupport::FixturesRequired()) FAIL() << ::testsupport::MissingFixtureMessage(name); \
    ::testsupport::ReportSkip(::testsupport::MissingFixtureMessage(name));                   \
    GTEST_SKIP() << ::testsupport::MissingFixtureMessage(name);                              \
  }
