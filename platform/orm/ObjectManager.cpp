/*
 * Turns a mapping table and conditions into SQL for the configured dialect and runs it on a
 * db::Connection. A select resolves the columns, writes each through the dialect's
 * SelectExpression, adds the WHERE and ORDER BY, then converts each fetched field by its column
 * kind and hands the row to a callback. Conditions are checked against the mapping first and
 * folded where their result is known without rows, so a condition that can never hold sends no
 * statement at all. Inserts obtain the new key by the dialect's KeyStrategy; updates and deletes
 * address the row by its key.
 */
#include "platform/orm/ObjectManager.h"

#include <algorithm>
#include <limits>

#include "platform/db/Connection.h"
#include "platform/orm/SQLGeneratorRegister.h"

namespace orm {

namespace {

// What a condition gives before any row is read: an empty list never holds.
enum class TKnown { Never, Always, Depends };

// Examples: In("Id", {}) is Never; Never AND anything is Never; Never OR a comparison is Depends;
// NOT Never is Always.
TKnown KnownResult(const TCondition& c) {
  switch (c.Kind()) {
    case TCondition::Node::And:
    case TCondition::Node::Or: {
      const TKnown a = KnownResult(c.Children()[0]), b = KnownResult(c.Children()[1]);
      const TKnown decides = c.Kind() == TCondition::Node::And ? TKnown::Never : TKnown::Always;
      if (a == decides || b == decides) return decides;
      // Neither side decides: two equal constants give that constant (Always AND Always is
      // Always), anything else depends on the row.
      return a == b ? a : TKnown::Depends;  // both the other constant, or one of them depends
    }
    case TCondition::Node::Not: {
      const TKnown a = KnownResult(c.Children()[0]);
      // Depends stays Depends; Never and Always swap.
      return a == TKnown::Depends ? a : a == TKnown::Never ? TKnown::Always : TKnown::Never;
    }
    case TCondition::Node::Compare: break;
  }
  // Only an empty In list is known without rows; every other comparison, IsNull included, depends
  // on the row.
  return c.Op() == CompareOp::In && c.Values().empty() ? TKnown::Never : TKnown::Depends;
}

// Every member a condition names is one of the table's (ColumnByName fails naming it), also in parts left out.
void CheckMembers(const TableInfo& t, const TCondition& c) {
  // The result is discarded; ColumnByName is called only so an unknown member throws.
  if (c.Kind() == TCondition::Node::Compare) t.ColumnByName(c.Member());
  for (const TCondition& child : c.Children()) CheckMembers(t, child);
}

// Builds one statement: SQL text with ":pN" placeholders and the parameters in the same order.
struct SqlBuilder {
  const TSQLGenerator& dialect;
  std::string sql;
  std::vector<db::Param> params;

  std::string Bind(const ColumnInfo& c, const Value& v) {
    params.push_back(dialect.ToParam(c.Kind, v));
    // The placeholder number is the parameter count after the push, so the first Bind gives ":p1";
    // the dialect may wrap it in a conversion.
    return dialect.ParamExpression(c, ":p" + std::to_string(params.size()));
  }

  // Writes a condition whose result depends on the row: a part that can never hold (an empty list) or always
  // holds is left out, so the planner keeps its index plan for the rest (an OR with "1 = 0" scans the table).
  void Condition(const TableInfo& t, const TCondition& c) {
    switch (c.Kind()) {
      case TCondition::Node::And:
      case TCondition::Node::Or: {
        const TCondition& a = c.Children()[0];
        const TCondition& b = c.Children()[1];
        // In an AND only a part that always holds is left out, in an OR only one that never does: the other
        // cases decide the whole, which the caller has seen.
        const TKnown drop = c.Kind() == TCondition::Node::And ? TKnown::Always : TKnown::Never;
        // Every node that reaches here depends on the row, so a child equal to drop leaves the
        // other child as the whole: In("Id", {}) || Eq("X", 1) writes just "X = :p1".
        if (KnownResult(a) == drop) return Condition(t, b);
        if (KnownResult(b) == drop) return Condition(t, a);
        // Each binary node is parenthesised, so nesting keeps its meaning whatever the operators.
        sql += '(';
        Condition(t, a);
        sql += c.Kind() == TCondition::Node::And ? " AND " : " OR ";
        Condition(t, b);
        sql += ')';
        return;
      }
      case TCondition::Node::Not:
        sql += "NOT (";
        Condition(t, c.Children()[0]);
        sql += ')';
        return;
      case TCondition::Node::Compare: break;
    }
    const ColumnInfo& col = t.ColumnByName(c.Member());
    auto value = [&c]() -> const Value& {
      // Comparisons built with no values (IsNull, IsNotNull) read a static NULL here.
      static const Value null;
      return c.Values().empty() ? null : c.Values().front();
    };
    const char* op = nullptr;
    switch (c.Op()) {
      case CompareOp::IsNull: sql += col.ColumnName + " IS NULL"; return;
      case CompareOp::IsNotNull: sql += col.ColumnName + " IS NOT NULL"; return;
      case CompareOp::In: {
        if (c.Values().empty()) {
          sql += "1 = 0";
          return;
        }
        // Lists of at most 1000 items: the smallest limit among the servers.
        constexpr size_t chunk = 1000;
        sql += '(';
        // Example: 2500 values give "(C IN (:p1 … :p1000) OR C IN (:p1001 … :p2000) OR C IN
        // (:p2001 … :p2500))".
        for (size_t start = 0; start < c.Values().size(); start += chunk) {
          if (start) sql += " OR ";
          sql += col.ColumnName + " IN (";
          for (size_t i = start; i < std::min(c.Values().size(), start + chunk); ++i) {
            if (i > start) sql += ", ";
            sql += Bind(col, c.Values()[i]);
          }
          sql += ')';
        }
        sql += ')';
        return;
      }
      case CompareOp::Eq: op = " = "; break;
      case CompareOp::Ne: op = " <> "; break;
      case CompareOp::Lt: op = " < "; break;
      case CompareOp::Le: op = " <= "; break;
      case CompareOp::Gt: op = " > "; break;
      case CompareOp::Ge: op = " >= "; break;
      case CompareOp::Like: {
        // The pattern is text whatever the column's kind.
        params.push_back(IsNullValue(value()) ? db::Param() : db::Param(std::get_if<std::string>(&value())
                                                                        ? std::get<std::string>(value())
                                                                        : std::string()));
        sql += col.ColumnName + " LIKE :p" + std::to_string(params.size());
        return;
      }
    }
    // "= NULL" matches nothing in SQL; a comparison with no value means IS (NOT) NULL.
    if (IsNullValue(value()) && (c.Op() == CompareOp::Eq || c.Op() == CompareOp::Ne)) {
      // Example: Eq("Contact", std::optional<std::string>{}) writes "CONTACT IS NULL".
      sql += col.ColumnName + (c.Op() == CompareOp::Eq ? " IS NULL" : " IS NOT NULL");
      return;
    }
    // The column stands on the left; the dialect converts the bound value by the column's kind.
    sql += col.ColumnName + op + Bind(col, value());
  }
};

}  // namespace

TObjectManager::TObjectManager(db::Connection& connection, std::string_view dialectName)
    : connection_(connection), dialect_(TSQLGeneratorRegister::Instance().GetGenerator(dialectName)) {}

TObjectManager::TObjectManager(db::Connection& connection, std::shared_ptr<const TSQLGenerator> dialect)
    : connection_(connection), dialect_(std::move(dialect)) {}

TObjectManager::~TObjectManager() = default;

std::vector<const ColumnInfo*> TObjectManager::SelectedColumns(const TableInfo& t,
                                                               const std::vector<std::string>& members) {
  std::vector<const ColumnInfo*> cols;
  // No members requested means every column, in mapped order.
  if (members.empty()) {
    for (const auto& c : t.Columns()) cols.push_back(&c);
    return cols;
  }
  // Names are checked before Key(), so an unknown name is reported before a missing key.
  for (const std::string& m : members) t.ColumnByName(m);  // an unknown name fails here, naming it
  const ColumnInfo& key = t.Key();
  // The key always comes first, then the requested columns in mapped order, not in the order
  // asked; a name given twice is selected once. Asking for {"Name", "Id"} gives Id, Name.
  cols.push_back(&key);
  for (const auto& c : t.Columns()) {
    if (&c == &key) continue;
    for (const std::string& m : members)
      if (t.FindColumn(m) == &c) {
        cols.push_back(&c);
        break;
      }
  }
  return cols;
}

TCondition TObjectManager::KeyIs(const TableInfo& t, int id) { return Eq(t.Key().PublicName, id); }

int TObjectManager::KeyOf(const TableInfo& t, const void* entity) {
  const Value v = t.Key().Get(entity);
  // Only an int value counts as a key.
  if (auto* i = std::get_if<int>(&v)) return *i;
  throw EObjectManagerError(t.TableName() + ": the object has no key");
}

std::vector<std::vector<Value>> TObjectManager::SelectRows(const TableInfo& t, const TCondition* where,
                                                           const std::vector<TOrder>& orders,
                                                           const std::vector<std::string>& members) {
  std::vector<std::vector<Value>> out;
  SelectEach(t, where, orders, members, [&out](std::vector<Value>& r) { out.push_back(std::move(r)); });
  return out;
}

void TObjectManager::SelectEach(const TableInfo& t, const TCondition* where, const std::vector<TOrder>& orders,
                                const std::vector<std::string>& members,
                                const std::function<void(std::vector<Value>&)>& onRow) {
  const auto cols = SelectedColumns(t, members);
  // The builder starts with "SELECT " and no parameters.
  SqlBuilder b{*dialect_, "SELECT ", {}};
  std::vector<db::FieldType> types;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i) b.sql += ", ";
    b.sql += dialect_->SelectExpression(*cols[i]);
    // types runs parallel to cols, so each field is fetched in the form the dialect wants.
    types.push_back(dialect_->FetchType(cols[i]->Kind));
  }
  b.sql += " FROM " + t.TableName();
  if (where) {
    // Checking comes first, so an unknown member throws even in a part that is left out or when no
    // statement is sent.
    CheckMembers(t, *where);
    switch (KnownResult(*where)) {
      // onRow is never called and the database is not contacted.
      case TKnown::Never: return;  // no row can match: no statement
      case TKnown::Always: break;
      case TKnown::Depends:
        b.sql += " WHERE ";
        b.Condition(t, *where);
        break;
    }
  }
  for (size_t i = 0; i < orders.size(); ++i) {
    b.sql += i ? ", " : " ORDER BY ";
    // Order members are checked by ColumnByName and sorted by raw column name, without
    // SelectExpression.
    b.sql += t.ColumnByName(orders[i].Member).ColumnName + (orders[i].Ascending ? " ASC" : " DESC");
  }
  // vs is reused for every row; onRow gets it by reference and may move values out, as SelectRows
  // does.
  std::vector<Value> vs;
  connection_.QueryEach(b.sql, b.params, types, [&](db::Row& r) {
    vs.clear();
    vs.reserve(cols.size());
    // Stops at the shorter of the column list and the row, so a short row yields fewer values.
    for (size_t i = 0; i < cols.size() && i < r.size(); ++i) {
      const ColumnKind kind = cols[i]->Kind;
      // Texts and blobs move on without a copy; photos and files are the big values.
      if (auto* s = std::get_if<std::string>(&r[i]); s && kind == ColumnKind::String) {
        vs.emplace_back(std::move(*s));
      } else if (s && kind == ColumnKind::Blob) {
        vs.emplace_back(TBlob{std::move(*s)});
      } else {
        try {
          vs.push_back(dialect_->FromField(kind, r[i]));
        } catch (const db::DbError& e) {
          // The rethrow adds the connection, table and column to the dialect's message.
          throw db::DbError(connection_.Description() + ": the column " + t.TableName() + "." + cols[i]->ColumnName +
                            " holds " + e.what());
        }
      }
    }
    onRow(vs);
  });
}

int TObjectManager::InsertRow(const TableInfo& t, const void* entity) {
  const ColumnInfo& key = t.Key();
  const KeyGeneration strategy = dialect_->KeyStrategy();
  std::optional<std::int64_t> id;
  // With a sequence the key is known before the insert and written explicitly; the other
  // strategies leave the key column out for the database to fill.
  if (strategy == KeyGeneration::SequenceBefore) {
    const auto v = connection_.QueryValue(dialect_->NextSequenceValueSql(t.SequenceName()), {}, db::FieldType::Int64);
    if (!v || db::IsNull(*v)) throw db::DbError(connection_.Description() + ": the sequence " + t.SequenceName() + " gave no value");
    id = db::AsInt64(*v);
  }
  SqlBuilder b{*dialect_, "INSERT INTO " + t.TableName(), {}};
  std::string names, values;
  for (const auto& c : t.Columns()) {
    // The key column is left out unless a sequence supplied the id.
    if (&c == &key && !id) continue;
    if (!names.empty()) {
      names += ", ";
      values += ", ";
    }
    names += c.ColumnName;
    values += &c == &key ? b.Bind(c, Value(static_cast<std::int64_t>(*id))) : b.Bind(c, c.Get(entity));
  }
  // With no columns to write, the dialect's EmptyInsertTail completes the statement.
  if (names.empty()) {
    b.sql += dialect_->EmptyInsertTail();
  } else {
    b.sql += " (" + names + ")";
    // The OUTPUT clause sits between the column list and VALUES.
    if (strategy == KeyGeneration::OutputInserted) b.sql += " OUTPUT INSERTED." + key.ColumnName;
    b.sql += " VALUES (" + values + ")";
  }
  switch (strategy) {
    case KeyGeneration::SequenceBefore: connection_.Execute(b.sql, b.params); break;
    // RETURNING is appended, and the key is then read the same way as for OUTPUT INSERTED.
    case KeyGeneration::Returning: b.sql += " RETURNING " + key.ColumnName; [[fallthrough]];
    case KeyGeneration::OutputInserted: {
      const auto v = connection_.QueryValue(b.sql, b.params, db::FieldType::Int64);
      if (v && !db::IsNull(*v)) id = db::AsInt64(*v);
      break;
    }
    case KeyGeneration::LastInsertId: {
      connection_.Execute(b.sql, b.params);
      // The last-insert id is asked for right after the insert, on the same connection.
      const auto v = connection_.QueryValue(dialect_->LastInsertIdSql(), {}, db::FieldType::Int64);
      if (v && !db::IsNull(*v)) id = db::AsInt64(*v);
      break;
    }
  }
  // The key must be a positive int: a missing value or 2147483648 both throw.
  if (!id || *id <= 0 || *id > std::numeric_limits<int>::max())
    throw db::DbError(connection_.Description() + ": the database gave no usable key for the new " + t.TableName() + " row");
  return static_cast<int>(*id);
}

void TObjectManager::UpdateRow(const TableInfo& t, const void* entity, const std::vector<std::string>& members) {
  const ColumnInfo& key = t.Key();
  // Throws before any SQL is built when the object has no int key.
  const int id = KeyOf(t, entity);
  SqlBuilder b{*dialect_, "UPDATE " + t.TableName() + " SET ", {}};
  bool first = true;
  for (const ColumnInfo* c : SelectedColumns(t, members)) {
    // SelectedColumns puts the key first; it is skipped here because it only appears in the WHERE.
    if (c == &key) continue;
    if (!first) b.sql += ", ";
    first = false;
    b.sql += c->ColumnName + " = " + b.Bind(*c, c->Get(entity));
  }
  // Only the key was selected: no statement is sent.
  if (first) return;  // nothing but the key
  // The key is bound last, so it takes the highest placeholder number.
  b.sql += " WHERE " + key.ColumnName + " = " + b.Bind(key, Value(id));
  connection_.Execute(b.sql, b.params);
}

void TObjectManager::DeleteRow(const TableInfo& t, int id) {
  SqlBuilder b{*dialect_, "DELETE FROM " + t.TableName() + " WHERE " + t.Key().ColumnName + " = ", {}};
  // The id is bound through the key column, so the dialect's ParamExpression applies to it as
  // well.
  b.sql += b.Bind(t.Key(), Value(id));
  connection_.Execute(b.sql, b.params);
}

}  // namespace orm
