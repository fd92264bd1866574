// The change-password dialog and the worker picker.
#include "pages/ChangePasswordUnit.h"

#include <chrono>
#include <thread>

#include "pages/SelectWorkerUnit.h"
#include "tests/pages/MainPageFixture.h"

using namespace pages_test;

namespace {

using AccountDialogs = MainPageFixture;

TEST_F(AccountDialogs, ChangePasswordChecks) {
  struct Case {
    const char* user;
    const char* login;
    const char* oldText;
    const char* newText;
    const char* repeat;
    std::string message;  // empty: closes with OK
  };
  SignIn();
  const TUniMainModule& texts = Module();
  const std::string wrong = texts.Lng_WrongPassword, mismatch = texts.Lng_PasswordMismatch;
  const Case cases[] = {
      {"Anna", "anna1", "anna1", "x1", "x1", ""},
      {"Anna", "anna1", "ANNA1", "x1", "x1", wrong},
      {"Anna", "anna1", "", "x1", "x1", wrong},
      {"Anna", "anna1", "anna1", "Secret", "secret", mismatch},  // case counts
      {"Boris", "", "whatever", "b2", "b2", ""},                 // no password: the old one is not asked for
      {"Boris", "", "", "", "", ""},                             // all empty: OK with no password
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.oldText + " " + c.newText);
    TMainForm& p = SignIn(c.user, c.login);
    t->Click(p.Button_ChangePassword);
    auto& d = t->Form<TChangePasswordForm>();
    EXPECT_EQ(d.Caption(), Module().Lng_Password);
    t->Type(d.OldPassword, c.oldText);
    t->Type(d.NewPassword, c.newText);
    t->Type(d.RepeatPassword, c.repeat);
    t->Click(d.Button_Save);
    if (c.message.empty()) {
      EXPECT_EQ(t->Find<TChangePasswordForm>(), nullptr);
      EXPECT_EQ(p.PendingPassword(), PasswordCodec().Encode(c.newText));
      EXPECT_TRUE(p.Text_NotSaved.Visible());
    } else {
      ASSERT_EQ(t->Dialogs().size(), 1u);
      EXPECT_EQ(t->Dialogs()[0].Text, c.message);
      t->Answer(web::mrOk);
      EXPECT_NE(t->Find<TChangePasswordForm>(), nullptr);  // stays open for a correction
      EXPECT_TRUE(Module().NewPasswordStr.empty());
    }
  }
  // Cancel leaves everything as it was.
  TMainForm& p = SignIn();
  t->Click(p.Button_ChangePassword);
  auto& d = t->Form<TChangePasswordForm>();
  t->Type(d.NewPassword, "zzz");
  t->Click(d.Button_Close);
  EXPECT_EQ(t->Find<TChangePasswordForm>(), nullptr);
  EXPECT_TRUE(Module().NewPasswordStr.empty());
  EXPECT_EQ(p.PendingPassword(), PasswordCodec().Encode("anna1"));
  EXPECT_FALSE(p.Text_NotSaved.Visible());
}

// Wrong old passwords count as wrong sign-ins do: past three the dialog answers with the time to wait, in the
// page's language, without checking what was typed; once the wait is over the right one is taken.
TEST_F(AccountDialogs, WrongOldPasswordsAreSlowed) {
  TMainForm& p = SignIn("Anna", "anna1", "Russian.ini");
  const TUniMainModule& m = Module();
  t->Click(p.Button_ChangePassword);
  auto& d = t->Form<TChangePasswordForm>();
  auto save = [&](const std::string& old) -> std::string {
    t->Type(d.OldPassword, old);
    t->Type(d.NewPassword, "x1");
    t->Type(d.RepeatPassword, "x1");
    t->Click(d.Button_Save);
    if (t->Find<TChangePasswordForm>() == nullptr) return "";  // closed with OK
    if (t->Dialogs().size() != 1) return "?";
    const std::string text = t->Dialogs()[0].Text;
    t->Answer(web::mrOk);
    return text;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(save("wrong"), m.Lng_WrongPassword) << i;
  EXPECT_EQ(save("anna1"), "Слишком много неверных паролей. Повторите попытку через 1 с.");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(save("anna1"), "");
  EXPECT_EQ(p.PendingPassword(), PasswordCodec().Encode("x1"));
}

// The picker's rows as (name, posts, subdivisions, companies, user).
std::vector<std::vector<std::string>> Rows(const web::TUniStringGrid& g) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < g.RowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 1; c <= 5; ++c) row.push_back(g.Cells(c, r));
    rows.push_back(row);
  }
  return rows;
}

TEST_F(AccountDialogs, PickerListsVisibleWorkersWithTheirLinks) {
  TMainForm& p = SignIn();
  t->Click(p.Button_SelectWorker);
  auto& d = t->Form<TSelectWorkerForm>();
  EXPECT_EQ(Module().SelectedWorkerId, -1);
  EXPECT_FALSE(d.Button_Choose.Enabled());
  EXPECT_EQ(d.Box_Subdivisions.Items.Lines(),
            (std::vector<std::string>{Module().Lng_AllSubdivisions, "Sales (Acme)", "Support"}));
  EXPECT_EQ(d.LoadTimer.Interval(), 500);
  t->Tick(d.LoadTimer);
  using R = std::vector<std::string>;
  EXPECT_EQ(Rows(d.WorkersList), (std::vector<R>{{"Anna Petrova", "Manager;", "Sales;", "Acme;", "Anna"},
                                                  {"Ivan Sidorov", "Manager; Engineer;", "Sales; Support;", "Acme;", ""},
                                                  {"Olga", "", "", "", ""}}));
  // The Id column stays on the server.
  EXPECT_EQ(t->Document().find(">" + std::to_string(org.Ivan) + "<"), std::string::npos);

  // A worker with posts in two subdivisions is listed under either.
  for (int entry : {1, 2}) {
    t->Select(d.Box_Subdivisions, entry);
    t->Change(d.Box_Subdivisions);
    ASSERT_GE(d.WorkersList.RowCount(), 1);
    bool ivan = false;
    for (const auto& row : Rows(d.WorkersList)) ivan = ivan || row[0] == "Ivan Sidorov";
    EXPECT_TRUE(ivan) << entry;
  }
  EXPECT_EQ(d.WorkersList.RowCount(), 1);  // Support holds Ivan alone

  // Choosing the worker linked to oneself is refused with one's own name.
  t->Select(d.Box_Subdivisions, 0);
  t->Change(d.Box_Subdivisions);
  t->ClickCell(d.WorkersList, 1, 0);
  EXPECT_TRUE(d.Button_Choose.Enabled());
  t->Click(d.Button_Choose);
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_EQ(t->Dialogs()[0].Text, "This individual is already linked to the user \"Anna\"");
  t->Answer(web::mrOk);
  EXPECT_EQ(Module().SelectedWorkerId, -1);
  // Cancel keeps -1; a double click on a free worker chooses it.
  t->DblClickCell(d.WorkersList, 1, 2);
  EXPECT_EQ(t->Find<TSelectWorkerForm>(), nullptr);
  EXPECT_EQ(Module().SelectedWorkerId, org.Olga);
  EXPECT_EQ(p.WorkerName.Text(), "Olga");
}

TEST_F(AccountDialogs, PickerOffersOnlyWorkersWithAccessAboveZero) {
  {
    orm::TObjectManager m = Db();
    for (auto a : m.Find<TLiteUsersAccess>().Where(orm::Eq("UserId", org.Anna) && orm::Eq("ModuleID", 2)).List()) {
      a.AccessId = 0;  // workers: by the per-worker rows
      m.Update(a);
    }
    auto row = [&](int worker, int level) {
      TLiteWorkerAccess a;
      a.WorkerId = worker;
      a.UserId = org.Anna;
      a.AccessId = level;
      m.Save(a);
    };
    row(org.AnnaWorker, 2);
    row(org.Ivan, 0);
    row(org.Olga, 1);
  }
  TMainForm& p = SignIn();
  t->Click(p.Button_SelectWorker);
  auto& d = t->Form<TSelectWorkerForm>();
  t->Tick(d.LoadTimer);
  std::vector<std::string> names;
  for (const auto& row : Rows(d.WorkersList)) names.push_back(row[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"Anna Petrova", "Olga"}));
  t->Click(d.Button_Close);
  EXPECT_EQ(Module().SelectedWorkerId, -1);
  EXPECT_EQ(p.WorkerName.Text(), "Anna Petrova");
}

}  // namespace
