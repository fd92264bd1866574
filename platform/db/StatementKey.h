#pragma once
// Which statements are kept for the next call, and under which key.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/ConnectString.h"
#include "platform/db/Connection.h"

namespace db {

// The kinds whose statement reuse and shared reads are tested.
bool ReusesStatements(Provider k);
// Binary values of these kinds travel as soci::blob.
bool BlobsAsSociBlob(Provider k);

// The cache key of a statement, or nullopt when it is not kept: the backends whose statement reuse is tested
// (SQLite, PostgreSQL, MySQL), no soci::blob values (they belong to one execution), no long IN lists. A kept
// statement without rows is one that finishes in one step (SQLite would otherwise keep its read open).
// `types` is null for a statement without rows.
std::optional<std::string> CacheKey(const ConnectTarget& t, std::string_view sql, const std::vector<Param>& params,
                                    const std::vector<FieldType>* types);

}  // namespace db
