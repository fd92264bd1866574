/*
 * Builds a temporary portal root holding default photo files, an SQLite organisation database with
 * its schema, and in-process browser sessions that each sign in as one user added to that
 * database. Users and messages are written straight through the object manager, and tests read
 * them back the same way. Each session's main module opens its own connection with the portal's
 * connection parameters and is handed the portal's two fixed clock objects, so a test that changes
 * those objects changes the time every session sees. The portal owns the sessions and destroys
 * them before it closes its own connection. The free helpers open the messenger from the main page
 * and read what its user list and image controls show.
 */
#pragma once
// Users on one SQLite organisation database and browser sessions driven in-process, each signed in as one of
// them, with the database clock and the machine's clock frozen apart (the message window follows the machine's
// local date, the online state and the sending time the database's).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/entities/Entities.h"
#include "core/session/MainModule.h"
#include "pages/MessagesUnit.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"
#include "platform/db/Connection.h"
#include "platform/imaging/Bmp.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tests/support/TempFolder.h"
#include "tools/OrganisationDatabase.h"

namespace messenger_test {

namespace fs = std::filesystem;
using datetime::EncodeDateTime;
using datetime::TDateTime;

// The machine's local time and the database's: a day and a half apart, so a window taken from the wrong clock
// shows.
inline const TDateTime kLocalNow = EncodeDateTime(2026, 3, 7, 10, 30, 0);
inline const TDateTime kDatabaseNow = EncodeDateTime(2026, 3, 8, 23, 0, 0);

// Paints a 4 x 4 picture in one opaque colour and turns it into a 64-pixel square thumbnail BMP,
// so equal colours give equal bytes and different colours give different bytes.
inline std::string SquareBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  imaging::Picture p(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) p.Set(x, y, {r, g, b, 255});
  return imaging::SquareThumbnailBmp(p, 64);
}

// A main page with the messenger button.
class TTestMainForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "TestMainForm";
  TTestMainForm() {
    // OpenMessenger relies on this handler: one click on the button shows the messages form
    // modally in the same session.
    Button_MessagesBig.OnClick = [] { MessagesForm().ShowModal(); };
  }
  web::TUniButton Button_MessagesBig{this, "Button_MessagesBig"};
};

struct User {
  int Id = 0;
  std::string Name;
};

class Portal {
 public:
  // root_ is declared after temp_, so it is initialised from the folder's path only once the
  // folder exists.
  Portal() : temp_("kr-messenger"), root_(temp_.path()) {
    fs::create_directories(root_ / "Icons" / "Photos");
    // Only the red channel differs between the kinds (0x80, 0x40, 0xC0), so each "<kind>-64.bmp"
    // file has its own bytes; DefaultPhotos keeps the same bytes so tests can compare a shown
    // picture with them.
    for (const auto& [kind, colour] : {std::pair{"NA", 0x80}, std::pair{"Male", 0x40}, std::pair{"Female", 0xC0}}) {
      const std::string bmp = SquareBmp(static_cast<std::uint8_t>(colour), 0, 0);
      DefaultPhotos[kind] = bmp;
      std::FILE* f = std::fopen((root_ / "Icons" / "Photos" / (std::string(kind) + "-64.bmp")).c_str(), "wb");
      std::fwrite(bmp.data(), 1, bmp.size(), f);
      std::fclose(f);
    }
    // The database is the file org.sqlite under the root, and the saved parameters let each
    // session open its own connection to that same file.
    params_ = tools::SqliteParams(root_ / "org.sqlite", true);
    db = db::Connection::Open(params_);
    auto m = Manager();
    // The schema is created once, on the portal's own connection, before any user or message is
    // added.
    tools::CreateOrganisationSchema(m);
  }
  ~Portal() {
    // The sessions are destroyed first, while the portal's connection is still open.
    sessions_.clear();
    db.Close();
  }
  Portal(const Portal&) = delete;
  Portal& operator=(const Portal&) = delete;

  orm::TObjectManager Manager() { return orm::TObjectManager(db, "SQLite"); }
  const fs::path& Root() const { return root_; }

  // The heartbeat and the online status both default to 0; the returned Id is the one Save
  // assigned to the new row.
  User AddUser(const std::string& name, TDateTime heartbeat = 0, int status = 0) {
    TLiteUsersList u;
    u.UserName = name;
    u.UserOnlineStatus = status;
    u.ActionDateTime = heartbeat;
    auto m = Manager();
    m.Save(u);
    return {u.Id, name};
  }
  // By default the message is unread by its recipient and read by its sender; an empty optional
  // stores no message text.
  int AddMessage(int from, int to, std::optional<std::string> text, TDateTime at, bool toRead = false,
                 bool fromRead = true) {
    TLiteMessages msg;
    msg.FromUserId = from;
    msg.ToUserId = to;
    msg.FromMessageRead = fromRead;
    msg.ToMessageRead = toRead;
    msg.MessageName = std::move(text);
    msg.ActionDateTime = at;
    auto m = Manager();
    m.Save(msg);
    return msg.Id;
  }
  std::vector<TLiteMessages> Messages() {
    auto m = Manager();
    // Ordered by Id, which is the order in which the rows were saved.
    return m.Find<TLiteMessages>().OrderBy("Id").List();
  }

  // A signed-in session of `user` with the main page shown.
  web::TestSession& SignIn(const User& user) {
    // The root, the parameters and the clock pointers are copied into locals so the factory lambda
    // captures them by value and does not depend on this portal later.
    web::AppClasses classes;
    const std::string start = root_.string() + "/";
    const db::ConnectionParams params = params_;
    auto local = LocalClock;
    auto database = DatabaseClock;
    classes.MainModule = [=] {
      auto module = std::make_unique<TUniMainModule>();
      TUniMainModule* m = module.get();
      // The module is set up when it is created: paths end in a slash, it gets a fresh connection
      // and the shared clocks, and it is signed in by user Id and name without a password check.
      m->OnCreate = [=] {
        m->StartPath = start;
        m->TempPath = start + "temp/";
        m->DBStringidentifier = "SQLite";
        m->UniConnection = db::Connection::Open(params);
        m->SetMachineClock(local);
        m->SetDatabaseClock(database);
        m->CurrentUserId = user.Id;
        m->CurrentUserName = user.Name;
        m->FormatSettings = datetime::DefaultFormatSettings();
      };
      return std::unique_ptr<web::TUniGUIMainModule>(std::move(module));
    };
    classes.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TTestMainForm>(); };
    web::ServerOptions options;
    options.StartPath = root_;
    options.TempPath = root_ / "temp";
    fs::create_directories(options.TempPath);
    // The session is started and then given a 1280 x 900 window.
    auto t = std::make_unique<web::TestSession>(classes, options);
    t->Start();
    t->Resize(1280, 900);
    sessions_.push_back(std::move(t));
    // The returned reference stays valid while the vector grows, because the vector holds pointers
    // and the sessions themselves do not move.
    return *sessions_.back();
  }

  // Shared pointers: each session captures these same clock objects, so moving a clock here
  // affects every open session.
  std::shared_ptr<datetime::FixedClock> LocalClock = std::make_shared<datetime::FixedClock>(kLocalNow);
  std::shared_ptr<datetime::FixedClock> DatabaseClock = std::make_shared<datetime::FixedClock>(kDatabaseNow);
  std::map<std::string, std::string> DefaultPhotos;
  db::Connection db;

 private:
  TempFolder temp_;
  fs::path root_;
  db::ConnectionParams params_;
  std::vector<std::unique_ptr<web::TestSession>> sessions_;
};

inline TMessagesForm& OpenMessenger(web::TestSession& t) {
  // The click goes through the main page's button handler, and the form it showed is returned.
  t.Click(t.Form<TTestMainForm>().Button_MessagesBig);
  return t.Form<TMessagesForm>();
}

inline TUniMainModule& ModuleOf(web::TestSession& t) {
  // The cast holds because the factory in SignIn only ever creates a TUniMainModule.
  return static_cast<TUniMainModule&>(t.GetSession().MainModule());
}

// The node of the user list with that user's Id.
inline int NodeOf(const TMessagesForm& page, int userId) {
  // A node's SelectedIndex carries the user's Id; the first matching node is returned, or -1 if
  // none matches.
  for (int i = 0; i < page.UsersList.Items.Count(); ++i)
    if (page.UsersList.Items[i]->SelectedIndex() == userId) return i;
  return -1;
}

inline std::string NodeText(const TMessagesForm& page, int userId) {
  const int i = NodeOf(page, userId);
  return i < 0 ? "<none>" : page.UsersList.Items[i]->Text();
}

inline int NodeImage(const TMessagesForm& page, int userId) {
  const int i = NodeOf(page, userId);
  // -100 is returned when the user has no node.
  return i < 0 ? -100 : page.UsersList.Items[i]->ImageIndex();
}

// The picture an image control shows, by its bytes.
inline std::string PictureOf(web::TestSession& t, const web::TUniImage& image) {
  // An empty URL gives empty bytes; otherwise the text after the last '/' is looked up in the
  // application's image store.
  const std::string& url = image.Url();
  if (url.empty()) return {};
  // With no '/' in the URL, rfind gives npos and npos + 1 wraps to 0, so the whole URL is used as
  // the key; "a/b/x.bmp" gives "x.bmp".
  auto p = t.App().Images().Get(url.substr(url.rfind('/') + 1));
  return p ? p->Bytes : std::string();
}

}  // namespace messenger_test
