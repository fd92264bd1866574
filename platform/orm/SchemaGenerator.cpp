#include "platform/orm/SchemaGenerator.h"

namespace orm {

std::vector<std::string> CreateTableStatements(const TSQLGenerator& dialect, const TableInfo& table,
                                               const SchemaOptions& options) {
  const ColumnInfo& key = table.Key();
  std::string sql = "CREATE TABLE " + table.TableName() + " (\n  " + dialect.KeyColumnDefinition();
  for (const auto& c : table.Columns()) {
    if (&c == &key) continue;
    sql += ",\n  " + c.ColumnName + " " + dialect.ColumnType(c.Kind, c.Width());
    // A blob column is never required, also where the member is not optional.
    if (!c.Nullable && c.Kind != ColumnKind::Blob && !options.AllowNulls) sql += " NOT NULL";
  }
  if (dialect.NamedPrimaryKey())
    sql += ",\n  CONSTRAINT " + dialect.ConstraintName("PK", table.TableName()) + " PRIMARY KEY (" + key.ColumnName + ")";
  sql += "\n)";
  std::vector<std::string> out{sql};
  if (dialect.KeyStrategy() == KeyGeneration::SequenceBefore)
    out.push_back(dialect.CreateSequenceSql(table.SequenceName()));
  if (options.Indexed)
    for (const auto& c : table.Columns())
      if (&c != &key && options.Indexed(table, c))
        out.push_back("CREATE INDEX " + dialect.ConstraintName("IX", table.TableName() + "_" + c.ColumnName) +
                      " ON " + table.TableName() + " (" + c.ColumnName + ")");
  return out;
}

void CreateTables(db::Connection& c, const TSQLGenerator& dialect, const std::vector<const TableInfo*>& tables,
                  const SchemaOptions& options) {
  // Firebird needs DDL committed before the tables are used, and MySQL commits DDL by itself: statement by
  // statement is right everywhere.
  for (const TableInfo* t : tables)
    for (const auto& sql : CreateTableStatements(dialect, *t, options)) c.Execute(sql);
}

}  // namespace orm
