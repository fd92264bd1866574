/*
 * Each TPersonalAccount method opens its own object manager over the session database and works on
 * rows keyed by the signed-in user's Id or by a worker Id. Nothing is kept between calls except
 * the database handle and that user Id. Reads select only the columns the personal tab shows. The
 * account save calls WriteNameAndPassword, then UnlinkWorkers, then LinkWorker, so a worker that
 * was linked before the save is first cleared and then linked again.
 */
#include "core/lookups/PersonalAccount.h"

std::string TPersonalAccount::ReadStoredPassword() const {
  orm::TObjectManager om = db_.Manager();
  auto user = om.Find<TLiteUsersList>().Where(orm::Eq("Id", user_)).Select({"UserPassword"}).List();
  // A missing row and a null UserPassword both give "", so the caller cannot tell them apart.
  if (user.empty() || !user.front().UserPassword) return {};
  return *user.front().UserPassword;
}

std::vector<TLiteWorker> TPersonalAccount::ReadLinkedWorkers() const {
  orm::TObjectManager om = db_.Manager();
  return om.Find<TLiteWorker>()
      .Where(orm::Eq("WorkerUserId", user_))
      .Select({"WorkerName", "WorkerGender", "WorkerPhotoName"})
      .OrderBy("Id")
      .List();
}

std::string TPersonalAccount::ReadThumbnail(int workerId, int side) const {
  // Any side other than 64 reads the 128-pixel column; for example, side 96 gives the 128
  // thumbnail. Only that one blob column is selected, so the other photo data is not loaded.
  const std::string member = side == 64 ? "WorkerPhotoData64" : "WorkerPhotoData128";
  orm::TObjectManager om = db_.Manager();
  auto stored = om.Find<TLiteWorker>().Where(orm::Eq("Id", workerId)).Select({member}).List();
  if (stored.empty()) return {};
  // The same side test picks the member that was selected, and its Data is moved out rather than
  // copied.
  return std::move((side == 64 ? stored.front().WorkerPhotoData64 : stored.front().WorkerPhotoData128).Data);
}

std::optional<TAccountWrite> TPersonalAccount::WriteNameAndPassword(const std::string& name,
                                                                    const std::string& password) const {
  orm::TObjectManager om = db_.Manager();
  // The whole row is loaded here, unlike the other reads, because the Update below writes this row
  // back.
  auto found = om.Find<TLiteUsersList>(user_);
  if (!found) return std::nullopt;
  TLiteUsersList& user = *found;
  TAccountWrite result;
  // Only a row with this name that belongs to another user sets NameTaken. The user's own row does
  // not, so saving an unchanged name still goes through.
  for (const auto& other : om.Find<TLiteUsersList>().Where(orm::Eq("UserName", name)).Select({"UserType"}).List())
    result.NameTaken = result.NameTaken || other.Id != user_;
  if (!result.NameTaken) user.UserName = name;
  // This comparison runs before the overwrite, and a null stored password counts as "", so writing
  // "" over null reports no change.
  result.PasswordChanged = user.UserPassword.value_or("") != password;
  user.UserPassword = password;
  // Both members are always written. When the name is taken, UserName carries its old value back
  // and only the password changes.
  om.Update(user, {"UserName", "UserPassword"});
  return result;
}

void TPersonalAccount::UnlinkWorkers() const {
  orm::TObjectManager om = db_.Manager();
  for (TLiteWorker& w :
       om.Find<TLiteWorker>().Where(orm::Eq("WorkerUserId", user_)).Select({"WorkerUserId"}).OrderBy("Id").List()) {
    w.WorkerUserId = -1;
    om.Update(w, {"WorkerUserId"});
  }
}

std::optional<int> TPersonalAccount::LinkWorker(int workerId) const {
  orm::TObjectManager om = db_.Manager();
  auto chosen = om.Find<TLiteWorker>().Where(orm::Eq("Id", workerId)).Select({"WorkerUserId"}).List();
  if (chosen.empty()) return std::nullopt;
  TLiteWorker& w = chosen.front();
  // A WorkerUserId of -1 means the worker is free. A worker already linked to this user is written
  // again with the same value, and nothing is returned.
  if (w.WorkerUserId != -1 && w.WorkerUserId != user_) return w.WorkerUserId;
  w.WorkerUserId = user_;
  om.Update(w, {"WorkerUserId"});
  return std::nullopt;
}

void TPersonalAccount::StorePhoto(int workerId, const std::string& fileName, const std::string& picture,
                                  const std::string& bmp64, const std::string& bmp96,
                                  const std::string& bmp128) const {
  orm::TObjectManager om = db_.Manager();
  // Only WorkerPhotoName is selected, because every photo column is overwritten below anyway.
  auto found = om.Find<TLiteWorker>().Where(orm::Eq("Id", workerId)).Select({"WorkerPhotoName"}).List();
  if (found.empty()) return;
  TLiteWorker& worker = found.front();
  worker.WorkerPhotoName = fileName;
  worker.WorkerPhotoData.Data = picture;
  worker.WorkerPhotoData64.Data = bmp64;
  worker.WorkerPhotoData96.Data = bmp96;
  worker.WorkerPhotoData128.Data = bmp128;
  om.Update(worker, {"WorkerPhotoName", "WorkerPhotoData", "WorkerPhotoData64", "WorkerPhotoData96",
                     "WorkerPhotoData128"});
}
