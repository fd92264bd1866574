/*
 * Tests IniFile against real files in a temporary folder. The tests cover lookup rules, in-place
 * edits that keep the rest of a hand-written file, encodings, refused values, batched Update, two
 * writers, failures that name the path, kept permissions, crash safety under a killed child
 * process, and refusal to write a server-owned file through a link. Most tests write exact bytes
 * with WriteBytes and compare whole files with ReadBytes, so line endings, blank lines and spacing
 * are all checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ini/IniFile.h"
#include "tests/support/TempFolder.h"

using ini::IniFile;
namespace fs = std::filesystem;

namespace {

using TempDir = TempFolder;

void WriteBytes(const fs::path& p, std::string_view bytes) {
  // Binary mode keeps "\r\n" unchanged; an existing file is truncated.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Returns the whole file; a missing file gives an empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(IniFile, ReadRules) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  WriteBytes(file,
             "; a comment\r\n"
             "orphan=before any section\r\n"
             "[Server]\r\n"
             "  Port =  9090  \r\n"
             "port=1111\r\n"
             "Name=\"  quoted  \"\r\n"
             "Single='x'\r\n"
             "Mixed=\"x'\r\n"
             "Inner=a \"b\" c\r\n"
             "Empty=\r\n"
             "just a line\r\n"
             ";Commented=1\r\n"
             "Eq=a=b\r\n"
             "[ mail ]\r\n"
             "Flag=2\r\n"
             "Zero=0\r\n"
             "Word=abc\r\n"
             "Trail=12x\r\n"
             "Neg=-5\r\n"
             "Big=99999999999\r\n"
             "[SERVER]\r\n"
             "Second=ignored: the first section of a name wins\r\n");
  const IniFile f(file);
  const struct {
    const char *section, *key, *expected;
  } strings[] = {
      {"server", "PORT", "9090"},          // names without regard to case, value trimmed
      {"Server", "Name", "  quoted  "},    // one pair of quotes dropped, blanks inside kept
      {"Server", "Single", "x"},
      {"Server", "Mixed", "\"x'"},         // quotes that do not pair stay
      {"Server", "Inner", "a \"b\" c"},
      {"Server", "Empty", ""},
      {"Server", "Eq", "a=b"},             // the key ends at the first "="
      {"Server", "just a line", "def"},    // a line without "=" is no key
      {"Server", ";Commented", "def"},
      {"Server", "Second", "def"},
      {"Mail", "Flag", "2"},               // section name trimmed
      {"Nowhere", "Port", "def"},
      {"", "orphan", "def"},
  };
  for (const auto& c : strings) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // The default "def" shows each lookup that finds no key.
    EXPECT_EQ(f.ReadString(c.section, c.key, "def"), c.expected);
  }
  // The value "  9090  " is trimmed before it is converted.
  EXPECT_EQ(f.ReadInteger("Server", "Port", 1), 9090);
  const struct {
    const char* key;
    int asInt;
    bool asBool;
  } numbers[] = {
      {"Flag", 2, true},   {"Zero", 0, false},    {"Word", 7, true},     {"Trail", 7, true},
      {"Neg", -5, true},   {"Big", 7, true},      {"Missing", 7, true},
  };
  // Zero reads as false; Word, Trail and Big are not whole ints in range, so both reads fall back
  // to the defaults 7 and true.
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(f.ReadInteger("Mail", c.key, 7), c.asInt);
    EXPECT_EQ(f.ReadBool("Mail", c.key, true), c.asBool);
  }
  // A non-numeric value takes the bool default too; it does not count as true.
  EXPECT_FALSE(f.ReadBool("Mail", "Word", false));
  // Sections are listed in file order with the first spelling. The later "[SERVER]" adds none, and
  // the lines before the first header form no section.
  EXPECT_EQ(f.ReadSections(), (std::vector<std::string>{"Server", "mail"}));
  // Keys come from the first section of the name only, in file order. The repeated "port", the
  // line without "=" and the commented line are not listed.
  EXPECT_EQ(f.ReadSection("server"), (std::vector<std::string>{"Port", "Name", "Single", "Mixed", "Inner", "Empty",
                                                                "Eq"}));
  EXPECT_TRUE(f.ValueExists("SERVER", "empty"));
  EXPECT_FALSE(f.ValueExists("Server", "nothing"));
}

TEST(IniFile, MissingFileReadsAsDefaultsAndIsCreatedByTheFirstWrite) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  IniFile f(file);
  EXPECT_FALSE(f.Exists());
  EXPECT_EQ(f.ReadString("Server", "Port", "8077"), "8077");
  EXPECT_EQ(f.ReadInteger("Server", "Port", 8077), 8077);
  // Reads alone never create the file.
  EXPECT_FALSE(fs::exists(file));
  f.WriteInteger("Settings", "DefaultStringColWidth", 255);
  f.WriteString("Config", "Language", "/opt/portal/Languages/Russian.ini");
  f.WriteString("Settings", "Other", "x");
  // A new file uses "\n" and a blank line between sections, and Other joins the existing Settings
  // section after its last key.
  EXPECT_EQ(ReadBytes(file),
            "[Settings]\nDefaultStringColWidth=255\nOther=x\n\n[Config]\nLanguage=/opt/portal/Languages/Russian.ini\n");
  // A fresh object reads back the written value, with names looked up without regard to case.
  EXPECT_EQ(IniFile(file).ReadInteger("settings", "defaultstringcolwidth", 0), 255);
}

TEST(IniFile, WriteChangesOnlyItsOwnKey) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  const std::string original =
      "; Server settings, edited by hand\r\n"
      "[Server]\r\n"
      "Port=8077\r\n"
      "  ; keep this note\r\n"
      "Unknown = stays as it was   \r\n"
      "\r\n"
      "[Custom]\r\n"
      "whatever=1\r\n"
      "no equals sign here\r\n"
      "\r\n"
      "[Mail]\r\n"
      "CheckMessages=1\r\n"
      "\r\n"
      "; trailing comment\r\n";
  WriteBytes(file, original);
  IniFile f(file);

  f.WriteString("SERVER", "port", "9000");  // replaced in place, the stored spelling of the key kept
  std::string expected = original;
  // 9 is the length of "Port=8077"; the rest of the file, comments included, stays byte for byte.
  expected.replace(expected.find("Port=8077"), 9, "Port=9000");
  EXPECT_EQ(ReadBytes(file), expected);

  f.WriteString("Mail", "FromAddress", "portal@example.com");  // after the section's last key
  // 17 is the length of "CheckMessages=1\r\n", so the new line goes before the blank line and uses
  // the file's "\r\n".
  expected.insert(expected.find("CheckMessages=1\r\n") + 17, "FromAddress=portal@example.com\r\n");
  EXPECT_EQ(ReadBytes(file), expected);

  f.WriteString("Settings", "DefaultStringColWidth", "255");  // a new section goes to the end
  expected += "\r\n[Settings]\r\nDefaultStringColWidth=255\r\n";
  EXPECT_EQ(ReadBytes(file), expected);

  f.DeleteKey("mail", "fromaddress");
  expected.erase(expected.find("FromAddress=portal@example.com\r\n"), 32);
  EXPECT_EQ(ReadBytes(file), expected);
}

TEST(IniFile, KeepsAUtf8MarkAndWritesUtf8) {
  TempDir dir;
  const fs::path marked = dir.path() / "marked.ini";
  WriteBytes(marked, "\xEF\xBB\xBF[Config]\nLanguage=Русский\n");
  IniFile m(marked);
  EXPECT_EQ(m.ReadString("Config", "Language", ""), "Русский");
  m.WriteString("Config", "Other", "Да");
  // The byte-order mark and the "\n" endings are both kept.
  EXPECT_EQ(ReadBytes(marked), "\xEF\xBB\xBF[Config]\nLanguage=Русский\nOther=Да\n");

  const fs::path cp1251 = dir.path() / "windows.ini";
  WriteBytes(cp1251, "[Config]\r\nName=\xC4\xE0\r\n");  // "Да" in Windows-1251
  IniFile w(cp1251);
  EXPECT_EQ(w.ReadString("Config", "Name", ""), "Да");
  w.WriteString("Config", "Port", "1");
  // The legacy bytes are rewritten as UTF-8, and the "\r\n" endings stay.
  EXPECT_EQ(ReadBytes(cp1251), "[Config]\r\nName=Да\r\nPort=1\r\n");

  const fs::path utf16 = dir.path() / "unicode.ini";
  // Little-endian UTF-16 with a byte-order mark. The length 24 is given because the literal
  // contains zero bytes that would otherwise end the string early.
  WriteBytes(utf16, std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\x14\x04\x30\x04\r\0\n\0", 24));
  EXPECT_EQ(IniFile(utf16).ReadString("a", "K", ""), "Да");
}

TEST(IniFile, RefusesValuesThatWouldAddLines) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  WriteBytes(file, "[DB]\nDatabaseName=a\n");
  IniFile f(file);
  // Each refused write throws before touching the file: a value with line breaks, a key with "=",
  // a section name with "]" and a newline, and an empty key.
  EXPECT_THROW(f.WriteString("DB", "DatabaseName", "x\n[Settings]\nPasswordPassPhrase=y"), ini::IniError);
  EXPECT_THROW(f.WriteString("DB", "Bad=Key", "x"), ini::IniError);
  EXPECT_THROW(f.WriteString("DB]\n[X", "Key", "x"), ini::IniError);
  EXPECT_THROW(f.WriteString("DB", "", "x"), ini::IniError);
  EXPECT_EQ(ReadBytes(file), "[DB]\nDatabaseName=a\n");
}

TEST(IniFile, UpdateWritesOnceOrNotAtAll) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  IniFile f(file);
  f.Update([](IniFile& ini) {
    ini.WriteInteger("Server", "Port", 8077);
    ini.WriteBool("SSL", "EnableSSL", false);
    EXPECT_EQ(ini.ReadInteger("Server", "Port", 0), 8077);  // the object shows its pending writes
  });
  // Both writes inside Update land in one save, and each new section follows a blank line.
  EXPECT_EQ(ReadBytes(file), "[Server]\nPort=8077\n\n[SSL]\nEnableSSL=0\n");
  // When the callback throws, the exception passes through and the file is left as it was.
  EXPECT_THROW(f.Update([](IniFile& ini) {
    ini.WriteInteger("Server", "Port", 1);
    throw std::runtime_error("user cancelled");
  }),
               std::runtime_error);
  EXPECT_EQ(ReadBytes(file), "[Server]\nPort=8077\n\n[SSL]\nEnableSSL=0\n");
  // The object's own view drops the cancelled write too.
  EXPECT_EQ(f.ReadInteger("Server", "Port", 0), 8077);
}

TEST(IniFile, AWriteKeepsAnotherWritersKeys) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  // The second object read the file before the first write. Its save must still keep Language, so
  // a write cannot simply dump the object's stale copy.
  IniFile first(file), second(file);  // both read the missing file
  first.WriteString("Config", "Language", "a");
  second.WriteString("Settings", "DefaultStringColWidth", "255");
  const IniFile now(file);
  EXPECT_EQ(now.ReadString("Config", "Language", ""), "a");
  EXPECT_EQ(now.ReadString("Settings", "DefaultStringColWidth", ""), "255");
}

TEST(IniFile, FailedWritesNameTheFileAndLoseNothing) {
  TempDir dir;
  IniFile nowhere(dir.path() / "missing-folder" / "Server.ini");
  try {
    nowhere.WriteString("Server", "Port", "1");
    FAIL() << "no error";
  } catch (const ini::IniError& e) {
    // The error message must include the path that failed.
    EXPECT_NE(std::string(e.what()).find("missing-folder/Server.ini"), std::string::npos) << e.what();
  }
  // A folder where the file goes: no write can replace it, whoever runs the test.
  const fs::path taken = dir.path() / "taken" / "Server.ini";
  fs::create_directories(taken);
  WriteBytes(taken / "keep.txt", "kept");
  // The target path is a directory, so replacing it must fail.
  IniFile f(taken);
  try {
    f.WriteString("Server", "Port", "2");
    FAIL() << "no error";
  } catch (const ini::IniError& e) {
    EXPECT_NE(std::string(e.what()).find("taken/Server.ini"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_EQ(ReadBytes(taken / "keep.txt"), "kept");
  EXPECT_EQ(f.ReadInteger("Server", "Port", 0), 0);  // the failed value is not kept either
  // Only "taken" may remain in the parent folder, so no temporary file is left.
  for (const auto& e : fs::directory_iterator(taken.parent_path()))
    EXPECT_EQ(e.path(), taken) << "left behind";  // no temporary file either
}

TEST(IniFile, KeepsPermissionBits) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  WriteBytes(file, "[A]\nb=1\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  IniFile(file).WriteString("A", "b", "2");
  // Replacing the file keeps mode 0600 rather than the process default.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A writer killed at any moment leaves either the old file or the new one, whole.
TEST(IniFile, CrashSafeWrite) {
  TempDir dir;
  const fs::path file = dir.path() / "Server.ini";
  // A 200000-byte value makes each write long, so a kill is likely to land in the middle of one.
  const std::string big(200000, 'x');
  IniFile(file).WriteString("Data", "Value", "old" + big);
  for (int round = 0; round < 8; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IniFile f(file);
      // The child alternates old and new values forever and only stops when killed.
      for (int i = 0;; ++i) f.WriteString("Data", "Value", (i % 2 ? "old" : "new") + big);
    }
    // The sleep grows from 5 to 54 ms, so the kills land at different points of a write.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const IniFile after(file);
    const std::string value = after.ReadString("Data", "Value", "");
    // Any other value would mean a torn or mixed file.
    EXPECT_TRUE(value == "old" + big || value == "new" + big) << "round " << round << ": " << value.size();
  }
  // The next write clears what the killed writers left behind.
  IniFile(file).WriteString("Data", "Value", "done");
  // Only Server.ini may remain, so temporary files from the killed writers are gone after the next
  // write.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "Server.ini") << entry.path();
}

// A file of the server's own is never written through a link: the link is refused and its target kept, while a
// settings file's link is followed as before.
TEST(IniFile, AServerOwnFileIsNotWrittenThroughALink) {
  TempFolder dir;
  dir.Write("Server.ini", "[Server]\nPort=8080\n");
  // job.ini is a symbolic link to Server.ini.
  fs::create_symlink(dir / "Server.ini", dir / "job.ini");
  ini::IniFile job(dir / "job.ini", 0600, ini::FileKind::ServerOwn);
  EXPECT_THROW(job.WriteString("DB", "DBPassword", "x"), ini::IniError);
  // The lower-level ReplaceFileAtomically refuses the link for ServerOwn as well.
  EXPECT_THROW(ini::ReplaceFileAtomically(dir / "job.ini", "x", 0600, ini::FileKind::ServerOwn), ini::IniError);
  EXPECT_EQ(dir.Read("Server.ini"), "[Server]\nPort=8080\n");
  EXPECT_TRUE(fs::is_symlink(dir / "job.ini"));
  // A plain, unlinked ServerOwn file is created and written normally.
  ini::IniFile own(dir / "own.ini", 0600, ini::FileKind::ServerOwn);
  own.WriteString("DB", "Server", "db");
  EXPECT_EQ(ini::IniFile(dir / "own.ini").ReadString("DB", "Server", ""), "db");
}
