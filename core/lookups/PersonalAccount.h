#pragma once
// The reads and writes of the main page's personal tab for the signed-in user: the stored password, the linked
// workers and their stored thumbnails, the three writes of the account save, the photo upload and the contacts'
// removal. Each write is saved at once; the save's three writes run one after the other with no transaction
// around them, so a later one failing leaves the earlier ones stored.
#include <optional>
#include <string>
#include <vector>

#include "core/entities/Entities.h"
#include "core/session/SessionDatabase.h"

// What the name-and-password write found.
struct TAccountWrite {
  bool NameTaken = false;        // another user has the name: the stored name is kept
  bool PasswordChanged = false;  // the stored password differed from the one written
};

class TPersonalAccount {
 public:
  TPersonalAccount(TSessionDatabase database, int userId) : db_(std::move(database)), user_(userId) {}

  // The stored password, "" when there is none or no row.
  std::string ReadStoredPassword() const;
  // The workers linked to the user in Id order (Id, WorkerName, WorkerGender, WorkerPhotoName only).
  std::vector<TLiteWorker> ReadLinkedWorkers() const;
  // The worker's stored 64- or 128-pixel thumbnail (a BMP file), empty when there is none or no row.
  std::string ReadThumbnail(int workerId, int side) const;

  // The first write of the save: the user's row gets `name` unless another user has it, and `password`. Nothing
  // when the user's row is gone.
  std::optional<TAccountWrite> WriteNameAndPassword(const std::string& name, const std::string& password) const;
  // The second: every worker of the user is unlinked, each row written on its own.
  void UnlinkWorkers() const;
  // The third: the worker is linked to the user unless another user has it by now; then that user's Id, and
  // nothing is written. No worker of that Id: nothing.
  std::optional<int> LinkWorker(int workerId) const;

  // The uploaded picture and its three thumbnails on the worker's row, when there is one.
  void StorePhoto(int workerId, const std::string& fileName, const std::string& picture, const std::string& bmp64,
                  const std::string& bmp96, const std::string& bmp128) const;

 private:
  TSessionDatabase db_;
  int user_;
};
