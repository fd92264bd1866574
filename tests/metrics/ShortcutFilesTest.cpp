// The attach dialog's shortcut files and the rule by which a stored file is opened: names made from links, the
// shortcut written for each kind of link, the dialog's save button, and what opening does by extension, with the
// [LinkPaths] mapping of shell-link targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/cards/StoredFiles.h"
#include "core/settings/LinkPathSettings.h"
#include "metrics/AddDataUnit.h"
#include "platform/os/InternetShortcut.h"
#include "platform/os/ShellLink.h"
#include "platform/os/Text8Bit.h"
#include "tests/metrics/MetricsPageFixture.h"

namespace {

namespace fs = std::filesystem;
using A = TStoredFileOpening::TAction;

// Writes the bytes unchanged in binary mode, creating any missing parent folders first, so tests
// can place files in folders that SetUp never makes.
void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Each case pairs a link with whether LinkShortcutFor makes an Internet shortcut and the name it
// gives. Colons, slashes, backslashes, question marks, equals signs and the quote-like symbols
// each become one underscore before ".url" or ".lnk" is appended, and a one-character link falls
// back to "temp.lnk".
TEST(LinkShortcut, NamesAndKindsFollowTheLink) {
  const struct {
    std::string Link;
    bool Url;
    std::string Name;
  } cases[] = {
      {"http://a.b/c?d=e", true, "http___a.b_c_d_e.url"},
      {"HtTp:x", true, "HtTp_x.url"},         // six characters, any letter case
      {"http:", false, "http_.lnk"},          // five characters are not enough
      {"a", false, "temp.lnk"},
      {"\\\\server\\share\\doc.xls", false, "__server_share_doc.xls.lnk"},
      {"C:\\d\\f.txt", false, "C__d_f.txt.lnk"},
      {"<>*|'+=;\"", false, "_________.lnk"},
      {"ftp://x.y/z", false, "ftp___x.y_z.lnk"},  // only "http" makes an Internet shortcut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Link);
    const TLinkShortcut s = LinkShortcutFor(c.Link);
    EXPECT_EQ(s.InternetShortcut, c.Url);
    EXPECT_EQ(s.FileName, c.Name);
  }
  // A link longer than a file name may be keeps its extension and is cut at a character.
  const TLinkShortcut longOne = LinkShortcutFor("http://x/" + std::string(300, 'a') + "я");
  // size() counts the bytes of the UTF-8 name, so the name stays within 255 bytes although the
  // link has over 300 characters.
  EXPECT_LE(longOne.FileName.size(), 255u);
  EXPECT_TRUE(longOne.FileName.ends_with(".url"));
  // The name mixes ASCII with two-byte UTF-8 letters, and the check is only that the name produced
  // is still valid UTF-8.
  const TLinkShortcut cyrillic = LinkShortcutFor(std::string("\\\\s\\") + std::string(150, 'x') + "яяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяя");
  EXPECT_TRUE(os::IsValidUtf8(cyrillic.FileName));
}

// Each test gets a temporary root with a "docs" folder holding plan.doc and a secret.txt outside
// it. Open writes a stored file into the session folder and plans how it would be opened with the
// current mappings.
class OpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.path();
    session_ = root_ / "session";
    docs_ = root_ / "docs";
    Write(docs_ / "plan.doc", "plan");
    Write(root_ / "secret.txt", "secret");
    // The only [LinkPaths] mapping. secret.txt lies beside docs_, not under it, so reaching it
    // needs a ".." step out of the mapped folder.
    mappings_ = {{"\\\\fileserver\\docs\\", docs_}};
  }
  TStoredFileOpening Open(const std::string& name, const std::string& bytes) {
    Write(session_ / name, bytes);
    return PlanStoredFileOpening(session_ / name, mappings_);
  }
  // Builds shell-link bytes whose working directory is the target's folder part, for example
  // "\\fileserver\docs\" for "\\fileserver\docs\plan.doc".
  std::string Link(const std::string& target) { return os::BuildShellLink(target, os::LinkFolderPart(target)); }

  TempFolder temp_{"kr-opening"};
  fs::path root_, session_, docs_;
  std::vector<os::LinkPathMapping> mappings_;
};

TEST_F(OpeningTest, EachExtensionOpensItsOwnWay) {
  const std::string url = os::BuildInternetShortcut("https://intranet.example/a?b=c");
  // A lower-case ".url" is read for its address, and the plan carries the address as its text with
  // no file.
  EXPECT_EQ(Open("a.url", url), (TStoredFileOpening{A::OpenAddress, {}, "https://intranet.example/a?b=c"}));
  // Upper-case extensions are plain files.
  EXPECT_EQ(Open("b.URL", url), (TStoredFileOpening{A::Download, session_ / "b.URL", "b.URL"}));
  EXPECT_EQ(Open("c.LNK", Link("\\\\fileserver\\docs\\plan.doc")),
            (TStoredFileOpening{A::Download, session_ / "c.LNK", "c.LNK"}));
  EXPECT_EQ(Open("report.txt", "x"), (TStoredFileOpening{A::Download, session_ / "report.txt", "report.txt"}));
  // A link to a mapped share sends the target under its own name.
  const auto mapped = Open("plan.lnk", Link("\\\\FileServer\\Docs\\plan.doc"));
  EXPECT_EQ(mapped.Action, A::Download);
  // The prefix still matches although "FileServer\Docs" differs in letter case. canonical compares
  // the real paths, because the planned path may be spelled differently from docs_ / "plan.doc".
  EXPECT_EQ(fs::canonical(mapped.File), fs::canonical(docs_ / "plan.doc"));
  EXPECT_EQ(mapped.Text, "plan.doc");
}

// Every failure becomes a Message plan with no file. An unparsable or truncated link (the first 90
// bytes of a valid one) reports an empty target. A target outside the mappings, one that is
// missing, or one that leaves the mapped folder through ".." is reported as written. A javascript:
// address or an empty one in a ".url" is refused.
TEST_F(OpeningTest, LinksThatLeadNowhereOrAnywhereElseOpenNothing) {
  const struct {
    std::string Name, Bytes, Message;
  } cases[] = {
      {"unmapped.lnk", Link("C:\\x\\y.doc"), "File not found: \"C:\\x\\y.doc\""},
      {"missing.lnk", Link("\\\\fileserver\\docs\\gone.doc"), "File not found: \"\\\\fileserver\\docs\\gone.doc\""},
      {"escape.lnk", Link("\\\\fileserver\\docs\\..\\secret.txt"),
       "File not found: \"\\\\fileserver\\docs\\..\\secret.txt\""},
      {"garbage.lnk", "not a shell link at all", "File not found: \"\""},
      {"cut.lnk", Link("\\\\fileserver\\docs\\plan.doc").substr(0, 90), "File not found: \"\""},
      {"script.url", os::BuildInternetShortcut("javascript:alert(1)"),
       "The address cannot be opened: \"javascript:alert(1)\""},
      {"empty.url", "[InternetShortcut]\r\n", "The address cannot be opened: \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Open(c.Name, c.Bytes), (TStoredFileOpening{A::Message, {}, c.Message}));
  }
  // Without [LinkPaths] no target opens.
  mappings_.clear();
  // The same link that opened in the first test now yields only a message.
  EXPECT_EQ(Open("plan.lnk", Link("\\\\fileserver\\docs\\plan.doc")).Action, A::Message);
}

// ReadShellLink fills the record's target, working directory, arguments and target file name from
// the link file. A link file that does not exist leaves TargetPath empty.
TEST_F(OpeningTest, ShellLinkRecordIsFilledFromTheLinkFile) {
  Write(session_ / "w.lnk", Link("\\\\fileserver\\docs\\plan.doc"));
  TShellLinkRecord record;
  record.LinkFile = (session_ / "w.lnk").string();
  ReadShellLink(record);
  EXPECT_EQ(record.TargetPath, "\\\\fileserver\\docs\\plan.doc");
  EXPECT_EQ(record.WorkingDirectory, "\\\\fileserver\\docs\\");
  EXPECT_EQ(record.Arguments, "");
  EXPECT_EQ(record.TargetFindData.FileName, "plan.doc");
  TShellLinkRecord missing;
  missing.LinkFile = (session_ / "none.lnk").string();
  ReadShellLink(missing);
  EXPECT_EQ(missing.TargetPath, "");
}

// Only [LinkPaths] entries with a non-empty folder are kept, in file order, and the [DB] entry is
// not among them. A folder with no Server.ini gives no entries.
TEST_F(OpeningTest, LinkPathsComeFromServerIni) {
  Write(root_ / "Server.ini", "[DB]\r\nDatabaseType=6\r\n[LinkPaths]\r\n\\\\fileserver\\docs\\=" + docs_.string() +
                                   "\r\nD:\\Shared\\=/srv/shared/\r\nE:\\Empty\\=\r\n");
  const auto paths = ReadLinkPaths(root_);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].Prefix, "\\\\fileserver\\docs\\");
  EXPECT_EQ(paths[0].Folder, docs_);
  EXPECT_EQ(paths[1].Prefix, "D:\\Shared\\");
  EXPECT_TRUE(ReadLinkPaths(root_ / "nowhere").empty());
}

// The attach dialog in a session without a database.
class AttachDialog : public ::testing::Test {
 protected:
  // Starts a session as user 5 with no database and opens the attach dialog inside the session
  // through Run, so Dialog() finds it as a session form.
  void SetUp() override {
    page_ = metrics_test::StartSession(nullptr, 5);
    T().Run([] { AddDataForm().ShowModal(); });
  }
  web::TestSession& T() { return *page_.T; }
  TAddDataForm& Dialog() { return T().Form<TAddDataForm>(); }
  metrics_test::Page page_;
};

// The dialog opens in link mode with Save disabled, and only the change event after typing enables
// it. Saving writes a shell link named by LinkShortcutFor into the session folder and records that
// name in the main module.
TEST_F(AttachDialog, ALinkBecomesAShortcutInTheSessionFolder) {
  auto& d = Dialog();
  EXPECT_FALSE(d.Button_Save.Enabled());
  EXPECT_TRUE(d.RadioButton_Link.Checked());
  EXPECT_FALSE(d.UserFileUpload.Enabled());
  T().Type(d.Link, "\\\\server\\share\\doc.xls");
  T().Change(d.Link);
  EXPECT_TRUE(d.Button_Save.Enabled());
  T().Click(d.Button_Save);
  EXPECT_EQ(page_.Module().SelectedFileNameData, "__server_share_doc.xls.lnk");
  const auto link = os::ReadShellLink(T().GetSession().Folder() / "__server_share_doc.xls.lnk");
  EXPECT_EQ(link.TargetPath, "\\\\server\\share\\doc.xls");
  EXPECT_EQ(link.WorkingDirectory, "\\\\server\\share\\");
  EXPECT_EQ(link.Arguments, "");
}

// Save's state is set by a link change or an upload and is kept across a mode switch. Saving then
// follows the current mode, so a file mode without an upload, or a link mode with an empty link,
// records no file name. In the first case the dialog also closes.
TEST_F(AttachDialog, SaveKeepsItsStateAcrossModeSwitches) {
  auto& d = Dialog();
  T().Type(d.Link, "http://x.y");
  T().Change(d.Link);
  T().Click(d.RadioButton_File);
  EXPECT_TRUE(d.Button_Save.Enabled());  // not recomputed on a switch
  EXPECT_FALSE(d.Link.Enabled());
  T().Click(d.Button_Save);
  EXPECT_EQ(T().Find<TAddDataForm>(), nullptr);
  EXPECT_EQ(page_.Module().SelectedFileNameData, "");

  // The other way: an upload, then a switch to an empty link.
  T().Run([] { AddDataForm().ShowModal(); });
  auto& e = Dialog();
  T().Click(e.RadioButton_File);
  T().Click(e.UserFileUpload);
  // The upload window's fixed texts, the same as the photo upload's.
  const std::vector<std::string> commands = T().Commands();
  // Finds the command that shows the upload window by its "t":"upload" field among the session's
  // commands.
  const auto upload = std::find_if(commands.begin(), commands.end(),
                                   [](const std::string& c) { return c.find("\"t\":\"upload\"") != std::string::npos; });
  ASSERT_NE(upload, commands.end());
  for (const char* text : {"\"Загрузка\"", "\"Отмена\"", "\"Выбрать...\"", "\"Укажите файл\"", "\"Ошибка загрузки\"",
                           "\"File is bigger than maximum allowed size\""})
    EXPECT_NE(upload->find(text), std::string::npos) << text;
  // An upload into FileUpload is what enables Save in file mode.
  T().Upload(e.FileUpload, "notes.txt", "n");
  EXPECT_TRUE(e.Button_Save.Enabled());
  T().Click(e.RadioButton_Link);
  T().Click(e.Button_Save);
  EXPECT_EQ(page_.Module().SelectedFileNameData, "");
}

TEST_F(AttachDialog, ALinkThatCannotBeWrittenKeepsTheDialogOpen) {
  auto& d = Dialog();
  // A line break would add lines of its own to the shortcut.
  T().Post({0, d.Id(), d.Link.Id(), "change", {}, {{d.Link.Id(), "http://x.y/\r\nIconFile=\\\\evil\\i.ico"}}});
  EXPECT_TRUE(d.Button_Save.Enabled());
  T().Click(d.Button_Save);
  EXPECT_EQ(T().Top(), &d);
  EXPECT_EQ(page_.Module().SelectedFileNameData, "");
}

}  // namespace
