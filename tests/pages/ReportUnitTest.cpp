// The report viewer with the generator's stand-in: request, wait, show, reuse, regenerate, a result still
// held open, kind 20, and inputs that must not touch any file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/crypto/ProtectedValue.h"
#include "platform/ini/IniFile.h"
#include "tests/pages/ReportsFixture.h"

namespace pages_test {
using namespace org_test;
namespace {

class ReportViewer : public ReportsFixture {
 protected:
  void SetUp() override {
    ReportsFixture::SetUp();
    // A fixed database clock makes the timestamp that the viewer appends to picture links known in
    // advance.
    DatabaseClock = std::make_shared<datetime::FixedClock>(datetime::EncodeDateTime(2026, 12, 16, 10, 0));
  }

  // OpenReport runs inside the test session, then RandomNumber is pinned to 42, which gives the
  // ".42" ending of each link suffix.
  TReportForm& Open(const std::string& kind, const std::string& element, const std::string& templateId) {
    t->Run([&] { OpenReport("Report", kind, element, templateId); });
    TReportForm& viewer = t->Form<TReportForm>();
    viewer.RandomNumber = [] { return 42; };
    return viewer;
  }

  // What the viewer shows of the stand-in's result.
  std::string Shown() const {
    return "<h1>Report</h1><img src=\"temp/English.ini/images/a.jpg?16.12.2026 10:00:00.42\">";
  }

  // The names come in directory order, unsorted, so the tests compare only lists of zero or one
  // name.
  std::vector<std::string> QueueFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Queue())) names.push_back(e.path().filename().string());
    return names;
  }

  // Checks whether a "mask" command was ever sent to the page, unlike MaskVisible, which reads the
  // form's state.
  bool MaskShown() const { return t->HasCommand("mask"); }
};

TEST_F(ReportViewer, RequestsWaitsWithTheQueueCountAndShows) {
  SignIn();
  ReportGeneratorStandIn generator(Queue());
  // Kind 0, element -1 and template 12 are joined with '-', so the job is "0--1-12.ini", and the
  // minus sign of -1 gives the double dash.
  TReportForm& viewer = Open("0", "-1", "12");
  // The first ReportTimer tick makes the request; after that ReportWaitTimer polls for the result.
  EXPECT_TRUE(viewer.ReportTimer.Enabled());
  t->Tick(viewer.ReportTimer);
  EXPECT_TRUE(viewer.MaskVisible());
  EXPECT_TRUE(viewer.ReportWaitTimer.Enabled());
  ASSERT_EQ(QueueFiles(), std::vector<std::string>{"0--1-12.ini"});
  struct stat st {};
  ::stat((Queue() / "0--1-12.ini").c_str(), &st);
  // The job holds the database details, so the file is the owner's alone and so is the queue
  // folder.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  struct stat queue {};
  ::stat(Queue().c_str(), &queue);
  EXPECT_EQ(queue.st_mode & 07777, 0700u);

  const ini::IniFile job(Queue() / "0--1-12.ini");
  const std::string start = Module().StartPath;
  const std::pair<const char*, std::string> keys[] = {
      {"DatabaseType", "6"}, {"DatabaseName", (Root() / "org.sqlite").string()}, {"DBPassword", ""},
      {"ConnectionPath", start + "Connection.ini"}};
  // "?" as the default tells a missing key apart from the keys that must be present but empty,
  // such as DBPassword and SilentReportFunctionId.
  for (const auto& [key, value] : keys) EXPECT_EQ(job.ReadString("DB", key, "?"), value) << key;
  const std::pair<const char*, std::string> report[] = {
      {"SilentUserId", std::to_string(org.Anna)}, {"SilentReportId", "12"}, {"SilentReportObjectType", "0"},
      {"SilentReportObjectId", "-1"}, {"SilentReportFunctionId", ""},
      {"Language", start + "Languages/English.ini"}, {"OutputFile", (Localized() / "0--1-12.html").string()}};
  for (const auto& [key, value] : report) EXPECT_EQ(job.ReadString("Report", key, "?"), value) << key;

  // Nothing written yet: the viewer waits and counts the queue.
  std::ofstream(Queue() / "other.INI") << "[Report]\n";
  t->Tick(viewer.ReportWaitTimer);
  EXPECT_TRUE(viewer.WaitPanel.Visible());
  EXPECT_EQ(viewer.Text_Queue.Caption(), Module().Lng_Queue + ": 2");
  EXPECT_TRUE(viewer.HTMLReport.HTML().empty());
  EXPECT_TRUE(viewer.ReportWaitTimer.Enabled());

  fs::remove(Queue() / "other.INI");
  // Run answers the job at once: it writes the picture and the result by rename and removes the
  // job, so the next tick finds a whole file.
  generator.Run();
  t->Tick(viewer.ReportWaitTimer);
  EXPECT_EQ(viewer.HTMLReport.HTML(), Shown());
  EXPECT_FALSE(viewer.ReportWaitTimer.Enabled());
  EXPECT_FALSE(viewer.WaitPanel.Visible());
  EXPECT_FALSE(viewer.MaskVisible());
  EXPECT_TRUE(QueueFiles().empty());
}

TEST_F(ReportViewer, ReusesAResultWithoutJobOrMaskAndRegenerateDeletesItFirst) {
  SignIn();
  fs::create_directories(Localized());
  // An existing result is reused as it is. The rewriting works on the whole text, not only img
  // tags: "old.JPG" becomes "old.jpg?<clock>.42".
  WriteFile(Localized() / "0--1-12.html", "<p>old.JPG</p>");
  TReportForm& viewer = Open("0", "-1", "12");
  t->Tick(viewer.ReportTimer);
  EXPECT_EQ(viewer.HTMLReport.HTML(), "<p>old.jpg?16.12.2026 10:00:00.42</p>");
  // No mask command is sent at all, not just a mask hidden again.
  EXPECT_FALSE(MaskShown());
  EXPECT_FALSE(viewer.ReportWaitTimer.Enabled());
  EXPECT_TRUE(QueueFiles().empty());

  // Regenerate removes the old result before it queues the job, so a later tick cannot show the
  // old result again.
  t->Click(viewer.Button_ReGenerateReport);
  EXPECT_FALSE(fs::exists(Localized() / "0--1-12.html"));
  EXPECT_EQ(QueueFiles(), std::vector<std::string>{"0--1-12.ini"});
  EXPECT_TRUE(viewer.HTMLReport.HTML().empty());
  EXPECT_TRUE(viewer.MaskVisible());
  EXPECT_TRUE(viewer.ReportWaitTimer.Enabled());

  // Closing stops the wait; the job stays for the generator.
  t->Click(viewer.Button_Close);
  EXPECT_EQ(t->Find<TReportForm>(), nullptr);
  EXPECT_EQ(QueueFiles(), std::vector<std::string>{"0--1-12.ini"});
}

TEST_F(ReportViewer, AShownResultAndItsPicturesAreSharedWithTheViewersSessionAlone) {
  SignIn();
  fs::create_directories(Localized());
  WriteFile(Localized() / "0--1-12.html", "<img SRC=\"images/a.JPG\"><img src=\"images/b.png\">");
  // Reading rights come only when a result is shown: the result itself and each picture it links.
  EXPECT_FALSE(t->GetSession().MayReadTempFile("English.ini", "0--1-12.html"));
  TReportForm& viewer = Open("0", "-1", "12");
  t->Tick(viewer.ReportTimer);
  for (const char* file : {"0--1-12.html", "images/a.JPG", "images/b.png"})
    EXPECT_TRUE(t->GetSession().MayReadTempFile("English.ini", file)) << file;
  // A neighbouring result of the same folder stays closed.
  EXPECT_FALSE(t->GetSession().MayReadTempFile("English.ini", "0--1-13.html"));
  // The mask of a wait covers the report alone: Close and the close box stay in reach.
  EXPECT_NE(t->Document().find("data-mask-on=\"" + viewer.Panel_Report.Id() + "\""), std::string::npos);

  // The first session is moved aside, not closed, while a second user of the same language signs
  // in. The rights belong to a session, not to the language folder.
  const auto shown = std::move(t);
  SignIn("Boris", "");  // the same language, nothing shown yet
  EXPECT_FALSE(t->GetSession().MayReadTempFile("English.ini", "0--1-12.html"));
}

TEST_F(ReportViewer, PicturesNamedWithEscapesAreSharedUnderTheirFileNames) {
  SignIn();
  fs::create_directories(Localized());
  // Link text is decoded before the grant, so %20 and &amp; become the file names " " and "&".
  WriteFile(Localized() / "0--1-12.html", "<img src=\"images/Pic%20Two.jpg\"><img src=\"images/a&amp;b.jpg\">");
  TReportForm& viewer = Open("0", "-1", "12");
  t->Tick(viewer.ReportTimer);
  for (const char* file : {"images/Pic Two.jpg", "images/a&b.jpg"})
    EXPECT_TRUE(t->GetSession().MayReadTempFile("English.ini", file)) << file;
}

// Regenerate while the generator still writes the result: nothing is removed and no job is made; the viewer
// waits for the writer and shows what it wrote.
TEST_F(ReportViewer, RegenerateWaitsForAResultStillBeingWritten) {
  SignIn();
  ReportGeneratorStandIn generator(Queue());
  fs::create_directories(Localized());
  WriteFile(Localized() / "5-101-3.html", "<p>old</p>");
  TReportForm& viewer = Open("5", "101", "3");
  t->Tick(viewer.ReportTimer);
  ASSERT_EQ(viewer.HTMLReport.HTML(), "<p>old</p>");
  // A half-written result held open stands for a generator still at work. Regenerate must neither
  // delete it nor queue a second job.
  WriteFile(Localized() / "5-101-3.html", "<p>half");
  generator.HoldOpen(Localized() / "5-101-3.html");
  t->Click(viewer.Button_ReGenerateReport);
  EXPECT_TRUE(fs::exists(Localized() / "5-101-3.html"));
  EXPECT_TRUE(QueueFiles().empty());
  EXPECT_TRUE(viewer.MaskVisible());
  EXPECT_TRUE(viewer.ReportWaitTimer.Enabled());
  // While the file is held, the tick shows nothing and the wait goes on.
  t->Tick(viewer.ReportWaitTimer);
  EXPECT_TRUE(viewer.HTMLReport.HTML().empty());
  WriteFile(Localized() / "5-101-3.html", "<p>fresh</p>");
  // Once the file is released, the next tick shows what the writer left, with no job ever queued.
  generator.Release();
  t->Tick(viewer.ReportWaitTimer);
  EXPECT_EQ(viewer.HTMLReport.HTML(), "<p>fresh</p>");
  EXPECT_FALSE(viewer.MaskVisible());
  EXPECT_TRUE(QueueFiles().empty());
}

TEST_F(ReportViewer, AResultStillHeldOpenIsShownOnlyOnceFree) {
  SignIn();
  ReportGeneratorStandIn generator(Queue());
  fs::create_directories(Localized());
  WriteFile(Localized() / "5-101-3.html", "<p>half");
  generator.HoldOpen(Localized() / "5-101-3.html");
  TReportForm& viewer = Open("5", "101", "3");
  // A held file is skipped even when the result is first looked for.
  t->Tick(viewer.ReportTimer);  // at the first tick too
  EXPECT_TRUE(viewer.HTMLReport.HTML().empty());
  EXPECT_TRUE(viewer.MaskVisible());
  EXPECT_TRUE(viewer.ReportWaitTimer.Enabled());
  EXPECT_TRUE(QueueFiles().empty());  // someone else's request is being answered: no job of ours
  t->Tick(viewer.ReportWaitTimer);
  EXPECT_TRUE(viewer.HTMLReport.HTML().empty());
  WriteFile(Localized() / "5-101-3.html", "<p>whole</p>");
  generator.Release();
  t->Tick(viewer.ReportWaitTimer);
  EXPECT_EQ(viewer.HTMLReport.HTML(), "<p>whole</p>");
  EXPECT_FALSE(viewer.MaskVisible());
}

TEST_F(ReportViewer, AFunctionsReportIsNamedByItsProcessAndOrder) {
  SignIn();
  ReportGeneratorStandIn generator(Queue());
  // Block C is third of A, B and C by name, so its order is 2. The job name "20-<process>-3-2"
  // uses the process, not the block, and the job carries the block's FunctionID "F-C".
  const int block = Blocks["C"];
  TReportForm& viewer = Open("20", std::to_string(block), "3");
  t->Tick(viewer.ReportTimer);
  EXPECT_EQ(viewer.ElementId.Text(), std::to_string(Process));
  EXPECT_EQ(viewer.FunctionId.Text(), std::to_string(block));
  const std::string name = "20-" + std::to_string(Process) + "-3-2";
  ASSERT_EQ(QueueFiles(), std::vector<std::string>{name + ".ini"});
  const ini::IniFile job(Queue() / (name + ".ini"));
  EXPECT_EQ(job.ReadString("Report", "SilentReportObjectType", ""), "20");
  EXPECT_EQ(job.ReadString("Report", "SilentReportObjectId", ""), std::to_string(Process));
  EXPECT_EQ(job.ReadString("Report", "SilentReportFunctionId", ""), "F-C");
  EXPECT_EQ(job.ReadString("Report", "OutputFile", ""), (Localized() / (name + ".html")).string());
  generator.Run();
  t->Tick(viewer.ReportWaitTimer);
  EXPECT_EQ(viewer.HTMLReport.HTML(), Shown());
}

TEST_F(ReportViewer, AFunctionBlockMissingOrWithoutFunctionIdRequestsNothing) {
  SignIn();
  // BareBlock has no FunctionID and 99999 does not exist; both leave FunctionId empty.
  for (const int block : {BareBlock, 99999}) {
    SCOPED_TRACE(block);
    TReportForm& viewer = Open("20", std::to_string(block), "3");
    t->Tick(viewer.ReportTimer);
    EXPECT_TRUE(viewer.FunctionId.Text().empty());
    EXPECT_FALSE(viewer.MaskVisible());
    t->Click(viewer.Button_ReGenerateReport);  // an empty FunctionId is a missing block
    EXPECT_FALSE(viewer.MaskVisible());
    EXPECT_FALSE(viewer.ReportWaitTimer.Enabled());
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_TRUE(QueueFiles().empty());
    t->Click(viewer.Button_Close);
  }
}

TEST_F(ReportViewer, InputsThatAreNoIntegersTouchNoFile) {
  SignIn();
  fs::create_directories(Localized());
  // Each case has one part that is not an integer, one of them path-like, to show that no part
  // reaches a file name.
  const struct { const char* kind; const char* element; const char* templateId; } cases[] = {
      {"0", "-1", "abc"}, {"0", "../../x", "12"}, {"zero", "-1", "12"}, {"20", "4x", "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.element + "/" + c.templateId);
    // The file these parts would make if used as text; it must never be created.
    const fs::path asText = Localized() / (std::string(c.kind) + "-" + c.element + "-" + c.templateId + ".html");
    // Written again each round, so a regenerate that deleted or overwrote the valid result would
    // show up.
    WriteFile(Localized() / "0--1-12.html", "<p>kept</p>");
    TReportForm& viewer = Open(c.kind, c.element, c.templateId);
    t->Tick(viewer.ReportTimer);
    // One dialog comes from the opening tick and one from Regenerate; each is answered with OK
    // before the next step.
    EXPECT_EQ(t->Dialogs().size(), 1u);
    t->Answer(web::mrOk);
    t->Click(viewer.Button_ReGenerateReport);
    EXPECT_EQ(t->Dialogs().size(), 1u);
    t->Answer(web::mrOk);
    EXPECT_FALSE(viewer.MaskVisible());
    EXPECT_TRUE(QueueFiles().empty());
    EXPECT_EQ(ReadFile(Localized() / "0--1-12.html"), "<p>kept</p>");
    EXPECT_FALSE(fs::exists(asText));
    t->Click(viewer.Button_Close);
  }
}

TEST_F(ReportViewer, APasswordThatCannotBeOpenedHereWritesNoJob) {
  SignIn();
  fs::create_directories(Localized());
  WriteFile(Localized() / "0--1-12.html", "<p>kept</p>");
  const fs::path elsewhere = Root() / "other.key";
  // DBPassword is protected with a different key file, so this portal cannot open it. Regenerate
  // then reports the key by name and queues nothing.
  ini::IniFile(Root() / "Server.ini").WriteString("DB", "DBPassword", crypto::ProtectValue("secret", elsewhere));
  TReportForm& viewer = Open("0", "-1", "12");
  t->Tick(viewer.ReportTimer);  // the result is shown as it is
  t->Click(viewer.Button_ReGenerateReport);
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_NE(t->Dialogs()[0].Text.find("DBPassword"), std::string::npos);
  EXPECT_FALSE(viewer.MaskVisible());
  EXPECT_TRUE(QueueFiles().empty());
  EXPECT_EQ(ReadFile(Localized() / "0--1-12.html"), "<p>kept</p>");
}

}  // namespace
}  // namespace pages_test
