#include "platform/db/Connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ctime>
#include <deque>
#include <list>
#include <unordered_map>

#include <soci/soci.h>

#include "platform/crypto/Hex.h"
#include "platform/db/ConnectString.h"
#include "platform/db/ConnectionImpl.h"

namespace db {

namespace {

bool BlobsAsSociBlob(Provider k) { return k == Provider::SQLite || k == Provider::InterBase; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Unhex(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// PostgreSQL sends BYTEA as text: "\x" + hex (the default), or the older escape form with "\ooo" and "\\".
std::string FromByteaText(const std::string& s) {
  if (s.size() >= 2 && s[0] == '\\' && s[1] == 'x') return Unhex(std::string_view(s).substr(2));
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (s[i] == '\\' && i + 3 < s.size()) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string TmToIso(const std::tm& t) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// Bytes as the text that stands for them where blobs are not soci::blob.
std::string BinaryText(Provider kind, const std::string& bytes) {
  if (kind == Provider::PostgreSQL) return "\\x" + crypto::HexOf(bytes);
  if (kind == Provider::MySQL) return bytes;
  return crypto::HexOf(bytes);  // ODBC converts character data to binary columns from hex
}

bool StartsWithWord(std::string_view sql, std::string_view word) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  if (sql.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
  return i + word.size() == sql.size() || !std::isalnum(static_cast<unsigned char>(sql[i + word.size()]));
}

bool ContainsWord(std::string_view sql, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= sql.size(); ++i)
    if ((i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1]))) && StartsWithWord(sql.substr(i), word))
      return true;
  return false;
}

// A statement that only reads: one that may share the read transaction of its neighbours.
bool IsPlainRead(std::string_view sql) {
  return StartsWithWord(sql, "SELECT");
}

bool IsSchemaChange(std::string_view sql) {
  return StartsWithWord(sql, "CREATE") || StartsWithWord(sql, "ALTER") || StartsWithWord(sql, "DROP");
}

// The cache key of a statement, or nullopt when it is not kept: the backends whose statement reuse is tested
// (SQLite, PostgreSQL, MySQL), no soci::blob values (they belong to one execution), no long IN lists. A kept
// statement without rows is one that finishes in one step (SQLite would otherwise keep its read open).
// `types` is null for a statement without rows.
std::optional<std::string> CacheKey(const ConnectTarget& t, std::string_view sql, const std::vector<Param>& params,
                                    const std::vector<FieldType>* types) {
  if (t.Backend != "sqlite3" && t.Backend != "postgresql" && t.Backend != "mysql") return std::nullopt;
  if (params.size() > 64 || sql.size() > 16384) return std::nullopt;
  const bool sociBlobs = BlobsAsSociBlob(t.Kind);
  std::string key(sql);
  key += '\0';
  if (!types) {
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
    key += static_cast<char>('0' + p.V.index());
  }
  return key;
}

}  // namespace

// Storage for the values a statement exchanges: SOCI keeps pointers to them until the statement ends, so
// they live in deques (stable addresses) and die after the statement.
struct Exchange {
  soci::session& session;
  Provider kind;
  std::deque<long long> ints;
  std::deque<double> doubles;
  std::deque<std::string> texts;
  std::deque<soci::indicator> inds;
  std::deque<soci::blob> blobs;

  struct Out {
    FieldType type;
    soci::indicator* ind;
    void* value;
    bool sociBlob;
  };
  std::vector<Out> outs;
  std::unique_ptr<soci::row> row;

  // Where each parameter's value lives, so that a kept statement takes the next call's values in place.
  struct In {
    soci::indicator* ind;
    void* value;
  };
  std::vector<In> ins;

  Exchange(soci::session& s, Provider k) : session(s), kind(k) {}

  void Use(soci::statement& st, const Param& p) {
    soci::indicator& ind = inds.emplace_back(soci::i_ok);
    void* value = nullptr;
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::monostate>) {
            ind = soci::i_null;
            st.exchange(soci::use(*static_cast<std::string*>(value = &texts.emplace_back()), ind));
          } else if constexpr (std::is_same_v<V, std::int64_t>) {
            st.exchange(soci::use(*static_cast<long long*>(value = &ints.emplace_back(v)), ind));
          } else if constexpr (std::is_same_v<V, double>) {
            st.exchange(soci::use(*static_cast<double*>(value = &doubles.emplace_back(v)), ind));
          } else if constexpr (std::is_same_v<V, std::string>) {
            st.exchange(soci::use(*static_cast<std::string*>(value = &texts.emplace_back(v)), ind));
          } else {  // Binary
            if (BlobsAsSociBlob(kind)) {
              soci::blob& b = blobs.emplace_back(session);
              if (!v.Bytes.empty()) b.write(0, v.Bytes.data(), v.Bytes.size());
              st.exchange(soci::use(b, ind));
              value = &b;
            } else {
              st.exchange(
                  soci::use(*static_cast<std::string*>(value = &texts.emplace_back(BinaryText(kind, v.Bytes))), ind));
            }
          }
        },
        p.V);
    ins.push_back({&ind, value});
  }

  // The values of the next execution, of the same kinds as the bound ones (the cache key holds the kinds).
  void Refill(const std::vector<Param>& params) {
    for (std::size_t i = 0; i < params.size() && i < ins.size(); ++i) {
      const In& in = ins[i];
      *in.ind = soci::i_ok;
      std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
              *in.ind = soci::i_null;
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
              *static_cast<long long*>(in.value) = v;
            } else if constexpr (std::is_same_v<V, double>) {
              *static_cast<double*>(in.value) = v;
            } else if constexpr (std::is_same_v<V, std::string>) {
              *static_cast<std::string*>(in.value) = v;
            } else {  // Binary; soci::blob values are never kept
              *static_cast<std::string*>(in.value) = BinaryText(kind, v.Bytes);
            }
          },
          params[i].V);
    }
  }

  void Into(soci::statement& st, FieldType type) {
    soci::indicator* ind = &inds.emplace_back(soci::i_ok);
    switch (type) {
      case FieldType::Int64:
        outs.push_back({type, ind, &ints.emplace_back(0), false});
        st.exchange(soci::into(*static_cast<long long*>(outs.back().value), *ind));
        break;
      case FieldType::Double:
        outs.push_back({type, ind, &doubles.emplace_back(0), false});
        st.exchange(soci::into(*static_cast<double*>(outs.back().value), *ind));
        break;
      case FieldType::Binary:
        if (BlobsAsSociBlob(kind)) {
          outs.push_back({type, ind, &blobs.emplace_back(session), true});
          st.exchange(soci::into(*static_cast<soci::blob*>(outs.back().value), *ind));
          break;
        }
        [[fallthrough]];
      default:
        outs.push_back({type, ind, &texts.emplace_back(), false});
        st.exchange(soci::into(*static_cast<std::string*>(outs.back().value), *ind));
        break;
    }
  }

  void Collect(Row& r) {
    r.clear();
    if (row) {
      r.reserve(row->size());
      for (std::size_t i = 0; i < row->size(); ++i) {
        if (row->get_indicator(i) == soci::i_null) {
          r.emplace_back();
          continue;
        }
        switch (row->get_properties(i).get_data_type()) {
          case soci::dt_string:
          case soci::dt_xml: r.emplace_back(row->get<std::string>(i)); break;
          case soci::dt_double: r.emplace_back(row->get<double>(i)); break;
          case soci::dt_integer: r.emplace_back(std::int64_t{row->get<int>(i)}); break;
          case soci::dt_long_long: r.emplace_back(std::int64_t{row->get<long long>(i)}); break;
          case soci::dt_unsigned_long_long:
            r.emplace_back(static_cast<std::int64_t>(row->get<unsigned long long>(i)));
            break;
          case soci::dt_date: r.emplace_back(TmToIso(row->get<std::tm>(i))); break;
          default: r.emplace_back(row->get<std::string>(i)); break;
        }
      }
      return;
    }
    r.reserve(outs.size());
    for (const Out& o : outs) {
      if (*o.ind == soci::i_null) {
        r.emplace_back();
        continue;
      }
      switch (o.type) {
        case FieldType::Int64: r.emplace_back(std::int64_t{*static_cast<long long*>(o.value)}); break;
        case FieldType::Double: r.emplace_back(*static_cast<double*>(o.value)); break;
        case FieldType::Binary:
          if (o.sociBlob) {
            auto& b = *static_cast<soci::blob*>(o.value);
            std::string bytes(b.get_len(), '\0');
            if (!bytes.empty()) bytes.resize(b.read(0, bytes.data(), bytes.size()));
            r.emplace_back(std::move(bytes));
          } else if (kind == Provider::PostgreSQL) {
            r.emplace_back(FromByteaText(*static_cast<std::string*>(o.value)));
          } else if (kind == Provider::MySQL) {
            r.emplace_back(*static_cast<std::string*>(o.value));
          } else {
            r.emplace_back(Unhex(*static_cast<std::string*>(o.value)));
          }
          break;
        default: r.emplace_back(*static_cast<std::string*>(o.value)); break;
      }
    }
  }
};

// ---- prepared statements kept per session --------------------------------------------------------------

// A prepared statement with the values it is bound to; the statement goes first, while they still exist.
struct CachedStatement {
  std::unique_ptr<Exchange> x;
  std::unique_ptr<soci::statement> st;
  ~CachedStatement() { st.reset(); }
};

struct StatementCache::State {
  using Entry = std::pair<std::string, std::unique_ptr<CachedStatement>>;
  std::list<Entry> recent;  // the most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index;
  std::vector<std::unique_ptr<CachedStatement>> setAside;
};

StatementCache::StatementCache() : state_(std::make_unique<State>()) {}
StatementCache::~StatementCache() { Clear(); }

CachedStatement* StatementCache::Find(const std::string& key) {
  const auto it = state_->index.find(key);
  if (it == state_->index.end()) return nullptr;
  state_->recent.splice(state_->recent.begin(), state_->recent, it->second);
  return it->second->second.get();
}

CachedStatement& StatementCache::Add(const std::string& key, std::unique_ptr<CachedStatement> s) {
  Drop(key, false);
  state_->recent.emplace_front(key, std::move(s));
  state_->index[key] = state_->recent.begin();
  while (state_->recent.size() > kCapacity) {
    state_->index.erase(state_->recent.back().first);
    state_->recent.pop_back();
  }
  return *state_->recent.front().second;
}

void StatementCache::Drop(const std::string& key, bool defer) {
  const auto it = state_->index.find(key);
  if (it == state_->index.end()) return;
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
  if (CachedStatement* cs = key ? Statements().Find(*key) : nullptr) {
    cs->x->Refill(params);
    return cs;
  }
  fresh = PrepareStatement(Sql(), target.Kind, sql, params, types);
  return fresh.get();
}

// ---- field readers -----------------------------------------------------------------------------------------

std::int64_t AsInt64(const Field& f) {
  if (auto* i = std::get_if<std::int64_t>(&f)) return *i;
  if (auto* d = std::get_if<double>(&f)) return static_cast<std::int64_t>(*d);
  if (auto* s = std::get_if<std::string>(&f)) {
    try {
      size_t used = 0;
      const long long v = std::stoll(*s, &used);
      return v;
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

double AsDouble(const Field& f) {
  if (auto* d = std::get_if<double>(&f)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&f)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&f)) {
    try {
      return std::stod(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

std::string AsText(const Field& f) {
  if (auto* s = std::get_if<std::string>(&f)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&f)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&f)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  return {};
}

// A password file readable by this user only, in a folder of its own, gone when the connection is made.
class TemporaryPasswordFile {
 public:
  TemporaryPasswordFile() = default;
  TemporaryPasswordFile(const TemporaryPasswordFile&) = delete;
  TemporaryPasswordFile& operator=(const TemporaryPasswordFile&) = delete;
  ~TemporaryPasswordFile() { Remove(); }

  std::string Write(const std::string& content) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kr-pgpass-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw DbError("cannot make a folder for the PostgreSQL password file");
    dir_ = pattern;
    const std::string file = dir_ + "/pgpass";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw DbError("cannot write the PostgreSQL password file");
    const bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!ok) throw DbError("cannot write the PostgreSQL password file");
    return file;
  }
  void Remove() noexcept {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }

 private:
  std::string dir_;
};

// ---- connection --------------------------------------------------------------------------------------------

Connection::Connection() = default;
Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}
Connection::~Connection() { Close(); }

std::unique_ptr<soci::session> OpenSession(const ConnectTarget& t, const std::string& password) {
  auto scrub = [&](std::string text) {
    text = Replace(std::move(text), t.ConnectString, "<connection string>");
    if (password.size() >= 4) text = Replace(std::move(text), password, "***");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  };
  try {
    std::string connectString = t.ConnectString;
    TemporaryPasswordFile passFile;
    if (!t.PgPassLine.empty()) connectString += " passfile=" + passFile.Write(t.PgPassLine);
    auto s = std::make_unique<soci::session>(t.Backend, connectString);
    passFile.Remove();
    for (const auto& sql : t.AfterOpen) *s << sql;
    return s;
  } catch (const DbError&) {
    throw;
  } catch (const std::exception& e) {
    throw DbError("cannot open " + t.Description + ": " + scrub(ErrorText(e)));
  }
}

Link::~Link() {
  statements.Clear();  // before the session: its statements belong to it
  try {
    session.reset();
  } catch (...) {
    // Closing a broken connection has nothing left to report.
  }
}

Link& Connection::Impl::Held() {
  if (link) return *link;
  auto p = pooled ? pool.lock() : nullptr;
  if (!p) throw DbError("the database connection is not open");
  link = p->Take(poolKey, target, password);
  return *link;
}

void Connection::Impl::EndReads(bool failed) noexcept {
  if (!readOpen || !link) return;
  readOpen = false;
  bool ended = false;
  if (!failed) {
    try {
      link->session->commit();
      ended = true;
    } catch (...) {
      // rolled back below
    }
  }
  if (!ended) {
    try {
      link->session->rollback();
      ended = true;
    } catch (...) {
      // the connection goes below
    }
  }
  link->statements.Release();
  if (ended) return;
  link->broken = true;
  if (auto p = pooled ? pool.lock() : nullptr) p->GiveBack(poolKey, std::move(link));
  link.reset();
}

void Connection::Impl::Let() {
  EndReads();
  if (!link) return;
  try {
    if (inTransaction) link->session->rollback();
    else if (target.Kind == Provider::InterBase) link->session->commit();
  } catch (...) {
    link->broken = true;  // a connection that cannot end its transaction is not given to anyone else
  }
  inTransaction = false;
  link->statements.Release();
  auto p = pooled ? pool.lock() : nullptr;
  if (p) p->GiveBack(poolKey, std::move(link));
  link.reset();
}

Connection Connection::Open(const ConnectionParams& params) {
  auto impl = std::make_unique<Impl>();
  impl->target = BuildConnectTarget(params);
  impl->password = params.Password;
  impl->link = std::make_unique<Link>();
  impl->link->session = OpenSession(impl->target, impl->password);
  return Connection(std::move(impl));
}

bool Connection::IsOpen() const { return impl_ && impl_->IsOpen(); }

void Connection::Close() {
  if (!impl_) return;
  auto impl = std::move(impl_);
  impl->Let();
}

void Connection::Release() {
  if (impl_ && impl_->pooled) impl_->Let();
}

Provider Connection::Kind() const {
  if (!impl_) throw DbError("the database connection is not open");
  return impl_->target.Kind;
}

const std::string& Connection::Description() const {
  static const std::string closed = "closed connection";
  return impl_ ? impl_->target.Description : closed;
}

std::int64_t Connection::StatementsRun() const { return impl_ ? impl_->statementsRun : 0; }

soci::session& Connection::Session() {
  if (!IsOpen()) throw DbError("the database connection is not open");
  return impl_->Sql();
}

std::vector<Row> Connection::Query(std::string_view sql, const std::vector<Param>& params,
                                   const std::vector<FieldType>& types) {
  std::vector<Row> rows;
  QueryEach(sql, params, types, [&rows](Row& r) { rows.push_back(std::move(r)); });
  return rows;
}

void Connection::QueryEach(std::string_view sql, const std::vector<Param>& params,
                           const std::vector<FieldType>& types, const std::function<void(Row&)>& onRow) {
  if (!IsOpen()) throw DbError("the database connection is not open (statement: " + std::string(sql) + ")");
  Impl& im = *impl_;
  bool inCallback = false;
  const std::optional<std::string> key = CacheKey(im.target, sql, params, &types);
  ++im.statementsRun;
  try {
    if (im.shareReads && IsPlainRead(sql)) im.BeginReads();
    else im.EndReads();
    {
      std::unique_ptr<CachedStatement> fresh;
      CachedStatement* cs = im.TakeStatement(key, sql, params, &types, fresh);
      bool got = cs->st->execute(true);
      Row row;
      while (got) {
        cs->x->Collect(row);
        inCallback = true;
        onRow(row);
        inCallback = false;
        got = cs->st->fetch();
      }
      // Kept only once it has run to its end.
      if (fresh && key) im.Statements().Add(*key, std::move(fresh));
    }
    im.EndStatement();
  } catch (const std::exception& e) {
    if (key && im.link) im.link->statements.Drop(*key, im.DeferStatementDrop());
    im.AbortStatement();
    im.CheckAlive();
    im.EndReads(/*failed=*/true);
    // The caller's own failure passes as it is; only the database's gets the statement added.
    if (inCallback || dynamic_cast<const DbError*>(&e)) throw;
    im.Fail(sql, e);
  }
}

std::optional<Field> Connection::QueryValue(std::string_view sql, const std::vector<Param>& params, FieldType type) {
  auto rows = type == FieldType::Auto ? Query(sql, params) : Query(sql, params, {type});
  if (rows.empty() || rows.front().empty()) return std::nullopt;
  return std::move(rows.front().front());
}

std::int64_t Connection::Execute(std::string_view sql, const std::vector<Param>& params) {
  if (!IsOpen()) throw DbError("the database connection is not open (statement: " + std::string(sql) + ")");
  Impl& im = *impl_;
  std::int64_t affected = -1;
  const std::optional<std::string> key = CacheKey(im.target, sql, params, nullptr);
  ++im.statementsRun;
  try {
    im.EndReads();
    {
      std::unique_ptr<CachedStatement> fresh;
      CachedStatement* cs = im.TakeStatement(key, sql, params, nullptr, fresh);
      cs->st->execute(true);
      try {
        affected = cs->st->get_affected_rows();
      } catch (const soci::soci_error&) {
        affected = -1;
      }
      if (fresh && key) im.Statements().Add(*key, std::move(fresh));
    }
    // A changed table can change what a kept statement returns (PostgreSQL refuses to run it then).
    if (IsSchemaChange(sql)) im.Statements().Clear();
    im.EndStatement();
  } catch (const std::exception& e) {
    if (key && im.link) im.link->statements.Drop(*key, im.DeferStatementDrop());
    im.AbortStatement();
    im.CheckAlive();
    im.EndReads(/*failed=*/true);
    if (dynamic_cast<const DbError*>(&e)) throw;
    im.Fail(sql, e);
  }
  return affected;
}

std::int64_t Connection::NextSequenceValue(const std::string& sequence) {
  if (!IsOpen()) throw DbError("the database connection is not open");
  Impl& im = *impl_;
  long long value = 0;
  bool ok = false;
  try {
    im.EndReads();
    ok = im.Sql().get_next_sequence_value(sequence, value);
    im.EndStatement();
  } catch (const DbError&) {
    throw;
  } catch (const std::exception& e) {
    im.AbortStatement();
    im.CheckAlive();
    im.Fail("next value of sequence " + sequence, e);
  }
  if (!ok) throw DbError(im.target.Description + ": the database has no sequences (sequence " + sequence + ")");
  return value;
}

void Connection::Begin() {
  if (!IsOpen()) throw DbError("the database connection is not open");
  if (impl_->inTransaction) throw DbError(impl_->target.Description + ": a transaction is already open");
  try {
    // Firebird's always-open transaction becomes the explicit one; commit what ran before it first.
    impl_->EndReads();
    if (impl_->target.Kind == Provider::InterBase) impl_->Sql().commit();
    else impl_->Sql().begin();
  } catch (const DbError&) {
    throw;
  } catch (const std::exception& e) {
    impl_->CheckAlive();
    impl_->Fail("begin transaction", e);
  }
  impl_->inTransaction = true;
}

void Connection::Commit() {
  if (!IsOpen() || !impl_->inTransaction) throw DbError(Description() + ": no transaction is open to commit");
  impl_->EndTransaction(&soci::session::commit, "commit");
}

void Connection::Rollback() {
  if (!IsOpen() || !impl_->inTransaction) return;
  impl_->EndTransaction(&soci::session::rollback, "rollback");
}

bool Connection::InTransaction() const { return IsOpen() && impl_->inTransaction; }

bool Connection::HoldsLink() const { return impl_ && impl_->link; }

void Connection::ShareReads(bool on) {
  if (!impl_) return;
  if (!on) impl_->EndReads();
  // Firebird keeps its own transaction open anyway; the untested ODBC kinds keep a transaction per statement.
  impl_->shareReads = on && (impl_->target.Backend == "sqlite3" || impl_->target.Backend == "postgresql" ||
                             impl_->target.Backend == "mysql");
}

void Connection::EndReads() {
  if (impl_) impl_->EndReads();
}

}  // namespace db
