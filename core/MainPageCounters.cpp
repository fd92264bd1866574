#include "pages/MainCounters.h"

#include <algorithm>
#include <cmath>

#include "core/Entities.h"
#include "core/TriggerSchedule.h"

namespace {

// Date-times compared to the millisecond, whatever form SQLite holds them in.
std::int64_t Milliseconds(datetime::TDateTime t) { return static_cast<std::int64_t>(std::llround(t * 86400000.0)); }

}  // namespace

void StampHeartbeat(const TSessionDatabase& db, int userId, datetime::TDateTime databaseNow) {
  orm::TObjectManager m = db.Manager();
  auto user = m.Find<TLiteUsersList>().Where(orm::Eq("Id", userId)).Select({"UserOnlineStatus"}).List();
  if (user.empty()) return;
  TLiteUsersList& u = user.front();
  u.ActionDateTime = databaseNow;
  u.UserOnlineStatus = 0;
  m.Update(u, {"ActionDateTime", "UserOnlineStatus"});
}

int CountUnreadMessages(const TSessionDatabase& db, int userId, datetime::TDateTime localToday) {
  const datetime::TDateTime day = datetime::DateOf(localToday);
  const datetime::TDateTime from = datetime::IncDay(day, -30), to = datetime::IncDay(day, 2);
  orm::TObjectManager m = db.Manager();
  auto criteria = m.Find<TLiteMessages>();
  criteria.Where(orm::Eq("ToUserId", userId) && orm::Eq("ToMessageRead", false));
  if (db.ComparesDateTimesInSql())
    criteria.Where(orm::Ge("ActionDateTime", orm::TDateTimeValue{from}) &&
                   orm::Le("ActionDateTime", orm::TDateTimeValue{to}));
  const std::int64_t lo = Milliseconds(from), hi = Milliseconds(to);
  int count = 0;
  for (const TLiteMessages& msg : criteria.Select({"ActionDateTime"}).List()) {
    const std::int64_t at = Milliseconds(msg.ActionDateTime);
    if (at >= lo && at <= hi) ++count;
  }
  return count;
}

int CountDueMetricValues(const TMetricValues& values, int userId, datetime::TDateTime databaseNow) {
  orm::TObjectManager m = values.Database().Manager();
  const auto triggers = m.Find<TLiteUserFieldMetricTrigger>().Where(orm::Eq("UserId", userId)).OrderBy("Id").List();
  const datetime::TDateTime today = datetime::DateOf(databaseNow);
  int longest = -1;
  for (const auto& t : triggers) longest = std::max(longest, t.AllowedDelayDays);
  if (longest < 0) return 0;
  // One read of the stored values of the whole window.
  const TPeriodValues stored(values, triggers, datetime::IncDay(today, -longest), today);
  int count = 0;
  for (const auto& t : triggers) {
    for (int k = 0; k <= t.AllowedDelayDays; ++k) {
      const datetime::TDateTime day = datetime::IncDay(today, -k);
      const int slots = TriggerSlotsOnDay(t, day);
      if (slots == 0) continue;
      const TSlotKey key{TriggerSlotTime(t, day), userId, t.UserFieldId, t.UserFieldObject, t.ElementId};
      if (!stored.ValueEntered(key)) count += slots;
    }
  }
  return count;
}
