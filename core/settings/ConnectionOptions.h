#pragma once
// Connection.ini: the provider options of the database connection, one section per provider ("DB2", "InterBase",
// "MySQL", "SQL Server", "Oracle", "PostgreSQL", "SQLite"). The server creates the file with every option's
// creation value when it is missing, completes the chosen provider's section at every connection set-up and
// hands the section's non-empty values to the connection. The configuration tool and the report generator read
// the same file, so key names, sections and values keep the shape the file has always had: numbers in decimal,
// "True"/"False", choices by value name ("lmNormal"), texts as they stand; "EmptyStr" means a missing key.
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "platform/db/ConnectionParams.h"

inline constexpr std::string_view ConnectionIniFileName = "Connection.ini";

// One connection option of a provider.
struct ConnectionOption {
  std::string_view Name;
  // What completion writes for a missing key: the database layer's default as text ("True" for a true Boolean),
  // except where keeping that default would be unsafe (see the SQLite table).
  std::string_view Default;
  // Written when the file is created; nullopt for the options whose default is true, which the first completion
  // adds.
  std::optional<std::string_view> Created;
  // Whether this system's database layer gives the option a meaning. The others are kept in the file (the tool and
  // the report generator may use them) and never reach the connection.
  bool Applied = false;
};

// The providers' sections in file order.
std::span<const std::string_view> ConnectionIniSections();
// The options of a provider (a section name, any letter case) in the order of their names; empty for a name that
// is not a provider.
std::span<const ConnectionOption> ProviderConnectionOptions(std::string_view provider);

// Serialises every creation and completion of Connection.ini in this process.
std::mutex& ConnectionIniLock();

std::filesystem::path ConnectionIniPath(const std::filesystem::path& startFolder);

// Writes the file with every section and creation value, when it does not exist. Returns whether it did.
// Throws ini::IniError naming the file.
bool CreateConnectionIni(const std::filesystem::path& file);

// The completion and apply rule for one provider, under ConnectionIniLock(): creates the file when it is missing
// and `createIfMissing` is set; writes every option of the provider that the section lacks (or holds as
// "EmptyStr") with its default; returns the section's non-empty values of the options that have a meaning here,
// plus the section's ODBCDriver for the ODBC providers (SQL Server, Oracle, DB2; SQL Server defaults to FreeTDS).
// Keys that are not options of the provider stay where they are. Gives nullopt when the file does not exist (and
// was not to be created); a name that is no provider gives no options and writes nothing but the missing file.
// Throws ini::IniError naming the file when it cannot be read or written.
std::optional<db::ProviderOptions> CompleteConnectionOptions(const std::filesystem::path& file,
                                                             std::string_view provider, bool createIfMissing = true);

// The same options, read without writing anything (the configuration tool's connection test); nullopt when the
// file does not exist. A missing, empty or "EmptyStr" key leaves that option out.
std::optional<db::ProviderOptions> ReadConnectionOptions(const std::filesystem::path& file,
                                                         std::string_view provider);

// Replaces `params.Options` with the options of the start folder's Connection.ini for `params.ProviderName`
// (CompleteConnectionOptions); leaves them as they are when there is no file and none is to be created. SQLite
// with JournalMode jmDefault (or none) and Synchronous smFull or smExtra gets the write-ahead log (jmWAL).
void ApplyConnectionOptions(const std::filesystem::path& startFolder, db::ConnectionParams& params,
                            bool createIfMissing = true);
