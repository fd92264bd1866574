/*
 * Free functions that read and write TLiteWorkerContact rows, each through a fresh object manager.
 * Update and remove first look the row up by Id, so a row deleted in the meantime is reported or
 * skipped instead of written.
 */
#include "core/lookups/WorkerContacts.h"

std::vector<TLiteWorkerContact> ReadWorkerContacts(const TSessionDatabase& db, int workerId) {
  orm::TObjectManager om = db.Manager();
  // Unlike the other reads in this area, every column is read, since the tab lists the whole
  // contact.
  return om.Find<TLiteWorkerContact>().Where(orm::Eq("WorkerId", workerId)).OrderBy("Id").List();
}

std::optional<TLiteWorkerContact> FindWorkerContact(const TSessionDatabase& db, int contactId) {
  orm::TObjectManager om = db.Manager();
  return om.Find<TLiteWorkerContact>(contactId);
}

bool UpdateWorkerContact(const TSessionDatabase& db, int contactId, const std::string& contact,
                         std::optional<int> contactType, const std::string& info) {
  orm::TObjectManager om = db.Manager();
  auto stored = om.Find<TLiteWorkerContact>(contactId);
  if (!stored) return false;
  stored->Contact = contact;
  // Contact and ContactInfo are always replaced. ContactType stays in the Update's member list
  // even without a new value, so its stored value is written back unchanged.
  if (contactType) stored->ContactType = *contactType;
  stored->ContactInfo = info;
  om.Update(*stored, {"Contact", "ContactType", "ContactInfo"});
  return true;
}

void AddWorkerContact(const TSessionDatabase& db, int workerId, const std::string& contact, int contactType,
                      const std::string& info) {
  TLiteWorkerContact row;
  row.WorkerId = workerId;
  row.Contact = contact;
  row.ContactType = contactType;
  row.ContactInfo = info;
  orm::TObjectManager om = db.Manager();
  om.Save(row);
}

void RemoveWorkerContact(const TSessionDatabase& db, int contactId) {
  orm::TObjectManager om = db.Manager();
  // An Id with no row does nothing, so removing the same contact twice has no effect.
  if (auto c = om.Find<TLiteWorkerContact>(contactId)) om.Remove(*c);
}
