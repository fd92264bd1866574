#pragma once
// SQL dialects: the SQL text rules of one kind of database. Dialects differ only in text (types, how a key is
// made, how a date-time or blob travels); every value is still a bound parameter. Dialects are immutable and
// shared between threads.
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/orm/Mapping.h"
#include "platform/orm/Value.h"

namespace orm {

enum class KeyGeneration {
  LastInsertId,    // identity column; the key read back with LastInsertIdSql() on the same connection
  Returning,       // identity column; INSERT ... RETURNING ID
  OutputInserted,  // identity column; INSERT ... OUTPUT INSERTED.ID VALUES ...
  SequenceBefore,  // the key read from SEQ_<table> before the insert, inserted with the row
};

// The mapper's ANSI SQL generator: the rules that every dialect starts from.
class TAnsiSQLGenerator {
 public:
  virtual ~TAnsiSQLGenerator() = default;

  virtual std::string DialectName() const { return "ANSI"; }
  virtual std::string DisplayName() const { return "ANSI SQL Generator"; }
  // The longest name of a constraint (primary key) the schema generator makes.
  virtual int MaxConstraintNameLength() const { return 50; }

  // ---- statements ----
  virtual KeyGeneration KeyStrategy() const { return KeyGeneration::SequenceBefore; }
  virtual std::string LastInsertIdSql() const { return {}; }
  virtual std::string NextSequenceValueSql(const std::string& sequence) const;
  // How a column is selected and how a parameter is written for it (casts where the backend needs them).
  virtual std::string SelectExpression(const ColumnInfo& c) const { return c.ColumnName; }
  virtual std::string ParamExpression(const ColumnInfo& c, const std::string& placeholder) const;
  // How the database layer reads a column of this kind.
  virtual db::FieldType FetchType(ColumnKind kind) const;
  // A value for a column of `kind` as a parameter: numbers and texts converted to the kind, booleans as 0/1,
  // date-times as text (DateTimeText), an empty blob as NULL.
  virtual db::Param ToParam(ColumnKind kind, const Value& v) const;
  // A read field as a value of `kind`: NULL stays NULL (the mapping gives the member its empty value);
  // date-times from ISO text or a REAL day number. Throws db::DbError for a text that is no date-time (the
  // caller adds the column's name).
  virtual Value FromField(ColumnKind kind, const db::Field& f) const;
  // "YYYY-MM-DD HH:MM:SS.mmm" (dates: "YYYY-MM-DD").
  virtual std::string DateTimeText(double days, bool dateOnly) const;

  // ---- schema (DDL) ----
  virtual std::string ColumnType(ColumnKind kind, int width) const;
  // The key column with its identity, e.g. "ID INTEGER PRIMARY KEY AUTOINCREMENT".
  virtual std::string KeyColumnDefinition() const { return "ID INTEGER NOT NULL"; }
  // Whether the primary key is a separate constraint (named by ConstraintName).
  virtual bool NamedPrimaryKey() const { return true; }
  virtual std::string CreateSequenceSql(const std::string& sequence) const;
  // "PK_" + table, cut to MaxConstraintNameLength with a hash of the whole name, so that cut names of
  // tables that share a long prefix stay apart.
  std::string ConstraintName(const std::string& prefix, const std::string& table) const;
  // INSERT with no column but the generated key.
  virtual std::string EmptyInsertTail() const { return " DEFAULT VALUES"; }
};

using TSQLGenerator = TAnsiSQLGenerator;

}  // namespace orm
