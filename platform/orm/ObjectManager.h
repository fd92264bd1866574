#pragma once
// TObjectManager: loads and writes mapped entities over one database connection, with the SQL text rules of
// one dialect. Every value is bound as a parameter. Objects are returned by value; the manager keeps nothing
// between calls, so a fresh manager per data operation costs only its construction. Each write is saved when it
// is made, unless the caller runs it inside a db::Transaction.
//
//   orm::TObjectManager m(connection, "SQLite");
//   std::optional<TLiteWorker> w = m.Find<TLiteWorker>(7);
//   auto posts = m.Find<TLiteWorkerStaff>().Where(Eq("WorkerId", 7) && Eq("WorkerStatus", 0)).OrderBy("Id").List();
//   TLiteMessages msg{...}; m.Save(msg);            // msg.Id is now the database's id
//   m.Update(*w, {"WorkerPhotoName", "WorkerPhotoData"});   // only these members
//   m.Remove(contact);
//
// Database errors (a missing table or column among them) come as db::DbError with the backend's message and
// the statement; a member name that the mapping lacks as EMappingError.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/orm/Criteria.h"
#include "platform/orm/Mapping.h"

namespace db {
class Connection;
}

namespace orm {

class TAnsiSQLGenerator;
using TSQLGenerator = TAnsiSQLGenerator;

// A misuse of the manager: UniqueResult() over several rows, Update() of an object without a key.
class EObjectManagerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class E>
class TCriteria;

class TObjectManager {
 public:
  // The dialect by its registered name ("SQLite", "PostgreSQL", "Oracle12", ...); ESQLGeneratorNotFound when
  // there is none.
  TObjectManager(db::Connection& connection, std::string_view dialectName);
  TObjectManager(db::Connection& connection, std::shared_ptr<const TSQLGenerator> dialect);
  ~TObjectManager();
  TObjectManager(const TObjectManager&) = delete;
  TObjectManager& operator=(const TObjectManager&) = delete;

  template <class E>
  std::optional<E> Find(int id) {
    const auto& t = MappingOf<E>();
    const TCondition key = KeyIs(t, id);
    auto rows = SelectRows(t, &key, {}, {});
    if (rows.empty()) return std::nullopt;
    E e{};
    Fill(e, SelectedColumns(t, {}), rows.front());
    return e;
  }

  template <class E>
  TCriteria<E> Find();

  // Inserts the entity (its Id is ignored) and sets Id to the key the database gave.
  template <class E>
  void Save(E& entity) {
    const auto& t = MappingOf<E>();
    const int id = InsertRow(t, &entity);
    t.Key().Set(&entity, Value(id));
  }

  // Writes every mapped member (or only `members`) of the row with the entity's Id.
  template <class E>
  void Update(const E& entity, const std::vector<std::string>& members = {}) {
    UpdateRow(MappingOf<E>(), &entity, members);
  }

  template <class E>
  void Remove(const E& entity) {
    const auto& t = MappingOf<E>();
    DeleteRow(t, KeyOf(t, &entity));
  }

  db::Connection& Connection() const { return connection_; }
  const TSQLGenerator& Dialect() const { return *dialect_; }

  // The non-template core behind the templates; rows hold one Value per selected column.
  std::vector<std::vector<Value>> SelectRows(const TableInfo& table, const TCondition* where,
                                             const std::vector<TOrder>& orders,
                                             const std::vector<std::string>& members);
  // The same, one row at a time (the values may be taken over).
  void SelectEach(const TableInfo& table, const TCondition* where, const std::vector<TOrder>& orders,
                  const std::vector<std::string>& members, const std::function<void(std::vector<Value>&)>& onRow);
  int InsertRow(const TableInfo& table, const void* entity);
  void UpdateRow(const TableInfo& table, const void* entity, const std::vector<std::string>& members);
  void DeleteRow(const TableInfo& table, int id);

  // Sets the selected members of `e` from one row (taking its texts and bytes over).
  template <class E>
  static void Fill(E& e, const std::vector<const ColumnInfo*>& cols, std::vector<Value>& row) {
    for (size_t i = 0; i < cols.size() && i < row.size(); ++i) cols[i]->Set(&e, std::move(row[i]));
  }
  // Id first, then the named members in mapping order; every column when `members` is empty.
  static std::vector<const ColumnInfo*> SelectedColumns(const TableInfo& t, const std::vector<std::string>& members);

 private:
  static TCondition KeyIs(const TableInfo& t, int id);
  static int KeyOf(const TableInfo& t, const void* entity);

  db::Connection& connection_;
  std::shared_ptr<const TSQLGenerator> dialect_;
};

template <class E>
class TCriteria {
 public:
  explicit TCriteria(TObjectManager& manager) : manager_(manager) {}

  // Conditions given one after another are joined with AND.
  TCriteria& Where(TCondition c) {
    where_ = where_ ? std::make_shared<TCondition>(std::move(*where_) && std::move(c))
                    : std::make_shared<TCondition>(std::move(c));
    return *this;
  }
  TCriteria& Add(TCondition c) { return Where(std::move(c)); }
  TCriteria& OrderBy(std::string member, bool ascending = true) {
    orders_.push_back({std::move(member), ascending});
    return *this;
  }
  template <class M>
  TCriteria& OrderBy(M E::*member, bool ascending = true) {
    return OrderBy(MemberName(member), ascending);
  }
  // Reads only these members (and Id); the others keep their empty values. Blob-heavy tables read fast.
  TCriteria& Select(std::vector<std::string> members) {
    members_ = std::move(members);
    return *this;
  }

  std::vector<E> List() {
    const auto& t = MappingOf<E>();
    const auto cols = TObjectManager::SelectedColumns(t, members_);
    std::vector<E> out;
    manager_.SelectEach(t, where_.get(), orders_, members_, [&out, &cols](std::vector<Value>& r) {
      TObjectManager::Fill(out.emplace_back(), cols, r);
    });
    return out;
  }
  // No row: nullopt; more than one: EObjectManagerError.
  std::optional<E> UniqueResult() {
    auto all = List();
    if (all.empty()) return std::nullopt;
    if (all.size() > 1)
      throw EObjectManagerError("more than one " + MappingOf<E>().TableName() + " row where one was expected");
    return std::move(all.front());
  }

 private:
  TObjectManager& manager_;
  std::shared_ptr<TCondition> where_;
  std::vector<TOrder> orders_;
  std::vector<std::string> members_;
};

template <class E>
TCriteria<E> TObjectManager::Find() {
  return TCriteria<E>(*this);
}

}  // namespace orm
