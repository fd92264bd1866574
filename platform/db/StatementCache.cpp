/*
 * Keeps one session's prepared statements in a list ordered by recency, with a hash index from key
 * to list position. Find and Add both leave their entry at the front, and Add trims from the back
 * once the list passes kCapacity. Drop either destroys a statement at once or moves it into a
 * set-aside vector that lives until Release or Clear. TakeStatement looks a key up first and
 * refills a hit with the new parameters; on a miss it prepares a new statement and hands it back
 * through `fresh`.
 */
#include "platform/db/StatementCache.h"

#include <list>
#include <unordered_map>

#include "platform/db/ConnectionImpl.h"
#include "platform/db/Exchange.h"

namespace db {

struct StatementCache::State {
  using Entry = std::pair<std::string, std::unique_ptr<CachedStatement>>;
  // The index can hold iterators into this list because std::list keeps a node's iterator valid
  // under splice and under erase of other nodes.
  std::list<Entry> recent;  // the most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index;
  std::vector<std::unique_ptr<CachedStatement>> setAside;
};

StatementCache::StatementCache() : state_(std::make_unique<State>()) {}
StatementCache::~StatementCache() { Clear(); }

CachedStatement* StatementCache::Find(const std::string& key) {
  const auto it = state_->index.find(key);
  if (it == state_->index.end()) return nullptr;
  // splice moves the node itself, so the iterator held in the index still points at it and needs
  // no update.
  state_->recent.splice(state_->recent.begin(), state_->recent, it->second);
  return it->second->second.get();
}

CachedStatement& StatementCache::Add(const std::string& key, std::unique_ptr<CachedStatement> s) {
  // Dropping first means a key added twice keeps one entry and one index slot; the older statement
  // is destroyed now, not set aside.
  Drop(key, false);
  state_->recent.emplace_front(key, std::move(s));
  state_->index[key] = state_->recent.begin();
  // With kCapacity 64, the 65th distinct key removes the least recent entry and destroys its
  // statement.
  while (state_->recent.size() > kCapacity) {
    state_->index.erase(state_->recent.back().first);
    state_->recent.pop_back();
  }
  return *state_->recent.front().second;
}

void StatementCache::Drop(const std::string& key, bool defer) {
  const auto it = state_->index.find(key);
  if (it == state_->index.end()) return;
  // The statement is moved out before the list node is erased, so erasing frees only an empty
  // pointer.
  if (defer) state_->setAside.push_back(std::move(it->second->second));
  state_->recent.erase(it->second);
  state_->index.erase(it);
}

void StatementCache::Release() { state_->setAside.clear(); }

void StatementCache::Clear() {
  state_->index.clear();
  state_->recent.clear();
  state_->setAside.clear();
}

std::size_t StatementCache::Size() const { return state_->recent.size(); }

namespace {

// A new statement bound to fresh storage and prepared; `types` null for a statement without rows.
std::unique_ptr<CachedStatement> PrepareStatement(soci::session& session, Provider kind, std::string_view sql,
                                                  const std::vector<Param>& params,
                                                  const std::vector<FieldType>* types) {
  auto cs = std::make_unique<CachedStatement>();
  cs->x = std::make_unique<Exchange>(session, kind);
  cs->st = std::make_unique<soci::statement>(session);
  Exchange& x = *cs->x;
  soci::statement& st = *cs->st;
  for (const auto& p : params) x.Use(st, p);
  // An empty type list binds one dynamic soci::row whose columns are found at run time; Auto
  // fields are read as text.
  if (types && types->empty()) {
    x.row = std::make_unique<soci::row>();
    st.exchange(soci::into(*x.row));
  } else if (types) {
    for (FieldType t : *types) x.Into(st, t == FieldType::Auto ? FieldType::Text : t);
  }
  st.alloc();
  st.prepare(std::string(sql));
  st.define_and_bind();
  return cs;
}

}  // namespace

CachedStatement* Connection::Impl::TakeStatement(const std::optional<std::string>& key, std::string_view sql,
                                                 const std::vector<Param>& params,
                                                 const std::vector<FieldType>* types,
                                                 std::unique_ptr<CachedStatement>& fresh) {
  // A hit keeps its prepared statement and only gets new values through Refill. A miss, or a
  // statement without a key, is prepared anew and owned by `fresh`; this method does not add it to
  // the cache.
  if (CachedStatement* cs = key ? Statements().Find(*key) : nullptr) {
    cs->x->Refill(params);
    return cs;
  }
  fresh = PrepareStatement(Sql(), target.Kind, sql, params, types);
  return fresh.get();
}

}  // namespace db
