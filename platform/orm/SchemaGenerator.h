#pragma once
// CREATE TABLE (and CREATE SEQUENCE where keys come from sequences, CREATE INDEX on the columns rows are looked
// up by) from the mapping tables, for the demo databases and the tests. The portal itself never changes a schema.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/orm/Mapping.h"
#include "platform/orm/SQLGenerator.h"

namespace orm {

struct SchemaOptions {
  // Without NOT NULL, so that tests can store NULL where the mapping expects a value.
  bool AllowNulls = false;
  // The non-key columns that get an index of their own (none when empty).
  std::function<bool(const TableInfo& table, const ColumnInfo& column)> Indexed;
};

// The statements that create one table (first the table, then its sequence when the dialect uses one, then its
// indexes, each named "IX_" + table + "_" + column, cut as constraint names are).
std::vector<std::string> CreateTableStatements(const TSQLGenerator& dialect, const TableInfo& table,
                                               const SchemaOptions& options = {});

// Runs them on the connection, in one transaction where the server allows DDL in one.
void CreateTables(db::Connection& c, const TSQLGenerator& dialect, const std::vector<const TableInfo*>& tables,
                  const SchemaOptions& options = {});

}  // namespace orm
