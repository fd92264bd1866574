#include "core/metrics/SlotSaveLock.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

// The slot's four Ids and its time to the millisecond, folded into one number. Two slots that meet in it
// only wait for each other.
std::uint64_t SlotHash(const TSlotKey& slot) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(static_cast<std::uint32_t>(slot.UserFieldId));
  mix(static_cast<std::uint32_t>(slot.UserId));
  mix(static_cast<std::uint32_t>(slot.ElementId));
  mix(static_cast<std::uint64_t>(std::llround(slot.SlotTime * datetime::MSecsPerDay)));
  return h;
}

// The process's slot locks: a fixed set, a slot taking the one its hash picks, so the set never grows.
std::mutex& LocalLockOf(std::uint64_t hash) {
  static std::array<std::mutex, 64> locks;
  return locks[hash % locks.size()];
}

constexpr int kNamedLockWaitSeconds = 15;

}  // namespace

TSlotSaveLock::TSlotSaveLock(const TSessionDatabase& db, const TSlotKey& slot, const std::string& valueTable,
                             const std::string& keyColumn) {
  const std::uint64_t hash = SlotHash(slot);
  local_ = std::unique_lock(LocalLockOf(hash));
  db::Connection& c = db.Connection();
  switch (c.Kind()) {
    case db::Provider::SQLite:
      c.Execute("UPDATE " + valueTable + " SET " + keyColumn + " = " + keyColumn + " WHERE 1 = 0");
      break;
    case db::Provider::PostgreSQL:
      c.QueryValue("SELECT 1 FROM (SELECT pg_advisory_xact_lock(:k)) AS l", {static_cast<long long>(hash)});
      break;
    case db::Provider::MySQL: {
      const std::string name = "kr_slot_" + std::to_string(hash);
      const auto got = c.QueryValue("SELECT GET_LOCK(:n, :w)", {name, kNamedLockWaitSeconds}, db::FieldType::Int64);
      if (!got || db::AsInt64(*got) != 1)
        throw std::runtime_error("the value of metric " + std::to_string(slot.UserFieldId) +
                                 " is being saved by another session; try again");
      named_ = &c;
      name_ = name;
      break;
    }
    default:
      break;  // the lock of this process alone
  }
}

TSlotSaveLock::~TSlotSaveLock() {
  if (!named_) return;
  try {
    named_->QueryValue("SELECT RELEASE_LOCK(:n)", {name_});
  } catch (...) {
    // A connection that failed lost its named lock with it.
  }
}
