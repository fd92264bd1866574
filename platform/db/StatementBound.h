#pragma once
// Inside the database layer only: the longest one statement may run, waiting for locks included, set on a
// physical connection in the dialect's own terms, so that a stalled database ends a statement with an error
// instead of holding its caller (and the pooled connection) for as long as it stalls.
#include <chrono>

#include "platform/db/Provider.h"

namespace db {

struct Link;

// Sets `bound` on the physical connection: PostgreSQL statement_timeout and lock_timeout; MySQL
// max_execution_time (MariaDB max_statement_time) and innodb_lock_wait_timeout; SQLite a busy handler that waits
// as its busy timeout says but not past the deadline, and a progress handler that stops the statement there. 0 takes the bound off. Must run outside a
// transaction (PostgreSQL would undo the setting with it). Throws what the backend throws.
void ApplyStatementBound(Link& link, Provider kind, std::chrono::milliseconds bound);

// A statement (or a begin or commit) starts on the link now: the start of its bound.
void StartStatementClock(Link& link);

// Whether the statement that just failed on `link` had run as long as its bound.
bool RanPastBound(const Link& link);

}  // namespace db
