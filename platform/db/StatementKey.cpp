/*
 * Builds the text that names a reusable statement: the SQL, a zero byte, one letter per result
 * type or a marker, a zero byte, then one digit per parameter's variant index, so equal keys mean
 * equal SQL and equal shapes.
 */
#include "platform/db/StatementKey.h"

#include "platform/db/SqlWords.h"

namespace db {

bool ReusesStatements(Provider k) {
  return k == Provider::SQLite || k == Provider::PostgreSQL || k == Provider::MySQL;
}

bool BlobsAsSociBlob(Provider k) { return k == Provider::SQLite || k == Provider::InterBase; }

std::optional<std::string> CacheKey(const ConnectTarget& t, std::string_view sql, const std::vector<Param>& params,
                                    const std::vector<FieldType>* types) {
  if (!ReusesStatements(t.Kind)) return std::nullopt;
  // More than 64 parameters or over 16384 characters of SQL is never kept.
  if (params.size() > 64 || sql.size() > 16384) return std::nullopt;
  const bool sociBlobs = BlobsAsSociBlob(t.Kind);
  std::string key(sql);
  key += '\0';
  if (!types) {
    // Without result types only INSERT, UPDATE or DELETE without RETURNING is kept, marked 'x';
    // 'r' marks a dynamic row.
    if (!(StartsWithWord(sql, "INSERT") || StartsWithWord(sql, "UPDATE") || StartsWithWord(sql, "DELETE")) ||
        ContainsWord(sql, "RETURNING"))
      return std::nullopt;
    key += 'x';
  } else if (types->empty()) {
    key += 'r';
  } else {
    for (FieldType f : *types) {
      if (f == FieldType::Binary && sociBlobs) return std::nullopt;
      key += static_cast<char>('a' + static_cast<int>(f));
    }
  }
  key += '\0';
  for (const Param& p : params) {
    if (std::holds_alternative<Binary>(p.V) && sociBlobs) return std::nullopt;
    // A parameter holding its variant's third alternative adds '2'.
    key += static_cast<char>('0' + p.V.index());
  }
  return key;
}

}  // namespace db
