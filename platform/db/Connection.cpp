/*
 * Opens and runs one database connection over SOCI, either owned outright or borrowed from a pool
 * as a Link, which holds the session and its kept prepared statements. Each statement call goes
 * the same way: end or join the shared read transaction, take a prepared statement (a kept one
 * when it has a cache key), run it, then EndStatement. Any exception goes to FailStatement, which
 * cleans up and rethrows it, or a DbError naming the database and statement. Held takes a Link
 * lazily and applies the statement time bound, and Let ends the transaction and gives the Link
 * back.
 */
#include "platform/db/Connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include <soci/soci.h>

#include "platform/db/ConnectString.h"
#include "platform/db/ConnectionImpl.h"
#include "platform/db/SqlWords.h"
#include "platform/db/StatementBound.h"
#include "platform/db/StatementKey.h"

namespace db {

// The kept statement is dropped first so a failed one is not reused, and EndReads rolls back a
// shared read. The bare `throw;` needs an exception being handled, so this may only be called from
// a catch block.
void Connection::Impl::FailStatement(const std::optional<std::string>& key, std::string_view sql,
                                     const std::exception& e, bool passAsIs) {
  if (key && link) link->statements.Drop(*key, DeferStatementDrop());
  AbortStatement();
  CheckAlive();
  EndReads(/*failed=*/true);
  // The caller's own failure passes as it is; only the database's gets the statement added.
  if (passAsIs || dynamic_cast<const DbError*>(&e)) throw;
  if (link && RanPastBound(*link)) {
    const long long ms = link->bound.count();
    // Whole seconds print as seconds and anything else as milliseconds: a bound of 2000 gives "2
    // s", 1500 gives "1500 ms".
    const std::string limit = ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s";
    throw DbError(target.Description + ": the database did not finish the statement within " + limit +
                  " and it was stopped (" + Scrub(ErrorText(e)) + ") (statement: " + std::string(sql) + ")");
  }
  Fail(sql, e);
}

// A password file readable by this user only, in a folder of its own, gone when the connection is made.
class TemporaryPasswordFile {
 public:
  TemporaryPasswordFile() = default;
  TemporaryPasswordFile(const TemporaryPasswordFile&) = delete;
  TemporaryPasswordFile& operator=(const TemporaryPasswordFile&) = delete;
  ~TemporaryPasswordFile() { Remove(); }

  // mkdtemp makes a uniquely named folder that only this user may enter. dir_ is set before the
  // file is opened, so the destructor removes the folder even when opening or writing throws.
  // O_EXCL refuses a file that already exists, and a write shorter than the content counts as a
  // failure.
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
  // Errors are ignored through the error_code so this stays noexcept. Clearing dir_ makes a second
  // call, such as the destructor's after an explicit Remove, do nothing.
  void Remove() noexcept {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }

 private:
  std::string dir_;
};

Connection::Connection() = default;
Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::Connection(Connection&&) noexcept = default;
// The current connection is closed first, so its open transaction is rolled back and its Link is
// given back before it is replaced.
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}
Connection::~Connection() { Close(); }

// scrub takes the full connection string, and a password of 4 or more characters, out of backend
// messages, then trims trailing newlines and blanks.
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
    // The password file exists only while the session connects. Remove runs as soon as the session
    // is made, and the destructor removes it when the constructor throws. AfterOpen statements
    // then run in their given order.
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
    // Closing the session may throw; a destructor must not let that out.
    session.reset();
  } catch (...) {
    // Closing a broken connection has nothing left to report.
  }
}

// A pooled connection without a Link takes one from the pool under poolKey. A pool that no longer
// exists, or an own connection without a Link, counts as closed. A changed bound is applied only
// when no transaction or shared read is open; otherwise it waits for a later statement.
Link& Connection::Impl::Held() {
  if (!link) {
    auto p = pooled ? pool.lock() : nullptr;
    if (!p) throw DbError("the database connection is not open");
    link = p->Take(poolKey, target, password);
  }
  if (link->bound != statementBound && !inTransaction && !readOpen) {
    try {
      ApplyStatementBound(*link, target.Kind, statementBound);
    } catch (const std::exception& e) {
      CheckAlive();
      Fail("setting the statement time bound", e);
    }
  }
  StartStatementClock(*link);
  return *link;
}

// Commits the shared read, or rolls it back when the read failed or the commit threw. When the
// rollback also fails, the Link is marked broken and given up (back to the pool, or destroyed), so
// the next statement takes a fresh one. Kept statements are released in every case.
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

// Firebird keeps a transaction open even outside Begin, so it is committed here. A failure marks
// the Link broken. Without a live pool the Link is simply destroyed by reset.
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

// The Link is made up front, so an own connection holds one for as long as it is open.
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
  // impl_ is moved out first, so the connection reads as closed from here on and the Impl is freed
  // at the end of this call.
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
  // A static string, so the returned reference outlives the call.
  static const std::string closed = "closed connection";
  return impl_ ? impl_->target.Description : closed;
}

std::int64_t Connection::StatementsRun() const { return impl_ ? impl_->statementsRun : 0; }

void Connection::ObserveStatements(StatementObserver observer) {
  if (!impl_) throw DbError("the database connection is not open");
  impl_->observer = std::move(observer);
}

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

// inCallback marks an exception thrown by onRow, so that FailStatement passes it through
// unchanged. A plain read joins the shared read transaction; any other statement ends that
// transaction first.
void Connection::QueryEach(std::string_view sql, const std::vector<Param>& params,
                           const std::vector<FieldType>& types, const std::function<void(Row&)>& onRow) {
  if (!IsOpen()) throw DbError("the database connection is not open (statement: " + std::string(sql) + ")");
  Impl& im = *impl_;
  bool inCallback = false;
  const std::optional<std::string> key = CacheKey(im.target, sql, params, &types);
  ++im.statementsRun;
  if (im.observer) im.observer(sql, params);
  try {
    if (im.shareReads && IsPlainRead(sql)) im.BeginReads();
    else im.EndReads();
    {
      std::unique_ptr<CachedStatement> fresh;
      CachedStatement* cs = im.TakeStatement(key, sql, params, &types, fresh);
      // execute(true) fetches the first row, and fetch returns false once no row is left.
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
    im.FailStatement(key, sql, e, inCallback);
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
  if (im.observer) im.observer(sql, params);
  try {
    im.EndReads();
    {
      std::unique_ptr<CachedStatement> fresh;
      CachedStatement* cs = im.TakeStatement(key, sql, params, nullptr, fresh);
      cs->st->execute(true);
      try {
        // Backends that cannot report a count throw a soci_error here, which becomes -1.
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
    im.FailStatement(key, sql, e, false);
  }
  return affected;
}

// Runs outside the statement cache. It is neither counted in StatementsRun nor shown to the
// observer.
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
  // get_next_sequence_value returns false on backends without sequences.
  if (!ok) throw DbError(im.target.Description + ": the database has no sequences (sequence " + sequence + ")");
  return value;
}

void Connection::Begin() {
  if (!IsOpen()) throw DbError("the database connection is not open");
  if (impl_->inTransaction) throw DbError(impl_->target.Description + ": a transaction is already open");
  try {
    // Firebird's always-open transaction becomes the explicit one; commit what ran before it first.
    impl_->EndReads();
    // The commit ends Firebird's always-open transaction, and the one it starts next serves as the
    // explicit one.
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
  // Commit throws when no transaction is open, but Rollback does nothing, so the Transaction
  // destructor can call it safely at any time.
  if (!IsOpen() || !impl_->inTransaction) throw DbError(Description() + ": no transaction is open to commit");
  impl_->EndTransaction(&soci::session::commit, "commit");
}

void Connection::Rollback() {
  if (!IsOpen() || !impl_->inTransaction) return;
  impl_->EndTransaction(&soci::session::rollback, "rollback");
}

bool Connection::InTransaction() const { return IsOpen() && impl_->inTransaction; }

bool Connection::HoldsLink() const { return impl_ && impl_->link; }

void Connection::SetStatementBound(std::chrono::milliseconds bound) {
  if (impl_) impl_->statementBound = bound;
}

// Turning sharing off ends the current read first. Sharing is enabled only for kinds where
// ReusesStatements is true; for the others `on` is ignored.
void Connection::ShareReads(bool on) {
  if (!impl_) return;
  if (!on) impl_->EndReads();
  // Firebird keeps its own transaction open anyway; the untested ODBC kinds keep a transaction per statement.
  impl_->shareReads = on && ReusesStatements(impl_->target.Kind);
}

void Connection::EndReads() {
  if (impl_) impl_->EndReads();
}

}  // namespace db
