#pragma once
// The message window: messages dated from a day's midnight minus 30 days up to that midnight plus 2 days, both
// included, compared to the millisecond. The main page's counter and the messenger take the server machine's
// local date as the day, the reminder run its run time.
#include "platform/datetime/DateTime.h"
#include "platform/orm/Criteria.h"

struct TMessageWindow {
  datetime::TDateTime From = 0, To = 0;
  bool Contains(datetime::TDateTime t) const;
};
// Only the date of `day` counts.
TMessageWindow MessageWindowOf(datetime::TDateTime day);

// Adds the window on ActionDateTime to `criteria` where the database compares date-times in SQL
// (ComparesDateTimesInSql of the dialect); elsewhere the caller keeps the rows the window Contains after reading.
template <class Criteria>
void LimitToMessageWindow(Criteria& criteria, bool comparesInSql, const TMessageWindow& window) {
  if (comparesInSql)
    criteria.Where(orm::Ge("ActionDateTime", orm::TDateTimeValue{window.From}) &&
                   orm::Le("ActionDateTime", orm::TDateTimeValue{window.To}));
}
