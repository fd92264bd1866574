#pragma once
// What the main page's periodic ticks read and write: the heartbeat that keeps the user online, the unread-message
// count and the count of metric values due.
#include "core/metrics/MetricValues.h"
#include "core/session/SessionDatabase.h"
#include "platform/datetime/DateTime.h"

// The user's row gets the database time as its last heartbeat and the status 0; no row, no write.
void StampHeartbeat(const TSessionDatabase& db, int userId, datetime::TDateTime databaseNow);

// Unread messages to the user dated from localToday - 30 days to localToday + 2 days (both midnight, both
// included). localToday is the server machine's local date, not the database's.
int CountUnreadMessages(const TSessionDatabase& db, int userId, datetime::TDateTime localToday);

// The unfilled slots of the user's triggers that are enterable now: for each trigger with AllowedDelayDays >= 0,
// every slot of today and of the AllowedDelayDays days before it whose value is missing; two slots on one day
// count 2. databaseNow is read once for the whole count, so a tick across midnight sees one today.
int CountDueMetricValues(const TMetricValues& values, int userId, datetime::TDateTime databaseNow);
