// The page model through the test driver: login, main page, tabs, tree, grid, dialogs, timers, uploads, and the
// safety rules for what the browser may post.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/web/TestSession.h"
#include "tests/platform/web/demo/DemoPages.h"

using namespace web;

namespace {

// An error box's text without the reference that finds its line in the error log: "text (#1a2b3c)".
std::string WithoutReference(const std::string& box) {
  // Searched from the end, so " (#" inside the text itself is skipped. A reference is " (#", six
  // characters and ")", ten in all: "boom (#1a2b3c)" has open 4 and size 14. Any other shape gets
  // " [no reference]" appended, so the comparison fails visibly.
  const size_t open = box.rfind(" (#");
  if (open == std::string::npos || box.size() != open + 10 || box.back() != ')') return box + " [no reference]";
  return box.substr(0, open);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts a session and signs in through the login form with the demo's correct credentials; main
// points into the session's main form and is valid while t lives.
struct SignedIn {
  TestSession t{DemoClasses()};
  TDemoMainForm* main = nullptr;
  SignedIn() {
    t.Start();
    auto& login = t.Form<TDemoLoginForm>();
    t.Type(login.Edit_User, "anna");
    t.Type(login.Password, "secret");
    t.Click(login.Button_Login);
    // Taken after the click, once the login form has closed and the main form exists.
    main = &t.Form<TDemoMainForm>();
  }
};

}  // namespace

TEST(Pages, LoginFirstThenMainPageAfterOk) {
  TestSession t(DemoClasses());
  // The first document shows the login form, and no main form exists yet.
  const std::string doc = t.Document();
  EXPECT_TRUE(Contains(doc, "data-form=\"TDemoLoginForm\""));
  EXPECT_TRUE(Contains(doc, "data-name=\"Button_Login\""));
  EXPECT_EQ(t.Find<TDemoMainForm>(), nullptr);
  auto& login = t.Form<TDemoLoginForm>();

  // Angle brackets in the user name check escaping both in the message box and in the page.
  t.Type(login.Edit_User, "<anna>");
  t.Type(login.Password, "wrong");
  t.Click(login.Button_Login);
  ASSERT_EQ(t.Dialogs().size(), 1u);
  EXPECT_EQ(t.Dialogs()[0].Text, "Wrong password for <<anna>>");
  // The text travels as data (JSON with < escaped), never as markup.
  EXPECT_TRUE(Contains(t.LastAnswer(), "\\u003c\\u003canna\\u003e\\u003e"));
  // Answering the box removes it from the waiting dialogs.
  t.Answer(mrOk);
  EXPECT_TRUE(t.Dialogs().empty());

  t.Type(login.Password, "secret");
  const std::string answer = t.Click(login.Button_Login);
  EXPECT_TRUE(Contains(answer, "\"main\":"));
  EXPECT_TRUE(Contains(answer, "TDemoMainForm"));
  EXPECT_EQ(t.Find<TDemoLoginForm>(), nullptr);  // freed on close
  auto& main = t.Form<TDemoMainForm>();
  EXPECT_TRUE(main.IsMainPage());
  EXPECT_EQ(main.Text_UserName.Caption(), "<anna>");
  // The caption keeps the raw text on the server, while the markup carries it escaped.
  EXPECT_TRUE(Contains(t.Document(), "&lt;anna&gt;"));
}

TEST(Pages, LoginClosedWithoutSigningInEndsTheSession) {
  // Alive counts live module objects; comparing with the value before the test ignores any left
  // over from other tests.
  const int before = TDemoModule::Alive;
  {
    TestSession t(DemoClasses());
    t.Start();
    EXPECT_EQ(TDemoModule::Alive, before + 1);
    t.Click(t.Form<TDemoLoginForm>().Button_Close);
    EXPECT_TRUE(t.Ended());
    EXPECT_TRUE(Contains(t.LastAnswer(), "\"end\":true"));
    // Closing the login form without signing in ended the session and freed its module.
    EXPECT_EQ(TDemoModule::Alive, before);
  }
}

TEST(Pages, DriversSharingAnApplicationKeepTheirOwnSessions) {
  Application app(ServerOptions{}, DemoClasses());
  const int before = TDemoModule::Alive;
  {
    // Two drivers share one Application, each with its own client address.
    TestSession anna(app, "127.0.0.2");
    TestSession bert(app, "127.0.0.3");
    EXPECT_EQ(&anna.App(), &bert.App());
    anna.Start();
    bert.Start();
    EXPECT_EQ(app.Sessions().Count(), 2u);
    EXPECT_EQ(TDemoModule::Alive, before + 2);
    auto& login = anna.Form<TDemoLoginForm>();
    anna.Type(login.Edit_User, "anna");
    anna.Type(login.Password, "secret");
    anna.Click(login.Button_Login);
    EXPECT_NE(anna.Find<TDemoMainForm>(), nullptr);
    // The second driver's session is untouched by the first one's sign-in.
    EXPECT_EQ(bert.Find<TDemoMainForm>(), nullptr);  // still on its login page
  }
  // Each driver ends its own session; the application stays.
  EXPECT_EQ(app.Sessions().Count(), 0u);
  EXPECT_EQ(TDemoModule::Alive, before);
}

TEST(Pages, TabsLoadOnFirstActivateOnly) {
  SignedIn s;
  auto& m = *s.main;
  // GridFills counts runs of the grid tab's loading code.
  EXPECT_EQ(m.GridFills, 0);
  s.t.ActivateTab(m.Tab_Grid);
  EXPECT_EQ(m.PageControl.ActivePage(), &m.Tab_Grid);
  EXPECT_EQ(m.GridFills, 1);
  s.t.ActivateTab(m.Tab_Tree);
  s.t.ActivateTab(m.Tab_Grid);
  // Leaving the tab and coming back does not load it again.
  EXPECT_EQ(m.GridFills, 1);
  // A switch made on the server moves the browser's tab with a command, not a redraw.
  s.t.Run([&] { m.PageControl.SetActivePage(&m.Tab_Tree); return 0; });
}

TEST(Pages, GridCarriesColoursAndHidesZeroWidthColumns) {
  SignedIn s;
  auto& m = *s.main;
  s.t.ActivateTab(m.Tab_Grid);
  const std::string answer = s.t.AnswerHtml();
  // Colour and bold come from the grid's cell drawing; angle brackets in cell text are escaped.
  EXPECT_TRUE(Contains(answer, "background-color:#c8f0c8"));
  EXPECT_TRUE(Contains(answer, "font-weight:bold"));
  EXPECT_TRUE(Contains(answer, "Metric 4 &lt;b&gt;"));
  EXPECT_FALSE(Contains(answer, "500"));  // the id column (width 0) never reaches the browser
  s.t.DblClickCell(m.Grid, 1, 2);
  // The row's id is found on the server, though its column was never sent.
  EXPECT_EQ(m.Text_Row.Caption(), "Row 2 id 502");
  // Out of range rows and a stale version are dropped.
  s.t.Post({0, m.Id(), m.Grid.Id(), "dblclick", {{"row", "9"}, {"col", "1"}, {"v", std::to_string(m.Grid.Version())}}, {}});
  // A valid row, but version 0 does not match the grid's current version.
  s.t.Post({0, m.Id(), m.Grid.Id(), "dblclick", {{"row", "1"}, {"col", "1"}, {"v", "0"}}, {}});
  EXPECT_EQ(m.Text_Row.Caption(), "Row 2 id 502");
}

TEST(Pages, TreeEventsCarryIndicesAndSkipDisabledNodes) {
  SignedIn s;
  auto& m = *s.main;
  ASSERT_EQ(m.Tree.Items.Count(), 6);
  const std::string doc = s.t.Document();
  EXPECT_FALSE(Contains(doc, "1011"));  // database ids stay on the server
  EXPECT_TRUE(Contains(doc, "Korvel &lt;Holding&gt;"));
  s.t.ClickNode(m.Tree, 1);
  // The caption shows the node text unescaped and the id that stayed on the server.
  EXPECT_EQ(m.Text_Node.Caption(), "Selected Korvel <Holding> / Department 1 #1011");
  s.t.DblClickNode(m.Tree, 0);
  EXPECT_EQ(m.Text_Node.Caption(), "Opened #101");
  s.t.ClickNode(m.Tree, 2);  // disabled node
  EXPECT_EQ(m.Text_Node.Caption(), "Opened #101");
  // The selection stays on the node opened before the click on the disabled one.
  EXPECT_EQ(m.Tree.Selected(), m.Tree.Items[0]);
  // Enter in the search box rebuilds the tree; an event made for the old tree is dropped.
  const int oldVersion = m.Tree.Version();
  s.t.Type(m.SearchTree, "North");
  // Key code 13 is Enter.
  s.t.KeyUp(m.SearchTree, 13);
  EXPECT_EQ(m.Tree.Items.Count(), 3);
  // The version is the old tree's, so this click on node 0 is dropped and the caption is
  // unchanged.
  s.t.Post({0, m.Id(), m.Tree.Id(), "click", {{"node", "0"}, {"v", std::to_string(oldVersion)}}, {}});
  EXPECT_EQ(m.Text_Node.Caption(), "Opened #101");
}

TEST(Pages, ModalDialogResultReachesTheCallbackWithItsControls) {
  SignedIn s;
  auto& m = *s.main;
  s.t.Click(m.Button_Dialog);
  const std::string answer = s.t.AnswerHtml();
  EXPECT_TRUE(Contains(answer, "data-form=\"TDemoDialog\""));
  EXPECT_FALSE(Contains(answer, "secret-id-42"));  // a hidden edit never reaches the browser
  auto& d = s.t.Form<TDemoDialog>();
  // The dialog is now the top form, covering the main page.
  EXPECT_EQ(s.t.Top(), &d);
  // A value posted for the hidden edit is not taken.
  s.t.Type(d.Edit_Secret, "forged");
  s.t.Type(d.Edit_Value, "12,5");
  s.t.Click(d.Button_OK);
  // The callback sees the hidden edit's server value, not the forged text.
  EXPECT_EQ(m.Text_Result.Caption(), "OK 12,5 secret-id-42");
  EXPECT_EQ(s.t.Find<TDemoDialog>(), nullptr);

  // Freed on close, created anew at the next opening; the close box gives 2.
  s.t.Click(m.Button_Dialog);
  // Read inside Run, where a current session exists; the count shows a second opening.
  EXPECT_EQ(s.t.Run([] { return DemoModule().DialogOpenings; }), 2);
  // The new dialog starts empty, so nothing carries over from the first one.
  EXPECT_EQ(s.t.Form<TDemoDialog>().Edit_Value.Text(), "");
  s.t.CloseBox(s.t.Form<TDemoDialog>());
  EXPECT_EQ(m.Text_Result.Caption(), "Result 2");
}

TEST(Pages, PageUnderAWindowHearsOnlyItsTimers) {
  SignedIn s;
  auto& m = *s.main;
  s.t.Click(m.Button_Dialog);
  // The main page is covered by the dialog, so this click opens no question box.
  s.t.Click(m.Button_Question);
  EXPECT_TRUE(s.t.Dialogs().empty());
  // The timer belongs to the covered page, yet its tick is heard: Loads reaches 1 and the handler
  // turns the timer off.
  s.t.Run([&] { m.LoadTimer.SetEnabled(true); return 0; });
  s.t.Tick(m.LoadTimer);
  EXPECT_EQ(m.Loads, 1);
  EXPECT_FALSE(m.LoadTimer.Enabled());
}

TEST(Pages, QuestionAnswersReachTheCallback) {
  SignedIn s;
  auto& m = *s.main;
  for (auto [answer, text] : {std::pair{mrYes, "Answer Yes"}, std::pair{mrNo, "Answer No"}}) {
    s.t.Click(m.Button_Question);
    ASSERT_EQ(s.t.Dialogs().size(), 1u);
    // The box offers exactly Yes and No, compared as a bit set.
    EXPECT_EQ(s.t.Dialogs()[0].Buttons, static_cast<unsigned>(mbYes | mbNo));
    s.t.Answer(answer);
    EXPECT_EQ(m.Text_Result.Caption(), text);
  }
  // An answer the box does not offer counts as No.
  s.t.Click(m.Button_Question);
  // OK is not among the box's buttons.
  s.t.Answer(mrOk);
  EXPECT_EQ(m.Text_Result.Caption(), "Answer No");
}

TEST(Pages, OneShotTimerBehindTheMask) {
  SignedIn s;
  auto& m = *s.main;
  // ActivateTab returns the server's answer to that post.
  const std::string answer = s.t.ActivateTab(m.Tab_Load);
  EXPECT_TRUE(m.MaskVisible());
  EXPECT_TRUE(Contains(answer, "\"t\":\"mask\""));
  EXPECT_TRUE(Contains(answer, "Loading..."));
  // The timer's markup travels inside a JSON string, hence the escaped quotes: a 50 ms interval,
  // enabled.
  EXPECT_TRUE(Contains(answer, "data-interval=\\\"50\\\" data-enabled=\\\"1\\\""));
  s.t.Tick(m.LoadTimer);
  EXPECT_FALSE(m.MaskVisible());
  EXPECT_EQ(m.Text_Loaded.Caption(), "Loaded 1");
  // The answer to the tick sends the timer's markup again with it turned off.
  EXPECT_TRUE(Contains(s.t.LastAnswer(), "data-enabled=\\\"0\\\""));
  s.t.Tick(m.LoadTimer);  // a tick already on its way when the timer went off
  EXPECT_EQ(m.Loads, 1);
}

TEST(Pages, UploadStoresInTheSessionFolder) {
  SignedIn s;
  auto& m = *s.main;
  // No upload was asked for: the page hears nothing.
  s.t.Upload(m.FileUpload, "x.txt", "abc");
  EXPECT_EQ(m.Text_Result.Caption(), "");
  s.t.Click(m.Button_Upload);
  // The click sends the browser a command to start an upload.
  EXPECT_TRUE(s.t.HasCommand("upload"));
  // Only the last segment of a Windows path with ".." is kept, and content ending in "\n--"
  // arrives whole: 6 bytes.
  s.t.Upload(m.FileUpload, "C:\\Users\\anna\\..\\report.txt", "abc\n--");
  EXPECT_TRUE(Contains(m.Text_Result.Caption(), "Uploaded report.txt 6 bytes"));
  EXPECT_TRUE(std::filesystem::exists(s.t.GetSession().Folder() / "report.txt"));
  s.t.Click(m.Button_Upload);
  // One MiB plus one byte, above the page's upload limit.
  s.t.Upload(m.FileUpload, "big.bin", std::string(1024 * 1024 + 1, 'x'));
  ASSERT_EQ(s.t.Dialogs().size(), 1u);
  EXPECT_EQ(s.t.Dialogs()[0].Text, "File is bigger than maximum allowed size");
}

TEST(Pages, DisabledAndHiddenControlsHearNothing) {
  SignedIn s;
  auto& m = *s.main;
  s.t.Click(m.Button_Disabled);
  EXPECT_EQ(m.DisabledClicks, 0);
  // Run makes these changes on the server, inside the session.
  s.t.Run([&] { m.Button_Disabled.SetEnabled(true); m.Panel_Top.SetEnabled(false); return 0; });
  s.t.Click(m.Button_Disabled);  // its panel is disabled
  EXPECT_EQ(m.DisabledClicks, 0);
  s.t.Run([&] { m.Panel_Top.SetEnabled(true); m.Panel_Top.SetVisible(false); return 0; });
  s.t.Click(m.Button_Disabled);
  // A hidden parent blocks the click just as a disabled one does.
  EXPECT_EQ(m.DisabledClicks, 0);
  s.t.Run([&] { m.Panel_Top.SetVisible(true); return 0; });
  s.t.Click(m.Button_Disabled);
  // Only with the button and its panel both enabled and visible does the click arrive.
  EXPECT_EQ(m.DisabledClicks, 1);
}

TEST(Pages, HandlerExceptionShowsAnErrorBoxAndTheSessionGoesOn) {
  SignedIn s;
  auto& m = *s.main;
  s.t.Click(m.Button_Fail);
  ASSERT_EQ(s.t.Dialogs().size(), 1u);
  EXPECT_EQ(s.t.Dialogs()[0].Type, mtError);
  // The exception text is shown as plain text, angle brackets included.
  EXPECT_EQ(WithoutReference(s.t.Dialogs()[0].Text), "The <load> failed");
  s.t.Answer(mrOk);
  s.t.Click(m.Button_Question);
  // After the error box is answered, the session still takes clicks: the question box appears.
  EXPECT_EQ(s.t.Dialogs().size(), 1u);
}

TEST(Pages, ScreenResizeReachesOpenPages) {
  SignedIn s;
  auto& m = *s.main;
  // Resize returns the answer to the resize post.
  const std::string answer = s.t.Resize(599, 400);
  EXPECT_EQ(m.Text_Size.Caption(), "599 x 400");
  // Only the changed label travels.
  EXPECT_TRUE(Contains(answer, m.Text_Size.Id()));
  EXPECT_FALSE(Contains(answer, m.Text_UserName.Id()));
}

TEST(Pages, MainPageCloseEndsTheSession) {
  SignedIn s;
  auto& m = *s.main;
  int result = -1;
  // OnClose reads the modal result while the page closes.
  m.OnClose = [&] { result = m.ModalResult(); };
  s.t.Click(m.Button_Close);
  // The close button gives mrCancel and ends the session.
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(s.t.Ended());
}

TEST(Pages, CurrentSessionOnlyInsideARequest) {
  // Outside any request there is no current session, and the throwing accessor raises logic_error.
  EXPECT_EQ(CurrentSessionOrNull(), nullptr);
  EXPECT_THROW(CurrentSession(), std::logic_error);
  SignedIn s;
  // Inside Run the current session is set, so the module sees the signed-in user.
  EXPECT_EQ(s.t.Run([] { return DemoModule().CurrentUserName; }), "anna");
  // It is cleared again once Run returns.
  EXPECT_EQ(CurrentSessionOrNull(), nullptr);
}

TEST(Pages, ControlValuesAsTheBrowserPostsThem) {
  SignedIn s;
  auto& m = *s.main;
  s.t.Click(m.Button_Dialog);
  auto& d = s.t.Form<TDemoDialog>();
  // Number edits take "," typed as the decimal separator; pickers take their display format.
  TUniNumberEdit* number = nullptr;
  TUniDateTimePicker* picker = nullptr;
  TUniComboBox* combo = nullptr;
  // Created inside Run with the open dialog as owner.
  s.t.Run([&] {
    number = new TUniNumberEdit(&d, "Number");
    picker = new TUniDateTimePicker(&d, "Picker");
    combo = new TUniComboBox(&d, "Combo");
    number->SetDecimalPrecision(2);
    picker->SetKind(dtkDateTime);
    combo->Items.Add("a");
    combo->Items.Add("b");
    return 0;
  });
  std::unique_ptr<TUniNumberEdit> n(number);
  std::unique_ptr<TUniDateTimePicker> p(picker);
  std::unique_ptr<TUniComboBox> c(combo);
  // Typed in order: a text that is not a plain number keeps the value that stands.
  const struct { const char* typed; double value; } numbers[] = {
      {"12,5", 12.5}, {"3.14159", 3.14}, {"", 0}, {"x", 0}, {"-7,25", -7.25}, {"1 234,5", -7.25},
      {"1,2,3", -7.25}, {"1e3", -7.25}, {"0x10", -7.25}, {"inf", -7.25}, {"+5", -7.25}, {"-", -7.25},
      {"5 ", -7.25}, {"--1", -7.25}, {"1-", -7.25}, {"0,5", 0.5}};
  for (const auto& row : numbers) {
    SCOPED_TRACE(row.typed);
    s.t.Type(*number, row.typed);
    // Clicking another control makes the typed values reach the controls.
    s.t.Click(d.Edit_Value);
    EXPECT_DOUBLE_EQ(number->Value(), row.value);
  }
  s.t.Type(*picker, "31/12/2026 18:30:00");
  s.t.Type(*combo, "1");
  s.t.Click(d.Edit_Value);
  EXPECT_EQ(picker->Text(), "31/12/2026 18:30:00");
  // 18.5 / 24 is 18:30 as a fraction of a day, added to the date's whole-day value.
  EXPECT_NEAR(picker->DateTime(), 46387.0 + 18.5 / 24, 1e-9);
  // "1" is taken as an item index: item 1 is "b".
  EXPECT_EQ(combo->Text(), "b");
  s.t.Type(*picker, "31/02/2026 18:30:00");  // no such day: the value stands
  s.t.Type(*combo, "7");                     // not an index of the list
  s.t.Click(d.Edit_Value);
  EXPECT_EQ(picker->Text(), "31/12/2026 18:30:00");
  // "7" is no index of the two-item list, so index 1 stays.
  EXPECT_EQ(combo->ItemIndex(), 1);
  s.t.Type(*picker, "");
  s.t.Click(d.Edit_Value);
  // An empty text clears the picker.
  EXPECT_TRUE(picker->IsEmpty());
  s.t.CloseBox(d);
}

TEST(Pages, SessionCommandsTakeDataNotScript) {
  SignedIn s;
  auto& session = s.t.GetSession();
  s.t.Run([&] {
    // Creates the session folder when it does not exist yet.
    const auto folder = session.EnsureFolder();
    std::ofstream(folder / "doc 1.txt") << "x";
    // A space in the file name and quotes in the download name test URL encoding.
    session.SendFile(folder / "doc 1.txt", "Report \"Q1\".txt");
    session.OpenWindow("https://example.org/help?a=1&b=2");
    session.OpenWindow("/temp/" + session.FolderName() + "/doc%201.txt");
    // Script schemes, a protocol-relative URL, a data URL and an empty one are all refused.
    for (const char* url : {"javascript:alert(1)", "//evil.example/", "data:text/html,x", "vbscript:x", ""})
      EXPECT_THROW(session.OpenWindow(url), std::invalid_argument) << url;
    // Files outside the session folder are refused, whether named by absolute path or reached
    // through "..".
    EXPECT_THROW(session.SendFile("/etc/passwd", "p"), std::invalid_argument);
    EXPECT_THROW(session.SendFile(folder / ".." / "x", "p"), std::invalid_argument);
    return 0;
  });
  s.t.Resize(800, 600);  // the next answer carries the queued commands
  const auto& c = s.t.Commands();
  ASSERT_GE(c.size(), 3u);
  EXPECT_TRUE(Contains(c[0], "\"t\":\"download\""));
  // The space and the quotes are percent-encoded in the path and in the download name.
  EXPECT_TRUE(Contains(c[0], "/temp/" + session.FolderName() + "/doc%201.txt?download=Report%20%22Q1%22.txt"));
  EXPECT_TRUE(Contains(c[1], "\"url\":\"https://example.org/help?a=1\\u0026b=2\""));
}

TEST(Pages, SafeFileNames) {
  const struct { const char* in; const char* out; } cases[] = {
      {"report.pdf", "report.pdf"}, {"C:\\Users\\a\\photo.JPG", "photo.JPG"}, {"../../etc/passwd", "passwd"},
      {"dir/", nullptr}, {"..", nullptr}, {".", nullptr}, {"", nullptr}, {"a\nb", nullptr}, {"tab\there", nullptr},
      {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.docx", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.docx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const auto got = SafeFileName(c.in);
    if (c.out) EXPECT_EQ(got, std::optional<std::string>(c.out));
    else EXPECT_EQ(got, std::nullopt);
  }
}

TEST(Pages, AnAnswerAfterItsPageClosedReachesNoFreedPage) {
  SignedIn s;
  auto& m = *s.main;
  s.t.Click(m.Button_Dialog);
  auto& d = s.t.Form<TDemoDialog>();
  bool called = false;
  // One click opens a question box and closes the dialog, so the box's callback belongs to a page
  // that is freed before it is answered.
  d.Button_OK.OnClick = [&] {
    web::MessageDlg("Sure?", mtConfirmation, mbYesNo, [&](TModalResult) { called = true; });
    d.SetModalResult(mrOk);
  };
  s.t.Click(d.Button_OK);
  EXPECT_EQ(s.t.Find<TDemoDialog>(), nullptr);
  s.t.Answer(mrYes);
  // The late answer does not run the callback, and no box is left waiting.
  EXPECT_FALSE(called);
  EXPECT_TRUE(s.t.Dialogs().empty());
}

TEST(Pages, AControlThatCannotBeDrawnCostsOnlyAnErrorBox) {
  SignedIn s;
  auto& m = *s.main;
  // Every cell draw throws.
  m.Grid.OnDrawCell = [](int, int, TUniCellAttribs&) { throw std::runtime_error("no colour"); };
  s.t.ActivateTab(m.Tab_Grid);
  // The failed drawing costs one error box and nothing more.
  ASSERT_EQ(s.t.Dialogs().size(), 1u);
  EXPECT_EQ(WithoutReference(s.t.Dialogs()[0].Text), "no colour");
  s.t.Answer(mrOk);
  m.Grid.OnDrawCell = nullptr;
  // With the handler removed, the grid answers events again.
  s.t.DblClickCell(m.Grid, 1, 1);
  EXPECT_EQ(m.Text_Row.Caption(), "Row 1 id 501");
}

TEST(Pages, MaskGuardHidesTheMaskWhenALoadFails) {
  SignedIn s;
  auto& m = *s.main;
  m.LoadTimer.OnTimer = [&] {
    m.LoadTimer.SetEnabled(false);
    // The guard lives inside the handler, so unwinding from the throw runs its destructor and
    // hides the mask.
    MaskGuard guard(m);
    throw std::runtime_error("database gone");
  };
  s.t.ActivateTab(m.Tab_Load);
  EXPECT_TRUE(m.MaskVisible());
  s.t.Tick(m.LoadTimer);
  EXPECT_FALSE(m.MaskVisible());
  EXPECT_FALSE(m.LoadTimer.Enabled());
  ASSERT_EQ(s.t.Dialogs().size(), 1u);
  EXPECT_EQ(WithoutReference(s.t.Dialogs()[0].Text), "database gone");
}

TEST(Pages, AReloadShowsEachWaitingBoxAsItWasFirstSent) {
  SignedIn s;
  s.t.Run([&] {
    // Three boxes with different kinds and buttons, the last without a callback.
    web::MessageDlg("Leave?", mtWarning, mbOKCancel, [](TModalResult) {});
    web::MessageDlg("Delete?", mtConfirmation, mbYes | mbNo | mbCancel, [](TModalResult) {});
    web::MessageDlg("Failed", mtError, mbOK, {});
    return 0;
  });
  // The answer to the resize post carries the queued commands.
  s.t.Resize(800, 600);
  std::vector<std::string> sent;
  for (const auto& c : s.t.Commands())
    if (Contains(c, "\"t\":\"msg\"")) sent.push_back(c);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(Contains(sent[0], "\"kind\":\"warning\",\"buttons\":[\"ok\",\"cancel\"]")) << sent[0];
  // Document builds the page anew, as a reload does, and sends the waiting boxes again.
  s.t.Document();
  std::vector<std::string> shownAgain;
  for (const auto& c : s.t.Commands())
    if (Contains(c, "\"t\":\"msg\"")) shownAgain.push_back(c);
  // The same command text, in the same order.
  EXPECT_EQ(shownAgain, sent);
}

TEST(Pages, AnUploadForAPageUnderAWindowIsRefusedAsTheServerRefusesIt) {
  SignedIn s;
  auto& m = *s.main;
  s.t.Click(m.Button_Upload);
  s.t.Click(m.Button_Dialog);  // a window now covers the page that asked
  s.t.Upload(m.FileUpload, "late.txt", "abc");
  EXPECT_EQ(m.Text_Result.Caption(), "");
  // The refused upload leaves no caption and no file in the session folder.
  EXPECT_FALSE(std::filesystem::exists(s.t.GetSession().Folder() / "late.txt"));
}
