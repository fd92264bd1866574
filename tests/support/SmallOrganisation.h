#pragma once
// The small organisation of the page tests and the browser test, and a portal folder around it: the shipped
// language files, default photos and a Server.ini pointing at the SQLite database.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/entities/Entities.h"
#include "core/session/PasswordCodec.h"
#include "platform/imaging/Bmp.h"
#include "platform/orm/ObjectManager.h"
#include "tools/OrganisationDatabase.h"

namespace org_test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A one-colour square BMP.
inline std::string SolidBmp(int side, imaging::Rgba colour) {
  imaging::Picture p(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) p.Set(x, y, colour);
  return imaging::EncodeBmp32(p);
}

// The organisation: users Anna (password "anna1", linked to the female worker Anna Petrova, post Manager) and
// Boris (no password, no worker); the unlinked workers Ivan Sidorov (male, posts Manager and Engineer) and Olga
// (gender 0); the subdivisions Sales (of the company Acme) and Support (of none).
struct Org {
  int Anna = 0, Boris = 0;
  int AnnaWorker = 0, Ivan = 0, Olga = 0;
  int Company = 0, Sales = 0, Support = 0, Manager = 0, Engineer = 0;
};

inline Org FillOrganisation(orm::TObjectManager& m) {
  Org o;
  PasswordCodec codec;
  auto user = [&](const std::string& name, std::optional<std::string> password) {
    TLiteUsersList u;
    u.UserName = name;
    u.UserPassword = std::move(password);
    m.Save(u);
    for (int module = 1; module <= 29; ++module) {
      TLiteUsersAccess a;
      a.UserId = u.Id;
      a.ModuleID = module;
      a.AccessId = 4;  // full access everywhere unless a test lowers it
      m.Save(a);
    }
    return u.Id;
  };
  o.Anna = user("Anna", codec.Encode("anna1"));
  o.Boris = user("Boris", std::nullopt);
  auto element = [&](int parent, int type, const std::string& name, int company, int subdivision = -1) {
    TLiteOrgTree e;
    e.ElementSubdivisionID = subdivision;
    e.ElementParentID = parent;
    e.ElementType = type;
    e.ElementName = name;
    e.ElementCompanyID = company;
    m.Save(e);
    return e.Id;
  };
  o.Company = element(-1, 2, "Acme", -1);
  o.Sales = element(o.Company, 1, "Sales", o.Company);
  o.Support = element(-1, 1, "Support", -1);  // a subdivision outside any company
  o.Manager = element(o.Sales, 0, "Manager", o.Company, o.Sales);
  o.Engineer = element(o.Support, 0, "Engineer", -1, o.Support);
  auto worker = [&](const std::string& name, int gender, int userId) {
    TLiteWorker w;
    w.WorkerName = name;
    w.WorkerGender = gender;
    w.WorkerUserId = userId;
    m.Save(w);
    return w.Id;
  };
  o.AnnaWorker = worker("Anna Petrova", 2, o.Anna);
  o.Ivan = worker("Ivan Sidorov", 1, -1);
  o.Olga = worker("Olga", 0, -1);
  auto post = [&](int workerId, int orgElement) {
    TLiteStaff s;
    s.StaffName = "staff";
    s.OrgElementId = orgElement;
    m.Save(s);
    TLiteWorkerStaff ws;
    ws.WorkerId = workerId;
    ws.StaffId = s.Id;
    ws.WorkerStatus = 0;
    m.Save(ws);
  };
  post(o.AnnaWorker, o.Manager);
  post(o.Ivan, o.Manager);
  post(o.Ivan, o.Engineer);
  return o;
}


// The portal folder at `root` (which exists): languages, default photos, org.sqlite and Server.ini.
inline Org WritePortalFolder(const fs::path& root) {
  Org org;
  fs::create_directories(root / "Languages");
  fs::create_directories(root / "Icons" / "Photos");
  const char* source = std::getenv("KR_SOURCE_DIR");
  for (const char* name : {"English.ini", "Russian.ini"})
    fs::copy_file(fs::path(source ? source : ".") / "resources" / "Languages" / name, root / "Languages" / name);
  const std::pair<const char*, imaging::Rgba> photos[] = {
      {"NA", {128, 128, 128, 255}}, {"Male", {0, 0, 200, 255}}, {"Female", {200, 0, 0, 255}}};
  for (const auto& [kind, colour] : photos)
    for (int side : {64, 128})
      WriteFile(root / "Icons" / "Photos" / (std::string(kind) + "-" + std::to_string(side) + ".bmp"),
                SolidBmp(side, colour));
  tools::WriteSqliteOrganisation(root / "org.sqlite", [&](orm::TObjectManager& m) { org = FillOrganisation(m); });
  WriteFile(root / "Server.ini", "[DB]\nDatabaseType=6\nDatabaseName=" + (root / "org.sqlite").string() +
                                     "\n[Config]\nLanguage=" + (root / "Languages" / "English.ini").string() + "\n");
  return org;
}

}  // namespace org_test
