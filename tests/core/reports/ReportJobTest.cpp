// The report job file, names, the queue count and the showing's rewrites.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/reports/ReportJob.h"
#include "platform/crypto/ProtectedValue.h"
#include "tests/support/TempFolder.h"

namespace {

// Only the permission bits are kept (the 07777 mask drops the file-type bits), so results compare
// directly with octal modes such as 0600.
unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// SilentReportObjectId is -1 and no function id is set, so the golden text expects an empty
// SilentReportFunctionId. The password holds a space, a semicolon and a quote, and the golden text
// expects them written as they are, unquoted.
TReportJob JobWithoutElement(const TempFolder& dir) {
  TReportJob job;
  job.DB.DatabaseType = 5;
  job.DB.DatabaseUserName = "portal";
  job.DB.DBPassword = "p a;ss\"";
  job.DB.Server = "db.local";
  job.DB.Port = 5432;
  job.DB.DatabaseName = "org";
  job.ConnectionPath = "/srv/kr/Connection.ini";
  job.SilentUserId = 3;
  job.SilentReportId = 12;
  job.SilentReportObjectType = 0;
  job.SilentReportObjectId = -1;
  job.Language = "/srv/kr/Languages/English.ini";
  job.OutputFile = (dir / "English.ini" / "0--1-12.html").string();
  return job;
}

}  // namespace

TEST(ReportJob, NamesAndInputs) {
  // The numbers are joined with '-', so a negative id gives a double dash: 0, -1, 12 becomes
  // 0--1-12.
  EXPECT_EQ(ReportName(0, -1, 12), "0--1-12");
  EXPECT_EQ(ReportName(20, 7, 3, 2), "20-7-3-2");
  EXPECT_EQ(ParseReportInput("ElementId", "-1"), -1);
  EXPECT_EQ(ParseReportInput("ElementId", "41"), 41);
  // Each of these must throw: empty, letters, a trailing letter, a leading space, a fraction, a
  // value beyond int range and a path piece.
  for (const char* bad : {"", "abc", "7x", " 7", "1.5", "99999999999", "../x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseReportInput("ElementId", bad), std::invalid_argument);
  }
}

TEST(ReportJob, GoldenJobIsNewAndPrivate) {
  TempFolder dir;
  const auto file = dir / "0--1-12.ini";
  // The file does not exist yet, so the expected text is the whole file, section by section, with
  // a blank line between the two sections.
  WriteReportJob(file, JobWithoutElement(dir));
  EXPECT_EQ(dir.Read("0--1-12.ini"),
            "[DB]\nDatabaseType=5\nDatabaseUserName=portal\nDBPassword=p a;ss\"\nServer=db.local\nPort=5432\n"
            "DatabaseName=org\nConnectionPath=/srv/kr/Connection.ini\n\n"
            "[Report]\nSilentUserId=3\nSilentReportId=12\nSilentReportObjectType=0\nSilentReportObjectId=-1\n"
            "SilentReportFunctionId=\nLanguage=/srv/kr/Languages/English.ini\nOutputFile=" +
                (dir / "English.ini" / "0--1-12.html").string() + "\n");
  // A newly written job file is readable and writable by its owner alone.
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(ReportJob, AnExistingJobKeepsItsOtherKeysAndMode) {
  TempFolder dir;
  // The existing file has a section the writer does not know and an extra key in [Report]. Its
  // mode is set to 0640 so the test can see that a rewrite keeps the mode rather than applying
  // 0600.
  dir.Write("0--1-12.ini", "[Generator]\nPriority=high\n[Report]\nSilentReportId=99\nNote=kept\n");
  ::chmod((dir / "0--1-12.ini").c_str(), 0640);
  WriteReportJob(dir / "0--1-12.ini", JobWithoutElement(dir));
  const std::string text = dir.Read("0--1-12.ini");
  EXPECT_NE(text.find("[Generator]\nPriority=high\n"), std::string::npos);
  EXPECT_NE(text.find("SilentReportId=12\nNote=kept\n"), std::string::npos);
  // The old value 99 appears nowhere, so SilentReportId was replaced in place, not added as a
  // second key.
  EXPECT_EQ(text.find("99"), std::string::npos);
  EXPECT_EQ(ModeOf(dir / "0--1-12.ini"), 0640u);
  // Nothing but the job is left in the queue: the temporary name never counted as a job.
  EXPECT_EQ(CountQueuedJobs(dir.path()), 1);
}

TEST(ReportJob, QueueFolderIsPrivateAndCountsIniInAnyCase) {
  TempFolder dir;
  const auto queue = dir / "queue";
  CreateQueueFolder(queue);
  EXPECT_EQ(ModeOf(queue), 0700u);
  // A second call on an existing folder does not throw and does not change it.
  CreateQueueFolder(queue);  // already there: kept
  for (const char* name : {"a.ini", "B.INI", "c.Ini", "d.ini.tmp", "e.txt", ".f.ini.tmp1-0", "ini"})
    std::ofstream(queue / name) << "x";
  std::filesystem::create_directory(queue / "g.ini");
  // a.ini, B.INI and c.Ini count in any letter case, and the folder g.ini makes the fourth.
  // Temporary suffixes, other extensions and a bare "ini" do not count.
  EXPECT_EQ(CountQueuedJobs(queue), 4);
  EXPECT_EQ(CountQueuedJobs(dir / "missing"), 0);
  EXPECT_THROW(CreateQueueFolder(dir / "no" / "queue"), std::runtime_error);
}

// Server.ini is read again on every call, so a rewritten file is seen at once. With no
// DatabaseType key the type comes back as 6.
TEST(ReportJob, DatabaseSectionIsReadAtEachRequest) {
  TempFolder dir;
  dir.Write("Server.ini", "[DB]\nDatabaseUserName=first\n");
  EXPECT_EQ(ReportJobDatabase(dir.path()).DatabaseUserName, "first");
  EXPECT_EQ(ReportJobDatabase(dir.path()).DatabaseType, 6);
  dir.Write("Server.ini", "[DB]\nDatabaseUserName=second\nDBPassword=" +
                              crypto::ProtectValue("secret", dir / "Server.key") + "\n");
  const auto db = ReportJobDatabase(dir.path());
  EXPECT_EQ(db.DatabaseUserName, "second");
  EXPECT_EQ(db.DBPassword, "secret");  // the job carries the clear value
  // A protected password from another machine's key cannot be opened here: no job with a wrong password.
  TempFolder other;
  // The value is protected under a key file in another folder, so the key beside this Server.ini
  // cannot open it.
  dir.Write("Server.ini", "[DB]\nDBPassword=" + crypto::ProtectValue("secret", other / "Server.key") + "\n");
  EXPECT_THROW(ReportJobDatabase(dir.path()), std::runtime_error);
}

TEST(ReportJob, ResultIsDecodedByMarkElseByTheEightBitRule) {
  TempFolder dir;
  // The UTF-16LE bytes are given an explicit length of 10 so that their embedded NUL bytes are
  // kept. Without a mark, valid UTF-8 is returned unchanged, and the last case's bytes are
  // expected to come out as the UTF-8 text shown.
  const struct { const char* name; std::string bytes; std::string text; } cases[] = {
      {"utf8bom", "\xEF\xBB\xBF<p>\xD0\x96</p>", "<p>\xD0\x96</p>"},
      {"utf16le", std::string("\xFF\xFE<\0p\0>\0\x16\x04", 10), "<p>\xD0\x96"},
      {"utf8", "<p>\xD0\x96</p>", "<p>\xD0\x96</p>"},
      {"cp1251", "<p>\xC6</p>", "<p>\xD0\x96</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    EXPECT_EQ(ReadReportHtml(dir / c.name), c.text);
  }
  // A missing file is an error, not an empty page.
  EXPECT_THROW(ReadReportHtml(dir / "missing.html"), std::runtime_error);
}

// A double-quoted src starting with images/ is expected to be rewritten in any case of the
// attribute or the folder name, and is prefixed with the given text. Each .jpg suffix in any case
// is lower-cased and followed by ? and the stamp, then a dot and the number (1234 gives ".1234").
// Single-quoted sources and .jpeg are left alone.
TEST(ReportJob, RewritesPicturesAndJpgSuffixesInAnyCase) {
  const std::string images = "src=\"temp/English.ini/images/";
  const struct { const char* html; const char* shown; } cases[] = {
      {"<img SRC=\"images/a.JPG\">", "<img src=\"temp/English.ini/images/a.jpg?16.12.2026 10:00:00.1234\">"},
      {"<img src=\"Images/b.png\">", "<img src=\"temp/English.ini/images/b.png\">"},
      {"<img src='images/c.png'>", "<img src='images/c.png'>"},
      {"scan.Jpg and x.jpeg", "scan.jpg?16.12.2026 10:00:00.1234 and x.jpeg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(RewriteReportHtml(c.html, images, "16.12.2026 10:00:00", 1234), c.shown);
  }
}

// The names are recorded as the browser asks for them, so the /temp route, which compares the decoded request
// path, finds them; a name that would leave images/ is not recorded at all.
TEST(ReportJob, PictureNamesAreTheFilesTheBrowserAsksFor) {
  // A name is decoded once for HTML entities and once for percent escapes, and the query and
  // fragment are dropped. For example, &#x41;%2541 gives "A" plus "%41", and %41 is not decoded
  // again. Names that hold a slash, "..", a control character or a bad escape are dropped, and so
  // is an empty name.
  const struct {
    const char* html;
    std::vector<std::string> names;
  } cases[] = {
      {"<img src=\"images/a.jpg\"><IMG SRC=\"Images/b.png\">", {"a.jpg", "b.png"}},
      {"<img src=\"images/Pic%20Two.jpg\">", {"Pic Two.jpg"}},
      {"<img src=\"images/a&amp;b.jpg\">", {"a&b.jpg"}},
      {"<img src=\"images/&#x41;%2541.jpg?v=2#top\">", {"A%41.jpg"}},  // each decoded once
      {"<img src=\"images/%D0%B4.jpg\">", {"\xD0\xB4.jpg"}},
      {"<img src=\"images/..%2Fr.html\"><img src=\"images/sub/c.jpg\"><img src=\"images/%2E%2E\">", {}},
      {"<img src=\"images/%0A.jpg\"><img src=\"images/%zz.jpg\"><img src=\"images/\">", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(ReportPictureNames(c.html), c.names);
  }
}
