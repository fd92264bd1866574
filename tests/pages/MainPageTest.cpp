// The main page's frame: captions, layout, lazy tabs, the heartbeat and the two counters.
#include <chrono>
#include <climits>

#include "core/session/MainPageCounters.h"
#include "core/session/SignInTokens.h"
#include "metrics/ParametersUnit.h"
#include "pages/MessagesUnit.h"
#include "platform/web/Assets.h"
#include "tests/pages/MainPageFixture.h"

using namespace org_test;
using namespace pages_test;
using datetime::EncodeDateTime;

namespace {

using MainPage = MainPageFixture;

// Each pair holds what the page shows and the language text it must equal. The small reminders
// button shows only a number, so on a page with nothing due its caption is the literal "0".
TEST_F(MainPage, CaptionsComeFromTheInterfaceTexts) {
  TMainForm& p = SignIn();
  const TUniMainModule& m = Module();
  EXPECT_EQ(m.Lng_Reminders, "Reminders");  // the English file is in force
  // Where the page appends "..." to a language text, the expected value builds the same string
  // from the module's text rather than spelling the caption out.
  const std::pair<std::string, std::string> cases[] = {
      {p.PortalUserName.FieldLabel(), m.Lng_User},
      {p.Button_TriggersSmall.Caption(), "0"},
      {p.Button_Close.Caption(), m.Lng_Exit},
      {p.Button_Help.Caption(), m.Lng_Manual},
      {p.Tab_Personal.Caption(), m.Lng_Personal},
      {p.Tab_Assignments.Caption(), m.Lng_Assignments},
      {p.Tab_MyFunctions.Caption(), m.Lng_MyFunctions},
      {p.Tab_MyDocuments.Caption(), m.Lng_MyDocuments},
      {p.Tab_Reports.Caption(), m.Lng_ReportsTab},
      {p.Button_ChangePhoto.Caption(), m.Lng_ChangePhoto + "..."},
      {p.UserPassword.FieldLabel(), m.Lng_Password},
      {p.Button_ChangePassword.Caption(), m.Lng_Change + "..."},
      {p.Button_SelectWorker.Caption(), m.Lng_Select + "..."},
      {p.WorkerName.FieldLabel(), m.Lng_ShortWorkerName},
      {p.Button_Save.Caption(), m.Lng_Save},
      {p.Text_NotSaved.Caption(), m.Lng_NotSaved},
      {p.Text_Saved.Caption(), m.Lng_Saved},
      {p.Text_ContactsInfo.Caption(), m.Lng_ContactsInfo},
      {p.Text_ContactsWarning.Caption(), m.Lng_ContactsWarning},
      {p.Button_AddContact.Caption(), m.Lng_Add},
      {p.Button_DeleteContact.Caption(), m.Lng_Delete},
      {p.Button_ReReadMyDocuments.Caption(), m.Lng_ReRead},
      {p.Button_ReReadProcessesTree.Caption(), m.Lng_ReRead},
      {p.CheckBox_SearchInFunctions2.Caption(), m.Lng_SearchInFunctions},
      {p.Checkbox_SearchInFunctions.Caption(), m.Lng_SearchInFunctions},
      {p.Panel_ProcessesTree.Title(), m.Lng_ProcessesList},
      {p.Panel_ResponsibleGroups.Title(), m.Lng_ResponsiblesGroups},
      {p.Panel_Soft.Title(), m.Lng_SoftDB},
      {p.Panel_Workers.Title(), m.Lng_Workers},
      {p.CompaniesList.ColumnTitle(1), m.Lng_Company},
      {p.NoLinkList.ColumnTitle(1), m.Lng_Report},
      {p.SubdivisionsList.ColumnTitle(2), m.Lng_Company},
      {p.WorkersList.ColumnTitle(4), m.Lng_Company},
      {p.SearchPost.EmptyText(), m.Lng_Search2 + "..."},
      {p.SearchProcessesBar.Button.Caption(), m.Lng_Search2},
      {p.SearchDocuments2Bar.Strict.Caption(), m.Lng_Strict},
      {p.FileUpload.Title(), m.Lng_LoadFile},
  };
  // A failing pair prints both strings, and the expected text is enough to find which control it
  // came from.
  for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
  // Counted when the page opened.
  EXPECT_EQ(p.Button_TriggersBig.Caption(), m.Lng_Reminders + " [0]");
  EXPECT_EQ(p.Button_MessagesBig.Caption(), m.Lng_Messages + " [0]");
  // The page opens on the Personal tab, which is why the other tabs' lazy loading can be tested by
  // switching to them.
  EXPECT_EQ(p.PageControl.ActivePage(), &p.Tab_Personal);
}

// Texts that were fixed are language texts now: a file without them shows the built-in texts, which are what
// showed before; the shipped files translate them.
TEST_F(MainPage, FormerlyFixedTextsFollowTheLanguage) {
  // This file defines only the sign-in caption. Every text the page needs beyond that must come
  // from the built-in defaults, and the end of the test checks that the file was completed with
  // them.
  WriteFile(Root() / "Languages" / "Bare.ini", "[Interface]\r\nLng_Login=Sign in\r\n");
  // If KR_SOURCE_DIR is unset, the current directory is taken as the source root, so the test also
  // runs from there without the variable.
  const char* source = std::getenv("KR_SOURCE_DIR");
  fs::copy_file(fs::path(source ? source : ".") / "resources" / "Languages" / "Ukrainian.ini",
                Root() / "Languages" / "Ukrainian.ini");
  // Each row gives a language file and the texts expected from it. The Bare row shows that the
  // built-in defaults are mixed: menu, users, browse and cancel match the Russian wording, while
  // loading and the back warning match the English.
  const struct {
    const char* language;
    std::string menu, users, browse, cancel, loading, backWarning;
  } cases[] = {
      {"Bare.ini", "Меню", "Пользователи", "Выбрать...", "Отмена", "Loading...",
       "Please use the buttons of the page; the browser's Back button would leave the portal."},
      {"English.ini", "Menu", "Users", "Browse...", "Cancel", "Loading...",
       "Please use the buttons of the page; the browser's Back button would leave the portal."},
      {"Ukrainian.ini", "Меню", "Користувачі", "Вибрати...", "Скасувати", "Завантаження...",
       "Користуйтеся кнопками сторінки: кнопка «Назад» браузера виведе з порталу."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // The third argument chooses the language file for this sign-in, so each row gets a fresh page
    // in that language.
    TMainForm& p = SignIn("Anna", "anna1", c.language);
    EXPECT_EQ(p.PanelLeft.Title(), c.menu);
    EXPECT_EQ(p.FileUpload.Messages.BrowseText, c.browse);
    EXPECT_EQ(p.FileUpload.Messages.Cancel, c.cancel);
    // The back warning travels in the page's document as a quoted property, so the raw document is
    // searched for the exact key and value.
    EXPECT_NE(t->Document().find("\"backWarnText\":\"" + c.backWarning + "\""), std::string::npos);
    // Activating a lazily loaded tab shows the loading mask. Any command that carries the quoted
    // loading text counts as proof that the mask used this language.
    t->ActivateTab(p.Tab_Assignments);
    bool masked = false;
    for (const auto& command : t->Commands())
      masked = masked || command.find("\"" + c.loading + "\"") != std::string::npos;
    EXPECT_TRUE(masked);
    // The tick finishes the tab's load before the messenger is opened, so that opening starts from
    // a settled page.
    t->Tick(p.LoadAssignmentsTimer);
    // Run executes the lambda inside the test session, where the messenger form is created and
    // shown modally.
    t->Run([] { MessagesForm().ShowModal(); });
    EXPECT_EQ(t->Form<TMessagesForm>().PanelLeft.Title(), c.users);
  }
  // The file without them was completed with exactly those texts.
  const std::string bare = ReadFile(Root() / "Languages" / "Bare.ini");
  // Both checks include the CRLF ending, so they prove that whole lines were written in the file's
  // own line style, not merely that the text appears somewhere.
  EXPECT_NE(bare.find("Lng_Menu=Меню\r\n"), std::string::npos);
  EXPECT_NE(bare.find("Lng_Loading=Loading...\r\n"), std::string::npos);
}

// 600 pixels is the threshold: 599 gives the narrow layout with small counter buttons, and 600
// gives the wide one with big buttons.
TEST_F(MainPage, LayoutFollowsTheReportedWidth) {
  TMainForm& p = SignIn();
  // Before the browser reports its width neither button panel shows.
  EXPECT_FALSE(p.Panel_BigButtons.Visible());
  EXPECT_FALSE(p.Panel_SmallButtons.Visible());

  // Resize reports the browser's width first, then its height. Only the width decides the layout
  // here.
  t->Resize(599, 800);
  EXPECT_TRUE(p.Panel_SmallButtons.Visible() && p.Button_TriggersSmall.Visible() && p.Button_MessagesSmall.Visible());
  EXPECT_FALSE(p.Panel_BigButtons.Visible());
  // The narrow layout hides the photo, the worker and post links, help and the documents toolbar.
  for (const web::TUniControl* c : std::initializer_list<const web::TUniControl*>{
           &p.UserImage, &p.Text_UserWorkerLink, &p.Text_UserPostLink, &p.Button_Help, &p.Panel_MyDocumentsToolBar})
    EXPECT_FALSE(c->Visible()) << c->Name();
  // The exit panel and the top bar get fixed sizes in each layout: 80 and 35 when narrow, 97 and
  // 70 when wide.
  EXPECT_EQ(p.Panel_Exit.Width(), 80);
  EXPECT_EQ(p.Panel_Top.Height(), 35);

  // Exactly 600 already switches to the wide layout, so the boundary belongs to the big buttons.
  t->Resize(600, 800);
  EXPECT_TRUE(p.Panel_BigButtons.Visible() && p.Button_TriggersBig.Visible() && p.Button_MessagesBig.Visible());
  EXPECT_FALSE(p.Panel_SmallButtons.Visible());
  for (const web::TUniControl* c : std::initializer_list<const web::TUniControl*>{
           &p.UserImage, &p.Text_UserWorkerLink, &p.Text_UserPostLink, &p.Button_Help, &p.Panel_MyDocumentsToolBar})
    EXPECT_TRUE(c->Visible()) << c->Name();
  EXPECT_EQ(p.Panel_Exit.Width(), 97);
  EXPECT_EQ(p.Panel_Top.Height(), 70);
}

// The two counter timers run from sign-in, every 30 and 60 seconds. The opening tab shows no mask
// and has no pending load timer.
TEST_F(MainPage, TabsLoadOnceBehindTheMask) {
  TMainForm& p = SignIn();
  EXPECT_FALSE(p.MaskVisible());
  EXPECT_FALSE(p.LoadPersonalTimer.Enabled());
  EXPECT_TRUE(p.MessagesTimer.Enabled() && p.MetricRemindersTimer.Enabled());
  EXPECT_EQ(p.MessagesTimer.Interval(), 30000);
  EXPECT_EQ(p.MetricRemindersTimer.Interval(), 60000);

  // Opening the tab shows the mask and arms its load timer. One tick loads the tab, then turns the
  // timer off and removes the mask.
  t->ActivateTab(p.Tab_MyFunctions);
  EXPECT_TRUE(p.MaskVisible());
  EXPECT_TRUE(p.LoadFunctionsTimer.Enabled());
  t->Tick(p.LoadFunctionsTimer);
  EXPECT_FALSE(p.LoadFunctionsTimer.Enabled());
  EXPECT_FALSE(p.MaskVisible());
  // Leaving the tab and coming back must not re-arm the timer, because the tab's content is
  // already loaded.
  t->ActivateTab(p.Tab_Personal);
  t->ActivateTab(p.Tab_MyFunctions);  // a second opening loads nothing
  EXPECT_FALSE(p.LoadFunctionsTimer.Enabled());
  EXPECT_FALSE(p.MaskVisible());
}

// The built-in help names tabs, buttons and windows by the texts of the language files: the English file in force
// and the built-in defaults (the Russian file's).
TEST_F(MainPage, BuiltInHelpNamesWhatThePagesShow) {
  // Signing in first puts the English file in force, which makes the module's texts differ from
  // the defaults checked next.
  SignIn();
  const std::string help(web::HelpPage());
  // A default-constructed TInterfaceTexts holds the built-in texts with no language file applied.
  const TInterfaceTexts defaults;
  // The cast gives both entries of the list the same pointer type; the module can take part
  // because it is a TInterfaceTexts.
  for (const TInterfaceTexts* texts : {static_cast<const TInterfaceTexts*>(&Module()), &defaults}) {
    for (const std::string* text :
         {&texts->Lng_Personal, &texts->Lng_Assignments, &texts->Lng_MyFunctions, &texts->Lng_MyDocuments,
          &texts->Lng_ReportsTab, &texts->Lng_Reminders, &texts->Lng_Messages, &texts->Lng_Exit, &texts->Lng_Manual,
          &texts->Lng_ChangePhoto, &texts->Lng_Change, &texts->Lng_Select, &texts->Lng_Save, &texts->Lng_Add,
          &texts->Lng_Delete, &texts->Lng_ReRead, &texts->Lng_LoadFile, &texts->Lng_FillInParameters,
          &texts->Lng_HideFilledInParameters, &texts->Lng_EnterData, &texts->Lng_Login2, &texts->Lng_SavePassword})
      EXPECT_NE(help.find(*text), std::string::npos) << *text;
  }
}

// Help answers with an "open" command for the bundled help asset when Server.ini names no other
// address. Close ends the whole session.
TEST_F(MainPage, HelpOpensTheConfiguredPageAndExitEndsTheSession) {
  TMainForm& p = SignIn();
  t->Click(p.Button_Help);
  ASSERT_TRUE(t->HasCommand("open"));
  EXPECT_NE(t->LastAnswer().find("/assets/help.html"), std::string::npos);
  t->Click(p.Button_Close);
  EXPECT_TRUE(t->Ended());
}

// The width decides which counter buttons are shown, so each click follows a Resize that makes its
// button visible. The metric page is closed first so that the messenger opens on its own.
TEST_F(MainPage, CounterButtonsOpenTheMessengerAndTheMetricPage) {
  TMainForm& p = SignIn();
  t->Resize(1024, 700);
  t->Click(p.Button_TriggersBig);
  EXPECT_NE(t->Find<TParametersForm>(), nullptr);
  t->CloseBox(*t->Find<TParametersForm>());
  t->Resize(500, 700);
  t->Click(p.Button_MessagesSmall);
  EXPECT_NE(t->Find<TMessagesForm>(), nullptr);
}

// HelpURL in the [Settings] section replaces the bundled help page, and the address reaches the
// browser unchanged, query string included.
TEST_F(MainPage, HelpAddressComesFromServerIni) {
  WriteFile(Root() / "Server.ini", ReadFile(Root() / "Server.ini") + "[Settings]\nHelpURL=https://help.example.org/portal?x=1\n");
  TMainForm& p = SignIn();
  t->Click(p.Button_Help);
  EXPECT_NE(t->LastAnswer().find("https://help.example.org/portal?x=1"), std::string::npos);
}

// The local clock (set below) is 7 March 23:59:59, so the window runs from 5 February 00:00 to 9
// March 00:00. Counted are the two bounds and yesterday noon, which makes 3. Excluded are the
// messages a second outside, the read one and Boris's.
TEST_F(MainPage, HeartbeatStampsTheDatabaseTimeAndCountsTheMessageWindow) {
  // The database's clock runs a day and more ahead: the heartbeat takes it, the message window does not.
  DatabaseClock = std::make_shared<datetime::FixedClock>(EncodeDateTime(2026, 3, 9, 1, 0));
  TMainForm& p = SignIn();
  {
    // Anna is set busy (status 1) before the tick. This proves that the heartbeat sets her status
    // back to 0.
    orm::TObjectManager m = Db();
    auto u = *m.Find<TLiteUsersList>(org.Anna);
    u.UserOnlineStatus = 1;
    m.Update(u);
    const datetime::TDateTime today = EncodeDateTime(2026, 3, 7);
    auto message = [&](int to, datetime::TDateTime at, bool read) {
      TLiteMessages msg;
      msg.FromUserId = org.Boris;
      msg.ToUserId = to;
      msg.ToMessageRead = read;
      msg.MessageName = "hi";
      msg.ActionDateTime = at;
      m.Save(msg);
    };
    // TDateTime counts days, so one second is 1/86400 of a day.
    const double second = 1.0 / 86400;
    message(org.Anna, today - 30, false);                  // the lower bound counts
    message(org.Anna, today - 30 - second, false);         // a second earlier does not
    message(org.Anna, today + 2, false);                   // the upper bound counts
    message(org.Anna, today + 2 + second, false);          // a second later does not
    message(org.Anna, today - 1 + 0.5, false);             // yesterday noon
    message(org.Anna, today, true);                        // read
    message(org.Boris, today, false);                      // someone else's
  }
  // Only the local clock moves here; the database clock stays at 9 March 01:00.
  Clock->Set(EncodeDateTime(2026, 3, 7, 23, 59, 59));
  t->Tick(p.MessagesTimer);
  EXPECT_EQ(p.Button_MessagesBig.Caption(), Module().Lng_Messages + " [3]");
  EXPECT_EQ(p.Button_MessagesSmall.Caption(), "3");
  const auto u = *Db().Find<TLiteUsersList>(org.Anna);
  // The stamp is the database's time, not the local one. 1e-8 of a day is under a millisecond.
  EXPECT_NEAR(u.ActionDateTime, EncodeDateTime(2026, 3, 9, 1, 0), 1e-8);
  EXPECT_EQ(u.UserOnlineStatus, 0);
  // Comparing the encoded password proves that the heartbeat's update left the other columns of
  // the row as they were.
  EXPECT_EQ(u.UserPassword, PasswordCodec().Encode("anna1"));  // the heartbeat writes nothing else
}

TEST_F(MainPage, TicksDoNothingWhileTheConnectionIsClosed) {
  TMainForm& p = SignIn();
  // With the connection closed, both ticks must return without reading or writing.
  Module().UniConnection.Close();
  t->Tick(p.MessagesTimer);
  t->Tick(p.MetricRemindersTimer);
  // The answer carries no "msg" entry, so the closed connection raised nothing for the user to
  // see.
  EXPECT_FALSE(t->LastAnswer().find("\"msg\"") != std::string::npos);
  // The counts of the page's opening stay.
  EXPECT_EQ(p.Button_MessagesBig.Caption(), Module().Lng_Messages + " [0]");
  EXPECT_EQ(p.Button_TriggersBig.Caption(), Module().Lng_Reminders + " [0]");
}

// Due slots: a metric with a real value table, and triggers of one user.
class DueCounter : public MainPageFixture {
 protected:
  // The metric field is created on first use and its id is kept, so every trigger and value of one
  // test refers to the same field.
  int Metric() {
    if (metric_ == 0) {
      TLiteUserFields f;
      f.UserFieldName = "Sales volume";
      f.UserFieldObject = 4;
      f.UserFieldType = 48;
      Db().Save(f);
      metric_ = f.Id;
    }
    return metric_;
  }
  // The trigger is built for Anna and element 7 and runs to the end of 2027. It is returned
  // unsaved, so a caller can set more fields before Save.
  TLiteUserFieldMetricTrigger Trigger(int type, int delay, datetime::TDateTime start) {
    TLiteUserFieldMetricTrigger t;
    t.TriggerType = type;
    t.TriggerStartDate = start;
    t.TriggerEndDate = EncodeDateTime(2027, 12, 31);
    t.UserFieldId = Metric();
    t.UserFieldObject = 4;
    t.ElementId = 7;
    t.UserId = org.Anna;
    t.AllowedDelayDays = delay;
    return t;
  }
  void Save(TLiteUserFieldMetricTrigger t) { Db().Save(t); }
  // A value fills a slot only when its time equals the slot's time exactly; the delay test below
  // shows that one second off does not fill it.
  void Value(datetime::TDateTime at) {
    TLiteUserFieldMetricDataReal v;
    v.DateData = at;
    v.UserId = org.Anna;
    v.UserFieldId = Metric();
    v.UserFieldObject = 4;
    v.ElementId = 7;
    v.ValueData = 1;
    Db().Save(v);
  }
  // The clock is set to the moment being counted, and the count runs inside the session against
  // the module's metric values.
  int Count(datetime::TDateTime now) {
    Clock->Set(now);
    TUniMainModule& m = Module();
    return t->Run([&] { return CountDueMetricValues(m.MetricValues(), org.Anna, now); });
  }

 private:
  int metric_ = 0;
};

// The time is 7 March 08:00 with a daily slot at 18:00. Delay -1 counts nothing. Delay 0 counts
// today's slot, which has not yet come, giving 1. Delay 3 counts 7, 6, 5 and 4 March, so the total
// is 1 + 4 = 5.
TEST_F(DueCounter, DelayWindowTimeOfDayAndFilledSlots) {
  SignIn();
  // Daily at 18:00: counted from the start of the day, before 18:00 has come.
  const datetime::TDateTime start = EncodeDateTime(2026, 1, 1, 18, 0);
  Save(Trigger(0, -1, start));  // never counted
  EXPECT_EQ(Count(EncodeDateTime(2026, 3, 7, 8, 0)), 0);
  Save(Trigger(0, 0, start));  // today only
  EXPECT_EQ(Count(EncodeDateTime(2026, 3, 7, 8, 0)), 1);
  Save(Trigger(0, 3, start));  // today and the three days before
  EXPECT_EQ(Count(EncodeDateTime(2026, 3, 7, 8, 0)), 5);
  // A filled slot is not counted, in either trigger that shares it; a value a second off is not the slot's.
  Value(EncodeDateTime(2026, 3, 7, 18, 0));
  Value(EncodeDateTime(2026, 3, 5, 18, 0, 1));
  EXPECT_EQ(Count(EncodeDateTime(2026, 3, 7, 8, 0)), 3);
  // A trigger that starts tomorrow has no slot yet.
  TLiteUserFieldMetricTrigger later = Trigger(0, 3, EncodeDateTime(2026, 3, 8, 9, 0));
  Save(later);
  EXPECT_EQ(Count(EncodeDateTime(2026, 3, 7, 8, 0)), 3);
}

// Trigger type 3 with n31 and LastDayOfMonth set. On 31 March both rules give a 12:00 slot, so the
// count is 2. On 30 April only the last-day rule applies, so it is 1. One value at 31 March 12:00
// fills both slots.
TEST_F(DueCounter, TwoSlotsOnOneDayCountTwo) {
  SignIn();
  TLiteUserFieldMetricTrigger monthly = Trigger(3, 0, EncodeDateTime(2026, 1, 1, 12, 0));
  monthly.n31 = true;
  monthly.LastDayOfMonth = true;
  Save(monthly);
  EXPECT_EQ(Count(EncodeDateTime(2026, 3, 31, 9, 0)), 2);   // the 31st of a 31-day month
  EXPECT_EQ(Count(EncodeDateTime(2026, 4, 30, 9, 0)), 1);   // the 30th of a 30-day month
  Value(EncodeDateTime(2026, 3, 31, 12, 0));
  EXPECT_EQ(Count(EncodeDateTime(2026, 3, 31, 9, 0)), 0);
}

// A delay of a hundred million or two billion days costs the tick only the trigger's own days.
TEST_F(DueCounter, ATickWithADelayOfBillionsOfDaysIsQuick) {
  TMainForm& p = SignIn();
  Clock->Set(EncodeDateTime(2026, 3, 7, 8, 0));
  for (const int delay : {100'000'000, INT_MAX}) {
    SCOPED_TRACE(delay);
    // The table is emptied between runs, so each run counts only the one trigger just saved.
    Db().Connection().Execute("DELETE FROM LITE_USER_FIELD_METRIC_TRIGGER");
    Save(Trigger(0, delay, EncodeDateTime(2026, 1, 1, 18, 0)));
    const auto started = std::chrono::steady_clock::now();
    t->Tick(p.MetricRemindersTimer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    // 31 + 28 + 7 covers every day from 1 January through 7 March. Today's 18:00 slot counts even
    // though it has not yet come.
    EXPECT_EQ(p.Button_TriggersSmall.Caption(), std::to_string(31 + 28 + 7));  // 1 January to 7 March
  }
}

// A delay of 1 counts today and yesterday, 2 slots. Both captions are refreshed by the same tick.
TEST_F(DueCounter, TheTickShowsTheCount) {
  TMainForm& p = SignIn();
  Clock->Set(EncodeDateTime(2026, 3, 7, 8, 0));
  t->Tick(p.MetricRemindersTimer);
  EXPECT_EQ(p.Button_TriggersBig.Caption(), Module().Lng_Reminders + " [0]");
  Save(Trigger(0, 1, EncodeDateTime(2026, 1, 1, 18, 0)));
  t->Tick(p.MetricRemindersTimer);
  EXPECT_EQ(p.Button_TriggersBig.Caption(), Module().Lng_Reminders + " [2]");
  EXPECT_EQ(p.Button_TriggersSmall.Caption(), "2");
}

// The counters are right on the main page's first answer, not after the timers' first ticks.
TEST_F(DueCounter, TheCountersAreRightWhenThePageOpens) {
  Clock->Set(EncodeDateTime(2026, 3, 7, 8, 0));
  Save(Trigger(0, 1, EncodeDateTime(2026, 1, 1, 18, 0)));
  TLiteMessages msg;
  msg.FromUserId = org.Boris;
  msg.ToUserId = org.Anna;
  msg.MessageName = "hi";
  msg.ActionDateTime = EncodeDateTime(2026, 3, 7, 7, 0);
  Db().Save(msg);
  TMainForm& p = SignIn();
  EXPECT_EQ(p.Button_TriggersSmall.Caption(), "2");
  EXPECT_EQ(p.Button_MessagesSmall.Caption(), "1");
  EXPECT_EQ(p.Button_TriggersBig.Caption(), Module().Lng_Reminders + " [2]");
  EXPECT_EQ(p.Button_MessagesBig.Caption(), Module().Lng_Messages + " [1]");
}

// Exit on a shared computer: the next person meets the password edit, not a remembered sign-in.
TEST_F(MainPage, ExitForgetsThisBrowsersRememberedSignIn) {
  TMainForm& p = SignIn();  // "remember" is checked by default
  std::map<std::string, web::CookieOut> sent;
  // Later cookies with the same name replace earlier ones in the map, so it holds the last value
  // sent for each name.
  for (auto& c : t->TakeSentCookies()) sent[c.Name] = c;
  const std::string token = sent.at(std::string(PasswordCookie)).Value;
  ASSERT_FALSE(token.empty());
  const std::string loginId = sent.at(std::string(LoginIdCookie)).Value;
  // The request brings the token back as a browser would. That lets the exit find and remove the
  // token it was given.
  t->SetRequestCookie(std::string(PasswordCookie), token);
  t->Click(p.Button_Close);
  EXPECT_TRUE(t->Ended());
  std::map<std::string, web::CookieOut> cleared;
  for (auto& c : t->TakeSentCookies()) cleared[c.Name] = c;
  ASSERT_TRUE(cleared.contains(std::string(PasswordCookie)));
  EXPECT_EQ(cleared.at(std::string(PasswordCookie)).Value, "");
  // Sending an empty value with an expiry in the past makes the browser delete the cookie.
  EXPECT_LT(cleared.at(std::string(PasswordCookie)).Expires, std::chrono::system_clock::now());
  EXPECT_FALSE(cleared.contains(std::string(LoginIdCookie)));  // the user stays preselected
  EXPECT_FALSE(cleared.contains(std::string(LanguageCookie)));

  // The browser that still brings the token: the user is chosen, the password is asked for.
  web::TestSession next(Classes(), Options());
  next.SetRequestCookie(std::string(LoginIdCookie), loginId);
  next.SetRequestCookie(std::string(PasswordCookie), token);
  next.Start();
  auto& login = next.Form<TLoginForm>();
  EXPECT_EQ(login.Box_Users.Text(), "Anna");
  // The token is no longer known, so no remembered sign-in is pending; only the user is
  // preselected.
  EXPECT_FALSE(login.RememberedSignInPending());
  EXPECT_TRUE(login.Password.Text().empty());
  EXPECT_EQ(ReadFile(Root() / std::string(SignInTokensFileName)).find('\n'), std::string::npos);  // no token left
}

}  // namespace
