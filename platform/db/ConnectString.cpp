/*
 * Turns ConnectionParams into a ConnectTarget for one backend: a backend name, a connection
 * string, a description used in errors, and statements to run after opening. BuildConnectTarget
 * picks a builder from the provider name; each builder reads the free-form Options through Option,
 * Flag, Count and Choice, which throw DbError on a value they cannot take instead of ignoring it.
 * Values enter the string through the backend's quoting function, and a value that no quoting can
 * carry also throws.
 */
#include "platform/db/ConnectString.h"

#include <cctype>
#include <charconv>
#include <filesystem>

#include "platform/db/DbError.h"

namespace db {

namespace {

// A missing key and an empty value both give an empty string, so every option treats them alike.
std::string Option(const ConnectionParams& p, const char* key) {
  auto it = p.Options.find(key);
  return it == p.Options.end() ? std::string() : it->second;
}

// A honoured option's value that the driver cannot take fails the connection: dropping it would run the database
// without what the administrator asked for.
[[noreturn]] void Rejected(const ConnectionParams& p, const char* key, const std::string& value,
                           const std::string& allowed) {
  throw DbError("the provider option [" + p.ProviderName + "] " + key + "=" + value + " is not one the driver takes (" +
                allowed + ")");
}

// A Boolean option: nullopt when empty; True/False (or 1/0) in any letter case, anything else rejected.
std::optional<bool> Flag(const ConnectionParams& p, const char* key) {
  const std::string v = Option(p, key);
  if (v.empty()) return std::nullopt;
  if (strcasecmp(v.c_str(), "True") == 0 || v == "1") return true;
  if (strcasecmp(v.c_str(), "False") == 0 || v == "0") return false;
  Rejected(p, key, v, "True, False");
}

bool IsTrue(const ConnectionParams& p, const char* key) { return Flag(p, key).value_or(false); }

// A whole number of 0 or more: nullopt when empty, anything else rejected.
std::optional<int> Count(const ConnectionParams& p, const char* key) {
  const std::string v = Option(p, key);
  if (v.empty()) return std::nullopt;
  int n = 0;
  // from_chars takes no leading blank or plus and must use up the whole value: "30" passes, while
  // "+30", "30s" and "-1" are rejected.
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || ptr != v.data() + v.size() || n < 0) Rejected(p, key, v, "a whole number of 0 or more");
  return n;
}

// The SQL of a choice option from its closed list: nullopt when empty or when the list gives no SQL (the driver's
// own default); a value not on the list is rejected.
std::optional<std::string> Choice(const ConnectionParams& p, const char* key,
                                  std::initializer_list<std::pair<const char*, const char*>> list) {
  const std::string v = Option(p, key);
  if (v.empty()) return std::nullopt;
  std::string names;
  for (const auto& [name, sql] : list) {
    // Names match without regard to case; an entry with empty SQL, such as jmDefault, gives
    // nullopt so the driver's default stays. When nothing matches, names holds every entry for the
    // rejection message.
    if (strcasecmp(v.c_str(), name) == 0) return *sql ? std::optional<std::string>(sql) : std::nullopt;
    names += names.empty() ? name : std::string(", ") + name;
  }
  Rejected(p, key, v, names);
}

std::string HostPort(const ConnectionParams& p) {
  // "(local)" appears only in descriptions; no builder puts it in a connection string.
  std::string s = p.Server.empty() ? "(local)" : p.Server;
  if (p.Port > 0) s += ":" + std::to_string(p.Port);
  return s;
}

// Pairs are joined by one space, the separator of the libpq, MySQL and Firebird strings built
// here.
void Add(std::string& s, const char* key, const std::string& quoted) {
  if (!s.empty()) s += ' ';
  s += key;
  s += '=';
  s += quoted;
}

ConnectTarget SQLiteTarget(const ConnectionParams& p) {
  ConnectTarget t{Provider::SQLite, "sqlite3", {}, {}, "SQLite database \"" + p.Database + "\"", {}};
  if (p.Database.empty()) throw DbError("SQLite: no database file is set");
  // Options go in as pragmas afterwards, so the connection string is the file name alone; SOCI's parser takes
  // a string without "=" as the name as it stands.
  if (p.Database.find('=') == std::string::npos) {
    t.ConnectString = p.Database;
  } else if (p.Database.find('"') == std::string::npos) {
    // A name such as a=b.db becomes db="a=b.db"; a '"' inside it could not be quoted, hence the
    // next case.
    t.ConnectString = "db=\"" + p.Database + "\"";
  } else {
    throw DbError(t.Description + ": a file name with both \"=\" and '\"' cannot be opened");
  }
  const bool create = IsTrue(p, "ForceCreateDatabase");
  // An in-memory database or ForceCreateDatabase skips the check. When exists reports an error,
  // such as a denied directory, the file counts as missing.
  if (p.Database != ":memory:" && !create) {
    std::error_code ec;
    if (!std::filesystem::exists(p.Database, ec)) throw DbError("cannot open " + t.Description + ": the file does not exist");
  }
  if (auto ms = Count(p, "BusyTimeout")) t.AfterOpen.push_back("PRAGMA busy_timeout = " + std::to_string(*ms));
  if (auto v = Choice(p, "LockingMode", {{"lmNormal", "NORMAL"}, {"lmExclusive", "EXCLUSIVE"}}))
    t.AfterOpen.push_back("PRAGMA locking_mode = " + *v);
  if (auto v = Choice(p, "Synchronous",
                      {{"smOff", "OFF"}, {"smNormal", "NORMAL"}, {"smFull", "FULL"}, {"smExtra", "EXTRA"}}))
    t.AfterOpen.push_back("PRAGMA synchronous = " + *v);
  if (auto v = Choice(p, "JournalMode", {{"jmDefault", ""}, {"jmDelete", "DELETE"}, {"jmTruncate", "TRUNCATE"},
                                         {"jmPersist", "PERSIST"}, {"jmMemory", "MEMORY"}, {"jmWAL", "WAL"},
                                         {"jmOff", "OFF"}}))
    t.AfterOpen.push_back("PRAGMA journal_mode = " + *v);
  if (const auto fk = Flag(p, "ForeignKeys"))
    t.AfterOpen.push_back(std::string("PRAGMA foreign_keys = ") + (*fk ? "ON" : "OFF"));
  return t;
}

ConnectTarget PostgreSQLTarget(const ConnectionParams& p) {
  ConnectTarget t{Provider::PostgreSQL, "postgresql", {}, {},
                  "PostgreSQL database \"" + p.Database + "\" at " + HostPort(p), {}};
  std::string& s = t.ConnectString;
  // Every quoted value except the password goes through this; the password has a fallback below.
  auto QuoteLibpq = [&t](std::string_view v) {
    if (auto q = QuoteSociLibpq(v)) return *q;
    throw DbError(t.Description + ": a connection value holds both a blank and '\"', which cannot be passed on");
  };
  if (!p.Server.empty()) Add(s, "host", QuoteLibpq(p.Server));
  if (p.Port > 0) Add(s, "port", std::to_string(p.Port));
  if (!p.Database.empty()) Add(s, "dbname", QuoteLibpq(p.Database));
  if (!p.UserName.empty()) Add(s, "user", QuoteLibpq(p.UserName));
  // A password that no quoting can carry stays out of the string and becomes a password-file line:
  // a "b:c gives *:*:*:*:a "b\:c.
  if (!p.Password.empty()) {
    if (auto q = QuoteSociLibpq(p.Password)) {
      Add(s, "password", *q);
    } else {
      // The password file's format: every field matches, ":" and "\" escaped.
      std::string line = "*:*:*:*:";
      for (char c : p.Password) {
        // A line break would end the entry and start another.
        if (c == '\n' || c == '\r') throw DbError(t.Description + ": the password holds a line break");
        if (c == ':' || c == '\\') line += '\\';
        line += c;
      }
      t.PgPassLine = line + "\n";
    }
  }
  // Zero passes validation but is not sent, leaving the driver's default.
  if (auto n = Count(p, "ConnectionTimeout"); n && *n > 0) Add(s, "connect_timeout", std::to_string(*n));
  if (auto v = Option(p, "ApplicationName"); !v.empty()) Add(s, "application_name", QuoteLibpq(v));
  const auto charset = Option(p, "Charset");
  // The encoding is always sent, UTF8 unless Charset names another.
  Add(s, "client_encoding", QuoteLibpq(charset.empty() ? "UTF8" : charset));
  if (auto v = Choice(p, "SSLMode", {{"smDisable", "disable"}, {"smAllow", "allow"}, {"smPrefer", "prefer"},
                                     {"smRequire", "require"}, {"smVerifyCA", "verify-ca"},
                                     {"smVerifyFull", "verify-full"}}))
    Add(s, "sslmode", *v);
  if (auto v = Option(p, "SSLCACert"); !v.empty()) Add(s, "sslrootcert", QuoteLibpq(v));
  if (auto v = Option(p, "SSLCert"); !v.empty()) Add(s, "sslcert", QuoteLibpq(v));
  if (auto v = Option(p, "SSLKey"); !v.empty()) Add(s, "sslkey", QuoteLibpq(v));
  // Server notices (a DROP that cascades) are not errors and would only reach the log as noise.
  t.AfterOpen.push_back("SET client_min_messages = warning");
  // The schema goes inside the options value as a server setting, so it is limited to letters,
  // digits and underscores; an empty Schema adds nothing.
  if (auto schema = Option(p, "Schema"); !schema.empty()) {
    for (unsigned char c : schema)
      if (!std::isalnum(c) && c != '_') throw DbError(t.Description + ": the schema name \"" + schema + "\" is not a plain identifier");
    Add(s, "options", QuoteLibpq("-c search_path=" + schema));
  }
  return t;
}

ConnectTarget MySqlTarget(const ConnectionParams& p) {
  // Values are single-quoted with backslash escapes and, unlike PostgreSQL, get no blank-and-quote
  // check; the charset defaults to utf8mb4.
  ConnectTarget t{Provider::MySQL, "mysql", {}, {}, "MySQL database \"" + p.Database + "\" at " + HostPort(p), {}};
  std::string& s = t.ConnectString;
  if (!p.Server.empty()) Add(s, "host", QuoteMySql(p.Server));
  if (p.Port > 0) Add(s, "port", std::to_string(p.Port));
  if (!p.Database.empty()) Add(s, "db", QuoteMySql(p.Database));
  if (!p.UserName.empty()) Add(s, "user", QuoteMySql(p.UserName));
  if (!p.Password.empty()) Add(s, "password", QuoteMySql(p.Password));
  const auto charset = Option(p, "Charset");
  Add(s, "charset", QuoteMySql(charset.empty() ? "utf8mb4" : charset));
  if (auto n = Count(p, "ConnectionTimeout"); n && *n > 0) Add(s, "connect_timeout", std::to_string(*n));
  if (auto v = Option(p, "SSLCACert"); !v.empty()) Add(s, "sslca", QuoteMySql(v));
  if (auto v = Option(p, "SSLCert"); !v.empty()) Add(s, "sslcert", QuoteMySql(v));
  if (auto v = Option(p, "SSLKey"); !v.empty()) Add(s, "sslkey", QuoteMySql(v));
  return t;
}

// The InterBase provider is served by the firebird backend.
ConnectTarget FirebirdTarget(const ConnectionParams& p) {
  ConnectTarget t{Provider::InterBase, "firebird", {}, {},
                  "InterBase database \"" + p.Database + "\"" + (p.Server.empty() ? "" : " at " + HostPort(p)), {}};
  if (p.Database.empty()) throw DbError("InterBase: no database is set");
  // Without a server the client opens the file in-process (embedded).
  std::string service = p.Database;
  // With a server the service reads host[/port]:database, as srv/3050:/data/app.fdb; without one
  // it is the database path alone.
  if (!p.Server.empty()) service = p.Server + (p.Port > 0 ? "/" + std::to_string(p.Port) : "") + ":" + p.Database;
  std::string& s = t.ConnectString;
  Add(s, "service", QuoteFirebird(service, t.Description + ": the database name"));
  if (!p.UserName.empty()) Add(s, "user", QuoteFirebird(p.UserName, t.Description + ": the user name"));
  if (!p.Password.empty()) Add(s, "password", QuoteFirebird(p.Password, t.Description + ": the password"));
  if (auto v = Option(p, "Role"); !v.empty()) Add(s, "role", QuoteFirebird(v, t.Description + ": the role"));
  const auto charset = Option(p, "Charset");
  Add(s, "charset", QuoteFirebird(charset.empty() ? "UTF8" : charset, t.Description + ": the character set"));
  return t;
}

// Serves every provider not handled by the other builders; the key names depend on the kind.
ConnectTarget OdbcTarget(Provider kind, const ConnectionParams& p) {
  ConnectTarget t{kind, "odbc", {}, {},
                  std::string(ProviderName(kind)) + " database \"" + p.Database + "\" at " + HostPort(p), {}};
  const auto driver = Option(p, "ODBCDriver");
  if (driver.empty())
    throw DbError(t.Description + ": no ODBC driver is set (key ODBCDriver in the " + ProviderName(kind) + " options)");
  // Pairs here are joined by ';', and add skips empty values so no key is sent blank.
  std::string s = "DRIVER=" + QuoteOdbc(driver);
  auto add = [&s](const char* key, const std::string& v) {
    if (!v.empty()) s += std::string(";") + key + "=" + QuoteOdbc(v);
  };
  const std::string port = p.Port > 0 ? std::to_string(p.Port) : "";
  switch (kind) {
    case Provider::SQLServer:
      add("SERVER", p.Server);
      add("PORT", port);
      add("DATABASE", p.Database);
      add("ClientCharset", "UTF-8");
      break;
    case Provider::Oracle:
      // The DBQ value is //host[:port]/database with localhost when no server is set; being never
      // empty, it is always sent, even with no database.
      add("DBQ", "//" + (p.Server.empty() ? std::string("localhost") : p.Server) + (port.empty() ? "" : ":" + port) +
                     "/" + p.Database);
      break;
    default:  // DB2
      add("HOSTNAME", p.Server);
      add("PORT", port);
      add("DATABASE", p.Database);
      add("PROTOCOL", "TCPIP");
      break;
  }
  add("UID", p.UserName);
  add("PWD", p.Password);
  t.ConnectString = s;
  return t;
}

}  // namespace

// Backslash-escapes each backslash and single quote and wraps the result: O'Brien becomes
// 'O\'Brien'.
std::string QuoteLibpq(std::string_view v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// A value without whitespace needs only the single quotes. With whitespace the quoted form is
// wrapped in double quotes as well, and a value that also holds '"' cannot be wrapped, giving
// nullopt.
std::optional<std::string> QuoteSociLibpq(std::string_view v) {
  bool blank = false;
  for (unsigned char c : v)
    if (std::isspace(c)) blank = true;
  if (!blank) return QuoteLibpq(v);
  if (v.find('"') != std::string_view::npos) return std::nullopt;
  return "\"" + QuoteLibpq(v) + "\"";
}

std::string QuoteMySql(std::string_view v) { return QuoteLibpq(v); }

std::string QuoteOdbc(std::string_view v) {
  // Plain values go as they are: not every driver takes braces, but every one takes a plain value.
  const bool plain = !v.empty() && v.find_first_of(";{}") == std::string_view::npos &&
                     !std::isspace(static_cast<unsigned char>(v.front())) &&
                     !std::isspace(static_cast<unsigned char>(v.back()));
  if (plain) return std::string(v);
  // A braced value doubles each '}': a;b} becomes {a;b}}}.
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// An empty value counts as blank, so it becomes "" and v.front() is never read on it. A value with
// no blank passes as it is unless it starts with '"'; any other value is wrapped in double quotes
// when it holds none, and throws, naming what, when it does.
std::string QuoteFirebird(std::string_view v, std::string_view what) {
  bool blank = v.empty();
  for (unsigned char c : v)
    if (std::isspace(c)) blank = true;
  if (!blank && v.front() != '"') return std::string(v);
  if (v.find('"') == std::string_view::npos) return "\"" + std::string(v) + "\"";
  throw DbError(std::string(what) + " holds both a blank and '\"', which the Firebird client cannot be given");
}

ConnectTarget BuildConnectTarget(const ConnectionParams& p) {
  // An unknown name throws; SQLite, PostgreSQL, MySQL and InterBase have their own builders, and
  // every other provider goes through ODBC.
  const auto kind = ProviderFromName(p.ProviderName);
  if (!kind) throw DbError("unknown database provider \"" + p.ProviderName + "\"");
  switch (*kind) {
    case Provider::SQLite: return SQLiteTarget(p);
    case Provider::PostgreSQL: return PostgreSQLTarget(p);
    case Provider::MySQL: return MySqlTarget(p);
    case Provider::InterBase: return FirebirdTarget(p);
    default: return OdbcTarget(*kind, p);
  }
}

}  // namespace db
