#pragma once
// What a connection is opened with: the provider by name, where the server is, who connects, and the
// provider's options (the Connection.ini section of that provider; keys compared without regard to case).
#include <map>
#include <string>

#include <strings.h>

namespace db {

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

using ProviderOptions = std::map<std::string, std::string, NoCaseLess>;

struct ConnectionParams {
  std::string ProviderName;  // "SQLite", "PostgreSQL", "MySQL", "InterBase", "SQL Server", "Oracle", "DB2"
  std::string Server;        // host name or address; empty: the driver's default (local socket, embedded)
  int Port = 0;              // 0: the driver's default port
  std::string Database;      // database name; for SQLite and InterBase the database file's path
  std::string UserName;
  std::string Password;
  // Honoured where the backend has them (others are ignored):
  //   SQLite: BusyTimeout (ms), LockingMode (lmNormal, lmExclusive), Synchronous (smOff, smNormal, smFull,
  //     smExtra), JournalMode (jmDelete, jmTruncate, jmPersist, jmMemory, jmWAL, jmOff), ForeignKeys,
  //     ForceCreateDatabase (True: a missing file is created; otherwise opening it fails)
  //   PostgreSQL: ConnectionTimeout (s), ApplicationName, Charset, Schema, SSLMode (smDisable, smAllow,
  //     smPrefer, smRequire, smVerifyCA, smVerifyFull), SSLCACert, SSLCert, SSLKey
  //   MySQL: ConnectionTimeout (s), Charset, SSLCACert, SSLCert, SSLKey
  //   InterBase: Charset, Role
  //   SQL Server, Oracle, DB2 (ODBC): ODBCDriver (the driver's name as the ODBC manager knows it)
  // Without Charset the connection speaks UTF-8.
  ProviderOptions Options;
};

}  // namespace db
