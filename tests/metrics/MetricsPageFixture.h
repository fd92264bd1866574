#pragma once
// A fixture user with triggers of every type and every metric kind, on SQLite (a temporary file) or on the
// PostgreSQL test server (a scratch schema), and a browser session driven in-process whose session module is
// signed in as that user with the database clock frozen at Wednesday 10 April 2024 10:00.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/entities/Entities.h"
#include "core/session/MainModule.h"
#include "metrics/ParametersUnit.h"
#include "platform/datetime/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/TestServers.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tests/support/TempFolder.h"
#include "tools/OrganisationDatabase.h"

namespace metrics_test {

using datetime::EncodeDateTime;
using datetime::TDateTime;

inline const TDateTime kNow = EncodeDateTime(2024, 4, 10, 10, 0, 0);

struct Fixture {
  int Ulla = 0, Ivan = 0;
  int Clerk = 0, Anna = 0;
  int Real = 0, Text = 0, YesNo = 0, File = 0;
  // Real daily 09:30 (delay 1), text on Wednesdays at midnight (delay 0), yes/no on the 8th, 10th and 12th at
  // 18:00 (delay 0), file every 3 days from 4 April 08:00 (delay 2), a trigger whose metric is gone (10 April
  // only), and one of Ivan's.
  int TReal = 0, TText = 0, TYesNo = 0, TFile = 0, TNoMetric = 0, TIvan = 0;
  int StoredFileRow = 0;  // "old.txt" of TFile on 4 April 08:00
};

struct Database {
  std::unique_ptr<TempFolder> Folder;  // the SQLite file's; removed after the connection closes
  db::ConnectionParams Params;
  std::string Dialect;
  db::Connection Connection;
  Fixture F;
  orm::TObjectManager Manager() { return orm::TObjectManager(Connection, Dialect); }
};

template <class E>
int Put(orm::TObjectManager& m, E e) {
  m.Save(e);
  return e.Id;
}

inline TLiteUserFieldMetricTrigger Trigger(int type, TDateTime start, TDateTime end, int field, int object,
                                           int element, int user, int delay) {
  TLiteUserFieldMetricTrigger t;
  t.TriggerType = type;
  t.TriggerStartDate = start;
  t.TriggerEndDate = end;
  t.UserFieldId = field;
  t.UserFieldObject = object;
  t.ElementId = element;
  t.UserId = user;
  t.AllowedDelayDays = delay;
  return t;
}

inline void Fill(orm::TObjectManager& m, Fixture& f) {
  auto user = [&](std::string name) {
    TLiteUsersList u;
    u.UserName = std::move(name);
    u.ActionDateTime = datetime::EncodeDate(2024, 1, 1);
    return Put(m, u);
  };
  f.Ulla = user("Ulla");
  f.Ivan = user("Ivan");
  f.Clerk = Put(m, TLiteOrgTree{0, -1, 0, "Clerk", 0, -1, -1, 0});
  TLiteWorker w;
  w.WorkerName = "Anna Berg";
  f.Anna = Put(m, w);
  f.Real = Put(m, TLiteUserFields{0, "Weight", 0, 48, std::string("0.000"), 0});
  f.Text = Put(m, TLiteUserFields{0, "Remark", 3, 49, std::nullopt, 0});
  f.YesNo = Put(m, TLiteUserFields{0, "Checked", 3, 50, std::nullopt, 0});
  f.File = Put(m, TLiteUserFields{0, "Report", 3, 51, std::nullopt, 0});
  // Settings of the real metric for the element: an older row and the one that counts.
  Put(m, TLiteUserFieldMetric{0, std::string("g"), true, true, true, 1, 2, 3, f.Real, f.Clerk});
  Put(m, TLiteUserFieldMetric{0, std::string("kg"), true, true, true, 10, 20, 5, f.Real, f.Clerk});

  const TDateTime end = EncodeDateTime(2024, 4, 30);
  f.TReal = Put(m, Trigger(0, EncodeDateTime(2024, 4, 1, 9, 30), end, f.Real, 0, f.Clerk, f.Ulla, 1));
  auto text = Trigger(2, EncodeDateTime(2024, 4, 1), end, f.Text, 3, f.Anna, f.Ulla, 0);
  text.Wed = true;
  f.TText = Put(m, text);
  auto yesNo = Trigger(3, EncodeDateTime(2024, 3, 1, 18, 0), end, f.YesNo, 3, f.Anna, f.Ulla, 0);
  yesNo.n8 = yesNo.n10 = yesNo.n12 = true;
  f.TYesNo = Put(m, yesNo);
  auto file = Trigger(1, EncodeDateTime(2024, 4, 4, 8, 0), end, f.File, 3, f.Anna, f.Ulla, 2);
  file.TriggerFrequencyDays = 3;
  f.TFile = Put(m, file);
  f.TNoMetric = Put(m, Trigger(0, EncodeDateTime(2024, 4, 10, 12, 0), EncodeDateTime(2024, 4, 10), 9999, 0,
                               f.Clerk, f.Ulla, 0));
  f.TIvan = Put(m, Trigger(0, EncodeDateTime(2024, 4, 1, 9, 30), end, f.Real, 0, f.Clerk, f.Ivan, 1));

  // Stored values: 9 April (enterable, filled), 5 April (locked, filled), and Ivan's own value on 10 April.
  Put(m, TLiteUserFieldMetricDataReal{0, EncodeDateTime(2024, 4, 9, 9, 30), f.Ulla, 12.5, 0, 0, 0, f.Real, 0, f.Clerk});
  Put(m, TLiteUserFieldMetricDataReal{0, EncodeDateTime(2024, 4, 5, 9, 30), f.Ulla, 3, 0, 0, 0, f.Real, 0, f.Clerk});
  Put(m, TLiteUserFieldMetricDataReal{0, EncodeDateTime(2024, 4, 10, 9, 30), f.Ivan, 8, 0, 0, 0, f.Real, 0, f.Clerk});
  f.StoredFileRow = Put(m, TLiteUserFieldMetricDataFile{0, EncodeDateTime(2024, 4, 4, 8, 0), f.Ulla,
                                                         std::string("old.txt"), orm::TBlob{"old bytes"}, f.File, 3,
                                                         f.Anna});
}

// A fresh database per test, so every test starts from the fixture.
inline std::unique_ptr<Database> MakeDatabase(db::Provider provider) {
  auto d = std::make_unique<Database>();
  if (provider == db::Provider::SQLite) {
    d->Folder = std::make_unique<TempFolder>("kr-metrics");
    d->Params = tools::SqliteParams(*d->Folder / "metrics.sqlite", true);
  } else {
    auto scratch = db::TestScratchDatabase(provider, "kr_metrics_test");
    if (!scratch) return nullptr;
    d->Params = *scratch;
  }
  d->Dialect = db::ProviderName(provider);
  d->Connection = db::Connection::Open(d->Params);
  auto m = d->Manager();
  tools::CreateOrganisationSchema(m);
  db::Transaction t(d->Connection);
  Fill(m, d->F);
  t.Commit();
  return d;
}

// A main page with the button that opens the metric filling page.
class TTestMainForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "TestMainForm";
  TTestMainForm() {
    Button_TriggersBig.OnClick = [] { ParametersForm().ShowModal(); };
  }
  web::TUniButton Button_TriggersBig{this, "Button_TriggersBig"};
};

struct Page {
  std::unique_ptr<TempFolder> Folder;  // removed after the session ends
  std::filesystem::path StartFolder;
  std::unique_ptr<web::TestSession> T;
  std::shared_ptr<datetime::FixedClock> Clock;

  TUniMainModule& Module() { return static_cast<TUniMainModule&>(T->GetSession().MainModule()); }
  TParametersForm& Open() {
    T->Click(T->Form<TTestMainForm>().Button_TriggersBig);
    auto& p = T->Form<TParametersForm>();
    T->Tick(p.LoadParametersTimer);
    return p;
  }
};

// A session signed in as `userId` on the database, or on none when `d` is null.
inline Page StartSession(Database* d, int userId) {
  Page p;
  p.Folder = std::make_unique<TempFolder>("kr-metrics-portal");
  p.StartFolder = p.Folder->path();
  p.Clock = std::make_shared<datetime::FixedClock>(kNow);
  web::AppClasses classes;
  auto clock = p.Clock;
  const std::string start = p.StartFolder.string() + "/";
  db::ConnectionParams params = d ? d->Params : db::ConnectionParams{};
  const std::string dialect = d ? d->Dialect : "";
  classes.MainModule = [=] {
    auto module = std::make_unique<TUniMainModule>();
    TUniMainModule* m = module.get();
    m->OnCreate = [=] {
      m->StartPath = start;
      m->TempPath = start + "temp/";
      m->SessionTempPath = m->GetSession().Folder().string() + "/";
      m->DBStringidentifier = dialect;
      if (!params.ProviderName.empty()) m->UniConnection = db::Connection::Open(params);
      m->SetMachineClock(clock);
      m->SetDatabaseClock(clock);
      m->CurrentUserId = userId;
      m->CurrentUserName = "Ulla";
      m->FormatSettings = datetime::DefaultFormatSettings();
    };
    return std::unique_ptr<web::TUniGUIMainModule>(std::move(module));
  };
  classes.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TTestMainForm>(); };
  web::ServerOptions options;
  options.StartPath = p.StartFolder;
  options.TempPath = p.StartFolder / "temp";
  p.T = std::make_unique<web::TestSession>(classes, options);
  p.T->Start();
  p.T->Resize(1280, 900);
  return p;
}

}  // namespace metrics_test
