// The view cache writer: a file read while its trees are being written comes back whole, as the last tree handed
// over; a delete drops a write not yet done; a write that fails leaves no file.
#include "core/trees/ViewCacheWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A documents tree of `folders` folders with 200 documents each, every text marked with `mark`.
TTreeNodes Documents(int folders, const std::string& mark) {
  TTreeNodes nodes;
  for (int f = 0; f < folders; ++f) {
    const int folder = static_cast<int>(nodes.size());
    nodes.push_back({-1, "Folder " + std::to_string(f) + " " + mark, 0, f, true});
    for (int d = 0; d < 200; ++d)
      nodes.push_back({folder, "Document \"" + std::to_string(d) + "\" of " + mark + "\r\nsecond line", 9, d, d % 3 != 0});
  }
  return nodes;
}

TEST(ViewCacheWriter, AFileReadWhileItIsWrittenIsAWholeTree) {
  TempFolder folder("kr-cache-writer");
  const fs::path file = folder / "cache" / "English.ini" / "7-documents.ini";
  const TTreeNodes trees[] = {Documents(50, "first"), Documents(60, "second")};
  // Each tree as it comes back from its file.
  std::vector<TTreeNodes> restored;
  for (const TTreeNodes& t : trees) {
    WriteDocumentsCache(folder / "expected.ini", t);
    restored.push_back(*RestoreDocumentsCache(folder / "expected.ini"));
  }
  ASSERT_NE(restored[0], restored[1]);

  auto& writer = TViewCacheWriter::Instance();
  std::atomic<bool> done = false;
  std::atomic<int> reads = 0, damaged = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (!done) {
        const auto got = RestoreDocumentsCache(file);
        if (!got) continue;  // before the first write
        ++reads;
        if (*got != restored[0] && *got != restored[1]) ++damaged;
      }
    });
  for (int round = 0; round < 40; ++round) {
    writer.Write(file, TViewCacheKind::Documents, trees[round % 2]);
    if (round % 5 == 4) {
      // The next load of the file reads the tree handed over last.
      const auto got = RestoreDocumentsCache(file);
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, restored[round % 2]) << round;
    }
  }
  writer.SettleAll();
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(*RestoreDocumentsCache(file), restored[1]);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(ViewCacheWriter, ADeleteDropsTheWriteAndAFailedWriteLeavesNoFile) {
  TempFolder folder("kr-cache-writer");
  auto& writer = TViewCacheWriter::Instance();
  const fs::path file = folder / "cache" / "English.ini" / "7-functions.ini";
  for (int round = 0; round < 20; ++round) {
    writer.Write(file, TViewCacheKind::Documents, Documents(20, "x"));
    DeleteViewCache(file);  // a re-read: whether the write had started or not, no file afterwards
    writer.SettleAll();
    EXPECT_FALSE(fs::exists(file)) << round;
  }

  // The cache folder cannot be made: a file stands in its place.
  folder.Write("blocked", "not a folder");
  const fs::path blocked = folder / "blocked" / "English.ini" / "8-documents.ini";
  writer.Write(blocked, TViewCacheKind::Documents, Documents(2, "y"));
  writer.Settle(blocked);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(blocked, ec));
  EXPECT_EQ(folder.Read("blocked"), "not a folder");
  // Where the folder can be made again, the next load's write goes through.
  fs::remove(folder / "blocked");
  writer.Write(blocked, TViewCacheKind::Documents, Documents(2, "y"));
  const auto restored = RestoreDocumentsCache(blocked);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->size(), Documents(2, "y").size());
}

}  // namespace
