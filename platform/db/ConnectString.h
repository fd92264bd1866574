#pragma once
// Connection strings for the SOCI backends, with every value quoted the way that backend's parser reads it,
// so that a password with blanks, quotes, "=" or ";" reaches the server as it is and can add no option.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/ConnectionParams.h"
#include "platform/db/Provider.h"

namespace db {

struct ConnectTarget {
  Provider Kind;
  std::string Backend;        // SOCI backend name
  std::string ConnectString;  // holds the password: never log it
  // Statements run once right after opening (SQLite pragmas built from the options' closed value lists).
  std::vector<std::string> AfterOpen;
  std::string Description;    // "PostgreSQL database "kr" at 127.0.0.1:5432", for messages
  // PostgreSQL: a password that the connection string cannot carry goes in a password file made for the
  // moment of connecting; this is its one line. Empty otherwise.
  std::string PgPassLine;
};

// Throws DbError for an unknown provider, a value that the backend's connection string cannot carry, or a value of
// an option the backend honours that is not one the driver takes (a choice off its list, a number that is not a
// whole number of 0 or more, a Boolean other than True/False); that message names the provider, option and value.
ConnectTarget BuildConnectTarget(const ConnectionParams& p);

// The quoting rules, one per parser.
std::string QuoteLibpq(std::string_view v);     // 'a b\'c'
// A libpq value as SOCI's PostgreSQL backend passes it on (it strips one pair of double quotes and splits at
// blanks outside them). nullopt for a value with both a blank and '"'.
std::optional<std::string> QuoteSociLibpq(std::string_view v);
std::string QuoteMySql(std::string_view v);     // 'a b\'c'
std::string QuoteOdbc(std::string_view v);      // plain, or {a;b}}c} when it needs braces
// Firebird's parser has no escapes: a value is either a word without blanks that does not start with '"',
// or a double-quoted text without '"'. Throws DbError naming `what` when neither fits.
std::string QuoteFirebird(std::string_view v, std::string_view what);

}  // namespace db
