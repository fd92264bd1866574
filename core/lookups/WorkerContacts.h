#pragma once
// A worker's contacts as the personal tab lists them and the contact dialog edits them. Each write is saved at once.
#include <optional>
#include <string>
#include <vector>

#include "core/entities/Entities.h"
#include "core/session/SessionDatabase.h"

// The worker's contacts in Id order.
std::vector<TLiteWorkerContact> ReadWorkerContacts(const TSessionDatabase& db, int workerId);
std::optional<TLiteWorkerContact> FindWorkerContact(const TSessionDatabase& db, int contactId);
// Changes a stored contact; no `contactType`: the stored type is kept. False when the row is gone.
bool UpdateWorkerContact(const TSessionDatabase& db, int contactId, const std::string& contact,
                         std::optional<int> contactType, const std::string& info);
// A new contact of the worker.
void AddWorkerContact(const TSessionDatabase& db, int workerId, const std::string& contact, int contactType,
                      const std::string& info);
// Removes the contact where it is still there.
void RemoveWorkerContact(const TSessionDatabase& db, int contactId);
