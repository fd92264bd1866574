/*
 * Table-driven checks for the helpers that make stored file names, kinds, link targets and URLs
 * usable: each row pairs an input with the expected result, or with std::nullopt where the input
 * must be refused. The MapLinkTarget cases run against a fixture that builds a real folder tree in
 * a temporary folder, with symbolic links and overlapping mappings. Expected files there go
 * through fs::canonical, so results are compared as fully resolved paths.
 */
#include "platform/os/StoredFilePaths.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Both '/' and '\' count as separators and only the last component is kept. A last component that
// is empty, "." or "..", or that holds a control byte (newline, NUL, DEL), gives nullopt. The
// length limit falls between 255 bytes (kept) and 256 (refused). "..hidden" is kept because only
// exactly ".." is refused.
TEST(StoredFileName, KeepsOnlyTheLastComponent) {
  const struct {
    std::string name;
    std::optional<std::string> result;
  } cases[] = {
      {"report.xls", "report.xls"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\Server.ini", "Server.ini"},
      {"C:\\docs\\план.doc", "план.doc"},
      {"/abs/file", "file"},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"a/..", std::nullopt},
      {"", std::nullopt},
      {"dir/", std::nullopt},
      {"a\nb", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"a\x7F", std::nullopt},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(256, 'x'), std::nullopt},
      {"..hidden", "..hidden"},
  };
  // Streaming the name labels a failing row, since one EXPECT covers the whole table.
  for (const auto& c : cases) EXPECT_EQ(os::StoredFileName(c.name), c.result) << c.name;
}

// Only an exact lower-case ".url" or ".lnk" ending counts. A name that is just ".lnk" is still a
// shell link, while "url" without a dot is plain.
TEST(StoredFileKind, OnlyLowerCaseShortcutExtensionsAreShortcuts) {
  using K = os::StoredFileKind;
  const struct {
    const char* name;
    K kind;
  } cases[] = {{"a.url", K::InternetShortcut}, {"a.lnk", K::ShellLink}, {"a.URL", K::Plain}, {"a.Lnk", K::Plain},
               {"a.url.txt", K::Plain},        {"url", K::Plain},       {".lnk", K::ShellLink}, {"a.xls", K::Plain}};
  for (const auto& c : cases) EXPECT_EQ(os::StoredFileKindOf(c.name), c.kind) << c.name;
}

// docs holds a Cyrillic subfolder, a plain file, one link that resolves inside docs and one that
// escapes to other. Two mappings overlap: the deeper UNC prefix maps to other.
class MapLinkTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(docs / "Отчёты");
    fs::create_directories(other);
    Touch(docs / "Отчёты" / "план.xls");
    Touch(docs / "a.txt");
    Touch(other / "secret.txt");
    fs::create_symlink(other / "secret.txt", docs / "escape.txt");
    fs::create_symlink(docs / "a.txt", docs / "inside-link.txt");
    // The deeper "Deep" prefix comes last, so a match chosen by list order would land in docs;
    // only a longest-prefix choice reaches other.
    mappings = {{"\\\\FileServer\\Docs\\", docs}, {"D:\\Shared", shared}, {"\\\\FileServer\\Docs\\Deep\\", other}};
    fs::create_directories(shared);
    Touch(shared / "s.txt");
    // "Shared-private" begins with the text "Shared", which checks that a mapping matches whole
    // path components, not a string prefix.
    fs::create_directories(fs::path(temp.path()) / "Shared-private");
    Touch(temp.path() / "Shared-private" / "p.txt");
  }
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

  // temp must stay declared before docs, other and shared: members initialise in declaration
  // order, and those paths read temp.path().
  TempFolder temp;
  fs::path docs = temp.path() / "docs";
  fs::path other = temp.path() / "other";
  fs::path shared = temp.path() / "Shared";
  std::vector<os::LinkPathMapping> mappings;
};

// The mapping prefix is matched without regard to letter case or slash direction. The rest of the
// path must match the local folder's case, and the resolved file must still lie inside the mapped
// folder and be a regular file.
TEST_F(MapLinkTarget, MapsInsideTheFolderOnly) {
  const struct {
    const char* target;
    std::optional<fs::path> file;
  } cases[] = {
      {"\\\\FileServer\\Docs\\a.txt", docs / "a.txt"},
      {"\\\\fileserver\\DOCS\\a.txt", docs / "a.txt"},                  // letter case ignored
      {"//fileserver/docs/a.txt", docs / "a.txt"},                      // slash direction ignored
      {"\\\\FileServer\\Docs\\ОТЧЁТЫ\\план.xls", std::nullopt},          // the local folder's case counts
      {"\\\\FILESERVER\\docs\\Отчёты\\план.xls", docs / "Отчёты" / "план.xls"},
      {"\\\\FileServer\\Docs\\inside-link.txt", docs / "a.txt"},       // a link that stays inside
      {"\\\\FileServer\\Docs\\escape.txt", std::nullopt},              // a link that leaves
      {"\\\\FileServer\\Docs\\..\\other\\secret.txt", std::nullopt},   // ".." that leaves
      {"\\\\FileServer\\Docs\\Отчёты\\..\\a.txt", docs / "a.txt"},     // ".." that stays
      {"\\\\FileServer\\Docs\\Отчёты", std::nullopt},                  // a folder
      {"\\\\FileServer\\Docs\\", std::nullopt},
      {"\\\\FileServer\\Docs\\missing.txt", std::nullopt},
      {"\\\\FileServer\\Docs\\Deep\\secret.txt", other / "secret.txt"},  // the longest prefix wins
      {"d:\\shared\\s.txt", shared / "s.txt"},
      {"D:\\Shared-private\\p.txt", std::nullopt},                     // whole components only
      {"D:\\Shared", std::nullopt},
      {"C:\\Windows\\win.ini", std::nullopt},                          // no mapping
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto mapped = os::MapLinkTarget(c.target, mappings);
    // fs::canonical also resolves inside-link.txt to a.txt, which is the file the mapping is
    // expected to return.
    if (c.file)
      EXPECT_EQ(mapped, fs::canonical(*c.file));
    else
      EXPECT_EQ(mapped, std::nullopt);
  }
  // With no mappings at all, even a known prefix maps to nothing.
  EXPECT_EQ(os::MapLinkTarget("\\\\FileServer\\Docs\\a.txt", {}), std::nullopt);
  // A mapping whose local folder does not exist yields nullopt rather than a path to a missing
  // file.
  EXPECT_EQ(os::MapLinkTarget("\\\\x\\a.txt", {{"\\\\x\\", temp.path() / "absent"}}), std::nullopt);
}

// The scheme is matched without regard to case and only for http, https, ftp and mailto.
// Surrounding spaces and tabs are trimmed from the result, but a control byte elsewhere refuses
// the URL. Scheme-relative and scheme-less addresses are refused.
TEST(OpenableUrl, AllowsOnlyWebAndMailSchemes) {
  const struct {
    const char* url;
    std::optional<std::string> result;
  } cases[] = {
      {"http://a.b/c", "http://a.b/c"},
      {"HTTPS://a.b", "HTTPS://a.b"},
      {"  ftp://files.example.org/x \t", "ftp://files.example.org/x"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"javascript:alert(1)", std::nullopt},
      {"JavaScript:alert(1)", std::nullopt},
      {"data:text/html,<script>", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"\x01http://a", std::nullopt},
      {"ht\ttp://a", std::nullopt},
      {"//a.b/c", std::nullopt},
      {"www.example.org", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(os::OpenableUrl(c.url), c.result) << c.url;
}

}  // namespace
