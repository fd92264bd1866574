/*
 * Checks LoadLanguageTexts, which fills the fields that a table of LanguageText rows points at
 * from one file and writes the file back when a row is missing. It also checks LanguageFile, which
 * reads a file in whatever encoding it has. Each Texts object builds a table whose rows point at
 * its own members, so the table must not outlive that object. The tests cover a new file,
 * completing an existing one, leaving a complete file untouched, keeping the encoding, a missing
 * folder, and concurrent loads of one file.
 */
#include "core/texts/LanguageFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/ini/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace {

// Two rows share one section and a third sits in another, enough to show section order and a key
// added into a section that already exists.
struct Texts {
  std::string A, B, C;
  std::vector<LanguageText> Table() {
    return {{"Razazi", "Lng_A", "Привет", &A}, {"Razazi", "Lng_B", "Второй", &B}, {"Interface", "Lng_C", "Третий", &C}};
  }
};

}  // namespace

TEST(LanguageFile, NewFileGetsEveryDefaultInOrder) {
  TempFolder dir;
  Texts t;
  const auto table = t.Table();
  LoadLanguageTexts(dir / "Test.ini", table);
  EXPECT_EQ(t.A, "Привет");
  EXPECT_EQ(t.C, "Третий");
  // A new file is UTF-8 without a mark, CR LF, one empty line after each section.
  EXPECT_EQ(dir.Read("Test.ini"),
            "[Razazi]\r\nLng_A=Привет\r\nLng_B=Второй\r\n\r\n[Interface]\r\nLng_C=Третий\r\n\r\n");
}

TEST(LanguageFile, CompletesAndRewritesAnExistingFile) {
  TempFolder dir;
  dir.Write("English.ini",
            "\xEF\xBB\xBF"
            "orphan=before any section\r\n"
            "; a comment\r\n"
            "[razazi]\r\n"
            "  Lng_A = Hello  \r\n"
            "Lng_B=\r\n"
            "Other=kept for another reader\r\n"
            "no equals sign\r\n"
            "\r\n"
            "[Config]\r\n"
            "Lng_Login=Login\r\n"
            "[RAZAZI]\r\n"
            "Lng_C=ignored: a repeated section\r\n");
  Texts t;
  const auto table = t.Table();
  // Section names match without regard to case, and keys and values are trimmed; lines before the
  // first section and comments are dropped, unknown lines in a known section stay, a repeated
  // section is ignored and dropped, the missing section goes at the end, and the mark is kept.
  LoadLanguageTexts(dir / "English.ini", table);
  EXPECT_EQ(t.A, "Hello");
  EXPECT_EQ(t.B, "Второй");  // present but empty: rewritten with the default
  EXPECT_EQ(t.C, "Третий");
  EXPECT_EQ(dir.Read("English.ini"),
            "\xEF\xBB\xBF"
            "[razazi]\r\nLng_A=Hello\r\nLng_B=Второй\r\nOther=kept for another reader\r\nno equals sign\r\n\r\n"
            "[Config]\r\nLng_Login=Login\r\n\r\n"
            "[Interface]\r\nLng_C=Третий\r\n\r\n");
}

// Every new session loads its language file: one that lacks nothing is read, not written again.
TEST(LanguageFile, CompleteFileIsNotRewrittenAndIncompleteOneIsCompleted) {
  TempFolder dir;
  const auto file = dir / "English.ini";
  struct stat before {}, after {};
  auto load = [&](Texts& t) {
    const auto table = t.Table();
    LoadLanguageTexts(file, table);
  };
  Texts first;
  load(first);  // new: written with every default
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a rewrite would show a later mtime
  for (int i = 0; i < 3; ++i) {
    Texts t;
    load(t);
    EXPECT_EQ(t.B, "Второй");
  }
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  // The inode is checked as well as the times, so a rewrite that replaces the file is caught too.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // A key removed by hand comes back as before; so does the written form of a file that lacks nothing but has a
  // comment (it is rewritten once, then left alone).
  dir.Write("English.ini", "[Razazi]\r\nLng_A=Hello\r\n\r\n[Interface]\r\nLng_C=Третий\r\n\r\n");
  Texts t;
  load(t);
  EXPECT_EQ(t.A, "Hello");
  EXPECT_EQ(dir.Read("English.ini"),
            "[Razazi]\r\nLng_A=Hello\r\nLng_B=Второй\r\n\r\n[Interface]\r\nLng_C=Третий\r\n\r\n");
  // Adding a comment makes an otherwise complete file be rewritten once without the comment.
  dir.Write("English.ini", "; mine\r\n" + dir.Read("English.ini"));
  load(t);
  EXPECT_EQ(dir.Read("English.ini"),
            "[Razazi]\r\nLng_A=Hello\r\nLng_B=Второй\r\n\r\n[Interface]\r\nLng_C=Третий\r\n\r\n");
}

TEST(LanguageFile, KeepsTheEncodingItWasReadIn) {
  TempFolder dir;
  // Windows-1251 without a mark: "[Razazi]", "Lng_A=Да".
  dir.Write("cp.ini", "[Razazi]\r\nLng_A=\xC4\xE0\r\n");
  // UTF-16LE with its mark.
  const std::u16string u = u"[Razazi]\r\nLng_A=Да\r\n";
  std::string le = "\xFF\xFE";
  // Each UTF-16 unit is stored low byte first after the FF FE mark, building the little-endian
  // file by hand.
  for (char16_t c : u) le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  dir.Write("le.ini", le);
  for (const char* name : {"cp.ini", "le.ini"}) {
    SCOPED_TRACE(name);
    Texts t;
    const auto table = t.Table();
    LoadLanguageTexts(dir / name, table);
    EXPECT_EQ(t.A, "Да");
    EXPECT_EQ(LanguageFile(dir / name).Encoding(), std::string(name) == "cp.ini" ? ini::TextEncoding::Cp1251
                                                                                  : ini::TextEncoding::Utf16LE);
    // A key added by the load is read back through the file's own encoding.
    EXPECT_EQ(LanguageFile(dir / name).ReadString("Interface", "Lng_C"), "Третий");
  }
  // The added keys are written in the same single-byte encoding and without a mark, not converted
  // to UTF-8.
  EXPECT_EQ(dir.Read("cp.ini"),
            "[Razazi]\r\nLng_A=\xC4\xE0\r\nLng_B=\xC2\xF2\xEE\xF0\xEE\xE9\r\n\r\n[Interface]\r\nLng_C=\xD2\xF0\xE5\xF2\xE8\xE9\r\n\r\n");
}

TEST(LanguageFile, MissingFolderFailsWithThePathAndKeepsTheTexts) {
  TempFolder dir;
  Texts t;
  const auto table = t.Table();
  const auto file = dir / "Languages" / "Russian.ini";
  try {
    LoadLanguageTexts(file, table);
    FAIL() << "no error";
  } catch (const ini::IniError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  // The field still holds its default after the failed load.
  EXPECT_EQ(t.B, "Второй");
}

TEST(LanguageFile, ConcurrentLoadsLoseNothing) {
  TempFolder dir;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // Eight threads each add their own key to one shared file twenty times; every key must be
    // present at the end, so one load must not write over a key added by another.
    threads.emplace_back([&dir, i] {
      std::string field;
      const std::string key = "Lng_" + std::to_string(i);
      const LanguageText text{"Razazi", key, "x", &field};
      // The table is a span of a single row pointing at this thread's local field.
      for (int round = 0; round < 20; ++round) LoadLanguageTexts(dir / "Shared.ini", {&text, 1});
    });
  }
  for (auto& t : threads) t.join();
  const LanguageFile f(dir / "Shared.ini");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.ReadString("Razazi", "Lng_" + std::to_string(i)), "x") << i;
}
