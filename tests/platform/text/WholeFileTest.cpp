/*
 * Checks ReadWholeFile on a binary file holding a NUL, a CR LF and 100,000 more bytes, on a
 * missing path, which gives nullopt, and on a folder, which throws std::system_error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/text/WholeFile.h"

namespace fs = std::filesystem;

TEST(WholeFile, ReadsBytesTellsMissingAndThrowsOnUnreadable) {
  // The process id in the folder name keeps test runs in separate processes from sharing one
  // folder.
  const fs::path folder = fs::temp_directory_path() / ("kr-wholefile-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string bytes = std::string("a\0b\r\n", 5) + std::string(100000, 'x');
  std::ofstream(folder / "f.bin", std::ios::binary) << bytes;
  EXPECT_EQ(text::ReadWholeFile(folder / "f.bin"), bytes);
  EXPECT_EQ(text::ReadWholeFile(folder / "missing"), std::nullopt);
  EXPECT_THROW(text::ReadWholeFile(folder), std::system_error);  // a folder is no file
  fs::remove_all(folder);
}
