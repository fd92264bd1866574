/*
 * Runs the main page's tick reads and its one write over the session's database. Each function
 * makes its own object manager from the TSessionDatabase it is given and keeps nothing between
 * calls, so the page may call them in any order.
 */
#include "core/session/MainPageCounters.h"

#include "core/entities/Entities.h"
#include "core/messenger/MessageWindow.h"
#include "core/metrics/DueSlotCount.h"
#include "core/metrics/MetricReads.h"

void StampHeartbeat(const TSessionDatabase& db, int userId, datetime::TDateTime databaseNow) {
  orm::TObjectManager m = db.Manager();
  // Only UserOnlineStatus is selected, and Update writes just the two named columns, so the row's
  // other columns are left as stored; if several rows matched, only the first is written.
  auto user = m.Find<TLiteUsersList>().Where(orm::Eq("Id", userId)).Select({"UserOnlineStatus"}).List();
  if (user.empty()) return;
  TLiteUsersList& u = user.front();
  u.ActionDateTime = databaseNow;
  u.UserOnlineStatus = 0;
  m.Update(u, {"ActionDateTime", "UserOnlineStatus"});
}

int CountUnreadMessages(const TSessionDatabase& db, int userId, datetime::TDateTime localToday) {
  const TMessageWindow window = MessageWindowOf(localToday);
  orm::TObjectManager m = db.Manager();
  auto criteria = m.Find<TLiteMessages>();
  criteria.Where(orm::Eq("ToUserId", userId) && orm::Eq("ToMessageRead", false));
  // Where the dialect compares date-times in SQL, the window narrows the statement itself; the
  // loop below still tests every returned message with Contains, so a row outside the window is
  // never counted.
  LimitToMessageWindow(criteria, db.ComparesDateTimesInSql(), window);
  int count = 0;
  for (const TLiteMessages& msg : criteria.Select({"ActionDateTime"}).List())
    if (window.Contains(msg.ActionDateTime)) ++count;
  return count;
}

int CountDueMetricValues(const TMetricValues& values, int userId, datetime::TDateTime databaseNow) {
  const auto triggers = ReadUserTriggers(values.Database(), userId);
  const int longest = LongestDelayDays(triggers);
  // A negative longest delay gives 0 without reading any stored values.
  if (longest < 0) return 0;
  // DateOf drops the time of day, so every slot is judged against the database's calendar day.
  const datetime::TDateTime today = datetime::DateOf(databaseNow);
  // One read of the stored values of the whole window.
  const TPeriodValues stored(values, triggers, WindowFirstDay(triggers, today), today);
  return CountDueSlots(triggers, userId, today, stored);
}
