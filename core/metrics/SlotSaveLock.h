#pragma once
// Two saves of one metric slot run one after the other, so that the second finds the row the first made and a
// slot never gets a second row. The lock writes nothing but the slot's own value table, which the portal owns:
// inside this process a lock per slot; on the database its own lock where the kind has one (a transaction
// advisory lock on PostgreSQL, a named lock on MySQL), and SQLite's write lock, taken by a write to the value
// table as the transaction's first statement. Taken inside the save's transaction; held until it ends.
#include <mutex>
#include <string>

#include "core/metrics/TriggerSchedule.h"
#include "core/session/SessionDatabase.h"

class TSlotSaveLock {
 public:
  // `valueTable`, `keyColumn`: the table the save writes and its key column. Throws db::DbError, or
  // std::runtime_error when the database's lock was not given within its wait.
  TSlotSaveLock(const TSessionDatabase& db, const TSlotKey& slot, const std::string& valueTable,
                const std::string& keyColumn);
  ~TSlotSaveLock();
  TSlotSaveLock(const TSlotSaveLock&) = delete;
  TSlotSaveLock& operator=(const TSlotSaveLock&) = delete;

 private:
  std::unique_lock<std::mutex> local_;
  db::Connection* named_ = nullptr;  // MySQL: the connection whose named lock is released at the end
  std::string name_;
};
