/*
 * Drives the autostart functions against a desktop entry in a temporary folder. Registering writes
 * the entry, checking reads its Exec key back and compares it with a program path, and removing
 * deletes the file. Separate tests round-trip the quoting of the Exec value, read entries whose
 * text comes from elsewhere, and work out the default entry location from the environment. Each
 * check against a file depends on the calls made before it in the same test.
 */
#include "platform/os/Autostart.h"

#include "platform/os/OsError.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(Autostart, RegistersChecksAndRemovesTheEntry) {
  TempFolder temp;
  // The autostart folder does not exist yet, so the register call below must create it before the
  // file can be read back.
  const fs::path entry = temp.path() / "autostart" / "kr_service.desktop";
  // The space in the path is why the Exec value in the expected text is wrapped in double quotes.
  const fs::path program = "/opt/Korvel Portal/kr_service";
  EXPECT_FALSE(os::IsAutostartRegistered(entry, program));
  os::RegisterAutostart(entry, program);
  std::ifstream in(entry);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nName=kr_service\nExec=\"/opt/Korvel Portal/kr_service\"\n"
            "Terminal=false\n");
  EXPECT_TRUE(os::IsAutostartRegistered(entry, program));
  // The only difference here is letter case, and the comparison still fails.
  EXPECT_FALSE(os::IsAutostartRegistered(entry, "/opt/korvel portal/kr_service"));  // letter case counts
  EXPECT_FALSE(os::IsAutostartRegistered(entry, "/opt/Korvel Portal/kr_service2"));
  EXPECT_FALSE(os::IsAutostartRegistered(entry, "/old/place/kr_service"));

  os::RegisterAutostart(entry, "/new/kr_service");  // replaces
  EXPECT_TRUE(os::IsAutostartRegistered(entry, "/new/kr_service"));
  EXPECT_FALSE(os::IsAutostartRegistered(entry, program));
  // Exactly one file in the folder after a second registration: the entry was replaced in place,
  // with no side file left.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator{}), 1);

  os::RemoveAutostart(entry);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(os::IsAutostartRegistered(entry, "/new/kr_service"));
  // Removing an entry that is already gone does not throw.
  EXPECT_NO_THROW(os::RemoveAutostart(entry));

  // A file where the folder should be holds no entry: removing finds nothing, registering says why it cannot.
  fs::remove_all(entry.parent_path());
  // A regular file named autostart now stands where the entry's parent folder would be.
  temp.Write("autostart", "not a folder");
  EXPECT_NO_THROW(os::RemoveAutostart(entry));
  EXPECT_THROW(os::RegisterAutostart(entry, program), os::OsError);
  // The failed registration left that file and its contents as they were.
  EXPECT_EQ(temp.Read("autostart"), "not a folder");
}

TEST(Autostart, QuotesTheProgramAsDesktopEntriesRequire) {
  const struct {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/opt/k/kr_service", R"("/opt/k/kr_service")"},
      {"/opt/my dir/kr_service", R"("/opt/my dir/kr_service")"},
      {"/opt/a\"b/kr_service", R"("/opt/a\\"b/kr_service")"},
      {"/opt/$HOME/`x`/kr_service", R"("/opt/\\$HOME/\\`x\\`/kr_service")"},
      {"/opt/a\\b/kr_service", R"("/opt/a\\\\b/kr_service")"},
      {"/opt/100%/kr_service", R"("/opt/100%%/kr_service")"},
      {"/opt/портал/kr_service", R"("/opt/портал/kr_service")"},
  };
  // Each pair is checked both ways. a"b becomes a\\"b, $ and backtick each gain two backslashes, a
  // single backslash becomes four, % becomes %%, and Cyrillic passes through unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(os::AutostartExecValue(c.program), c.exec);
    EXPECT_EQ(os::AutostartExecProgram(c.exec), c.program);
  }
  TempFolder temp;
  // A newline in the program path is refused with OsError rather than written.
  EXPECT_THROW(os::RegisterAutostart(temp.path() / "a.desktop", "/opt/a\nb/kr_service"), os::OsError);
  std::ofstream(temp.path() / "file") << "x";
  // The parent of the entry is a regular file, so the folder cannot be made.
  EXPECT_THROW(os::RegisterAutostart(temp.path() / "file" / "a.desktop", "/opt/kr_service"), os::OsError);
}

TEST(Autostart, ReadsEntriesWrittenByOthers) {
  const struct {
    const char* what;
    const char* text;
    bool registered;
  } cases[] = {
      {"unquoted", "[Desktop Entry]\nExec=/opt/k/kr_service\n", true},
      {"blanks around the sign", "[Desktop Entry]\nType=Application\nExec = \"/opt/k/kr_service\"\n", true},
      {"CR LF lines", "[Desktop Entry]\r\nExec=/opt/k/kr_service\r\n", true},
      {"an argument", "[Desktop Entry]\nExec=\"/opt/k/kr_service\" --home /x\n", false},
      {"a field code", "[Desktop Entry]\nExec=/opt/k/kr_service %U\n", false},
      {"another group", "[Desktop Action a]\nExec=/opt/k/kr_service\n", false},
      {"no Exec", "[Desktop Entry]\nType=Application\n", false},
      {"open quote", "[Desktop Entry]\nExec=\"/opt/k/kr_service\n", false},
      {"a comment", "[Desktop Entry]\n#Exec=/opt/k/kr_service\n", false},
  };
  TempFolder temp;
  for (const auto& c : cases) {
    // trunc rewrites the same file for each case, so no earlier text is left behind.
    std::ofstream(temp.path() / "e.desktop", std::ios::trunc) << c.text;
    EXPECT_EQ(os::IsAutostartRegistered(temp.path() / "e.desktop", "/opt/k/kr_service"), c.registered) << c.what;
  }
}

TEST(Autostart, LivesInTheUsersConfigFolder) {
  // Copied into a string before setenv or unsetenv, since those calls may reuse the storage that
  // getenv returned.
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(os::DefaultAutostartEntry(), "/tmp/cfg/autostart/kr_service.desktop");
  unsetenv("XDG_CONFIG_HOME");
  // With XDG_CONFIG_HOME unset, the location falls back to .config under HOME.
  EXPECT_EQ(os::DefaultAutostartEntry(), fs::path(std::getenv("HOME")) / ".config/autostart/kr_service.desktop");
  if (oldXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
