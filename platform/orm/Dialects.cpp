/*
 * Per-database overrides of the ANSI generator: column types for created tables, sequence
 * statements, and, for date-time and date columns, select and parameter expressions that move the
 * values as text in one fixed format in both directions. The statement code wraps each selected
 * column in SelectExpression and each bound placeholder in ParamExpression. Each override that
 * does not handle a kind hands it on to TAnsiSQLGenerator, so only the differences live here.
 */
#include "platform/orm/Dialects.h"

#include "platform/datetime/Format.h"

namespace orm {

namespace {
// Both the DateTime and the Date kind count as times; the Interbase casts below handle them alike
// apart from the target type.
bool IsTime(const ColumnInfo& c) { return c.Kind == ColumnKind::DateTime || c.Kind == ColumnKind::Date; }
}  // namespace

// ---- SQLite ----

std::string TSQLiteSQLGenerator::DateTimeText(double days, bool dateOnly) const {
  // Dates keep the ANSI text; full date-times use the ISO text that datetime::ToIsoText makes.
  return dateOnly ? TAnsiSQLGenerator::DateTimeText(days, true) : datetime::ToIsoText(days);
}

std::string TSQLiteSQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    case ColumnKind::Float: return "DOUBLE";
    // DATETIME, not TIMESTAMP: SQLite reports a TIMESTAMP column as text to generic readers.
    case ColumnKind::DateTime: return "DATETIME";
    default: return TAnsiSQLGenerator::ColumnType(kind, width);
  }
}

// ---- PostgreSQL ----

std::string TPostgreSQLSQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    // Three fractional digits keep milliseconds, the precision the other dialects declare as well.
    case ColumnKind::DateTime: return "TIMESTAMP(3)";
    case ColumnKind::Blob: return "BYTEA";
    default: return TAnsiSQLGenerator::ColumnType(kind, width);
  }
}

// ---- MySQL ----

std::string TMySQLSQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    case ColumnKind::Integer: return "INT";
    case ColumnKind::Float: return "DOUBLE";
    case ColumnKind::Boolean: return "TINYINT(1)";
    case ColumnKind::DateTime: return "DATETIME(3)";
    case ColumnKind::Blob: return "LONGBLOB";
    default: return TAnsiSQLGenerator::ColumnType(kind, width);
  }
}

// ---- Interbase / Firebird ----

std::string TInterbaseSQLGenerator::NextSequenceValueSql(const std::string& sequence) const {
  // RDB$DATABASE has exactly one row, so the statement returns a single value.
  return "SELECT NEXT VALUE FOR " + sequence + " FROM RDB$DATABASE";
}

// The client library converts text only to and from text columns, so date-times travel as text inside casts.
std::string TInterbaseSQLGenerator::SelectExpression(const ColumnInfo& c) const {
  // For a DateTime column HIRED_AT this selects "CAST(HIRED_AT AS VARCHAR(32))"; other kinds are
  // selected by plain column name.
  return IsTime(c) ? "CAST(" + c.ColumnName + " AS VARCHAR(32))" : c.ColumnName;
}

std::string TInterbaseSQLGenerator::ParamExpression(const ColumnInfo& c, const std::string& placeholder) const {
  if (!IsTime(c)) return placeholder;
  // For a Date column and ":p3" this gives "CAST(CAST(:p3 AS VARCHAR(32)) AS DATE)": the inner
  // cast makes the parameter text, the outer one turns it into the column's type.
  return "CAST(CAST(" + placeholder + " AS VARCHAR(32)) AS " + (c.Kind == ColumnKind::Date ? "DATE" : "TIMESTAMP") + ")";
}

db::FieldType TInterbaseSQLGenerator::FetchType(ColumnKind kind) const {
  // Booleans are stored as SMALLINT (see ColumnType), so they are fetched as integers.
  return kind == ColumnKind::Boolean ? db::FieldType::Int64 : TAnsiSQLGenerator::FetchType(kind);
}

std::string TInterbaseSQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    case ColumnKind::Boolean: return "SMALLINT";
    case ColumnKind::Blob: return "BLOB SUB_TYPE 0";
    default: return TAnsiSQLGenerator::ColumnType(kind, width);
  }
}

std::string TInterbaseSQLGenerator::CreateSequenceSql(const std::string& sequence) const {
  return "CREATE SEQUENCE " + sequence;
}

// ---- MSSQL ----

std::string TMSSQLSQLGenerator::SelectExpression(const ColumnInfo& c) const {
  // CONVERT style 121 gives "yyyy-mm-dd hh:mi:ss.mmm" (23 characters), style 23 gives "yyyy-mm-dd"
  // (10), matching the VARCHAR lengths.
  if (c.Kind == ColumnKind::DateTime) return "CONVERT(VARCHAR(23), " + c.ColumnName + ", 121)";
  if (c.Kind == ColumnKind::Date) return "CONVERT(VARCHAR(10), " + c.ColumnName + ", 23)";
  return c.ColumnName;
}

std::string TMSSQLSQLGenerator::ParamExpression(const ColumnInfo& c, const std::string& placeholder) const {
  // Style 126 reads ISO 8601 text with "T", which is what DateTimeText below produces.
  if (c.Kind == ColumnKind::DateTime) return "CONVERT(DATETIME2(3), " + placeholder + ", 126)";
  if (c.Kind == ColumnKind::Date) return "CONVERT(DATE, " + placeholder + ", 23)";
  return placeholder;
}

// ISO 8601 with "T": read the same way whatever the server's language and date format.
std::string TMSSQLSQLGenerator::DateTimeText(double days, bool dateOnly) const {
  std::string s = TAnsiSQLGenerator::DateTimeText(days, dateOnly);
  // Index 10 is the character right after a ten-character YYYY-MM-DD date; for full date-times it
  // becomes "T".
  if (!dateOnly) s[10] = 'T';
  return s;
}

std::string TMSSQLSQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    case ColumnKind::Integer: return "INT";
    case ColumnKind::Float: return "FLOAT";
    case ColumnKind::Boolean: return "BIT";
    case ColumnKind::DateTime: return "DATETIME2(3)";
    case ColumnKind::Blob: return "VARBINARY(MAX)";
    default: return TAnsiSQLGenerator::ColumnType(kind, width);
  }
}

// ---- Oracle ----

std::string TOracleSQLGenerator::NextSequenceValueSql(const std::string& sequence) const {
  return "SELECT " + sequence + ".NEXTVAL FROM DUAL";
}

std::string TOracleSQLGenerator::SelectExpression(const ColumnInfo& c) const {
  // The cast to TIMESTAMP lets the FF3 mask apply, giving milliseconds.
  if (c.Kind == ColumnKind::DateTime)
    return "TO_CHAR(CAST(" + c.ColumnName + " AS TIMESTAMP), 'YYYY-MM-DD HH24:MI:SS.FF3')";
  if (c.Kind == ColumnKind::Date) return "TO_CHAR(" + c.ColumnName + ", 'YYYY-MM-DD')";
  return c.ColumnName;
}

std::string TOracleSQLGenerator::ParamExpression(const ColumnInfo& c, const std::string& placeholder) const {
  // Uses the same mask as SelectExpression, so text read from a column can be bound back
  // unchanged.
  if (c.Kind == ColumnKind::DateTime) return "TO_TIMESTAMP(" + placeholder + ", 'YYYY-MM-DD HH24:MI:SS.FF3')";
  if (c.Kind == ColumnKind::Date) return "TO_DATE(" + placeholder + ", 'YYYY-MM-DD')";
  return placeholder;
}

std::string TOracleSQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    // NUMBER(10) holds every 32-bit int, NUMBER(19) every 64-bit one.
    case ColumnKind::Integer: return "NUMBER(10)";
    case ColumnKind::Int64: return "NUMBER(19)";
    case ColumnKind::Float: return "BINARY_DOUBLE";
    case ColumnKind::Boolean: return "NUMBER(1)";
    // Width counts characters, not bytes: a width of 255 gives "VARCHAR2(255 CHAR)".
    case ColumnKind::String: return "VARCHAR2(" + std::to_string(width) + " CHAR)";
    case ColumnKind::DateTime: return "TIMESTAMP(3)";
    default: return TAnsiSQLGenerator::ColumnType(kind, width);
  }
}

std::string TOracleSQLGenerator::CreateSequenceSql(const std::string& sequence) const {
  // NOCACHE makes Oracle hand out numbers one at a time instead of reserving a cached block of
  // them.
  return "CREATE SEQUENCE " + sequence + " START WITH 1 INCREMENT BY 1 NOCACHE";
}

// ---- DB2 ----

std::string TDB2SQLGenerator::NextSequenceValueSql(const std::string& sequence) const {
  // DB2 runs VALUES as a query of its own, so no dummy table is needed.
  return "VALUES NEXT VALUE FOR " + sequence;
}

std::string TDB2SQLGenerator::SelectExpression(const ColumnInfo& c) const {
  // The mask equals the one TIMESTAMP_FORMAT uses at the parameter side, so values round-trip.
  if (c.Kind == ColumnKind::DateTime) return "VARCHAR_FORMAT(" + c.ColumnName + ", 'YYYY-MM-DD HH24:MI:SS.FF3')";
  if (c.Kind == ColumnKind::Date) return "VARCHAR_FORMAT(" + c.ColumnName + ", 'YYYY-MM-DD')";
  return c.ColumnName;
}

std::string TDB2SQLGenerator::ParamExpression(const ColumnInfo& c, const std::string& placeholder) const {
  if (c.Kind == ColumnKind::DateTime) return "TIMESTAMP_FORMAT(" + placeholder + ", 'YYYY-MM-DD HH24:MI:SS.FF3')";
  if (c.Kind == ColumnKind::Date) return "DATE(" + placeholder + ")";
  return placeholder;
}

std::string TDB2SQLGenerator::ColumnType(ColumnKind kind, int width) const {
  switch (kind) {
    case ColumnKind::Boolean: return "SMALLINT";
    case ColumnKind::DateTime: return "TIMESTAMP(3)";
    default: return TAnsiSQLGenerator::ColumnType(kind, width);
  }
}

std::string TDB2SQLGenerator::CreateSequenceSql(const std::string& sequence) const {
  // AS INTEGER keeps the sequence within the int range that InsertRow accepts for keys.
  return "CREATE SEQUENCE " + sequence + " AS INTEGER START WITH 1 INCREMENT BY 1";
}

}  // namespace orm
