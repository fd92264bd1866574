#include "core/settings/ConnectionOptions.h"

#include <array>

#include "platform/ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

// Table rows: name, default, and A when the option reaches the connection. Booleans whose default is true are
// not written at creation.
constexpr bool A = true;
constexpr bool K = false;  // kept in the file only
constexpr ConnectionOption O(std::string_view name, std::string_view def, bool applied = K) {
  return {name, def, def == "True" ? std::nullopt : std::optional<std::string_view>(def), applied};
}

// UseUnicode is written True at creation while completion writes the layer's default, False; the portal speaks
// UTF-8 whatever it says.
constexpr ConnectionOption UseUnicode{"UseUnicode", "False", "True", K};

constexpr ConnectionOption kDB2[] = {
    O("ColumnWiseBinding", "False"), O("ConnectionTimeout", "15", A), O("FunctionPath", "", A), O("Schema", "", A),
    UseUnicode,
};

// ClientLibrary is never applied: a settings file must not choose native code for the process to load.
constexpr ConnectionOption kInterBase[] = {
    O("CharLength", "0"), O("Charset", "", A), O("ClientLibrary", ""), O("EnableMemos", "False"),
    O("ForceUnloadClientLibrary", "False"), O("IPVersion", "ivIPBoth"), O("NoDBTriggers", "False"), O("Params", ""),
    O("Protocol", "TCP"), O("Role", "", A), O("SimpleNumericMap", "True"), O("SQLDialect", "3"),
    O("SSLClientCertFile", ""), O("SSLClientPassPhrase", ""), O("SSLClientPassPhraseFile", ""),
    O("SSLServerPublicFile", ""), O("SSLServerPublicPath", ""), O("TrustedAuthentication", "False"),
    O("UseSSL", "False"), UseUnicode, O("WireCompression", "False"),
};

// Embedded servers are never started from here: the backend links its client library.
constexpr ConnectionOption kMySQL[] = {
    O("Charset", "", A), O("Compress", "False"), O("ConnectionTimeout", "15", A), O("Embedded", "False"),
    O("EmbeddedParams", ""), O("HttpPassword", ""), O("HttpTrustServerCertificate", "False"), O("HttpUrl", ""),
    O("HttpUsername", ""), O("Interactive", "False"), O("IPVersion", "ivIPv4"), O("NullForZeroDelphiDate", "False"),
    O("OptimizedBigint", "False"), O("Protocol", "mpDefault"), O("ProxyHostname", ""), O("ProxyPassword", ""),
    O("ProxyPort", "0"), O("ProxyUsername", ""), O("SSLCACert", "", A), O("SSLCert", "", A),
    O("SSLCipherList", "", A), O("SSLKey", "", A), UseUnicode,
};

// The machine's locale identifier is a Windows number; this system has none and writes 0.
constexpr ConnectionOption kSQLServer[] = {
    O("ApplicationIntent", "aiReadWrite"), O("ApplicationName", "", A), O("Authentication", "auServer"),
    O("AutoTranslate", "True"), O("CompactAutoShrinkThreshold", "60"), O("CompactDefaultLockEscalation", "100"),
    O("CompactFlushInterval", "10"), O("CompactInitMode", "imReadWrite"), O("CompactLocaleIdentifier", "0"),
    O("CompactLockEscalation", "100"), O("CompactMaxBufferSize", "640"), O("CompactMaxDatabaseSize", "128"),
    O("CompactTempFileDirectory", ""), O("CompactTempFileMaxSize", "128"),
    O("CompactTransactionCommitMode", "cmAsynchCommit"), O("CompactVersion", "cvAuto"),
    O("ConnectionTimeout", "15", A), O("Encrypt", "False", A), O("FailoverPartner", ""),
    O("ForceCreateDatabase", "True"), O("HttpPassword", ""), O("HttpTrustServerCertificate", "False"),
    O("HttpUrl", ""), O("HttpUsername", ""), O("InitialFileName", ""), O("IPVersion", "ivIPv4"),
    O("Language", "", A), O("LockTimeout", "2000"), O("MSOLEDBVersion", "oleAuto"),
    O("MultipleActiveResultSets", "False"), O("MultipleConnections", "True"), O("MultiSubnetFailover", "False"),
    O("NativeClientVersion", "ncAuto"), O("NetworkLibrary", ""), O("PacketSize", "4096", A),
    O("PersistSecurityInfo", "False"), O("Provider", "prAuto"), O("QuotedIdentifier", "True"),
    O("TrustServerCertificate", "False", A), O("UseHttp", "False"), O("UseWideMemos", "True"),
    O("UuidWithBraces", "True"), O("WorkstationID", "", A),
};

constexpr ConnectionOption kOracle[] = {
    O("CharLength", "0"), O("Charset", ""), O("ClientIdentifier", ""), O("ConnectionTimeout", "0", A),
    O("ConnectMode", "cmNormal"), O("DateFormat", "", A), O("DateLanguage", "", A), O("Direct", "False"),
    O("EnableIntegers", "True"), O("EnableLargeint", "False"), O("HomeName", ""), O("HttpPassword", ""),
    O("HttpTrustServerCertificate", "False"), O("HttpUrl", ""), O("HttpUsername", ""), O("IPVersion", "ivIPv4"),
    O("OptimizerMode", "omDefault"), O("PoolingType", "optLocal"), O("PrecisionBCD", "14,4"),
    O("PrecisionFloat", "0"), O("PrecisionFMTBCD", "39,39"), O("PrecisionInteger", "9"),
    O("PrecisionLargeint", "18"), O("PrecisionSmallint", "4"), O("ProxyHostname", ""), O("ProxyPassword", ""),
    O("ProxyPort", "0"), O("ProxyUsername", ""), O("Schema", "", A), O("SSLCACert", ""), O("SSLCert", ""),
    O("SSLCipherList", ""), O("SSLKey", ""), O("SSLServerCertDN", ""), O("StatementCache", "False"),
    O("StatementCacheSize", "20"), O("ThreadSafety", "True"), O("UnicodeEnvironment", "False"),
    O("UseOCI7", "False"), UseUnicode,
};

constexpr ConnectionOption kPostgreSQL[] = {
    O("ApplicationName", "", A), O("Charset", "", A), O("ConnectionTimeout", "15", A), O("HttpPassword", ""),
    O("HttpTrustServerCertificate", "False"), O("HttpUrl", ""), O("HttpUsername", ""), O("IPVersion", "ivIPv4"),
    O("MessagesCharset", ""), O("MultipleConnections", "True"), O("ProtocolVersion", "pvAuto"),
    O("ProxyHostname", ""), O("ProxyPassword", ""), O("ProxyPort", "0"), O("ProxyUsername", ""),
    O("Schema", "", A), O("SSLCACert", "", A), O("SSLCert", "", A), O("SSLCipherList", ""), O("SSLKey", "", A),
    O("SSLMode", "smDisable", A), O("UseHttp", "False"), UseUnicode, O("UuidWithBraces", "True"),
};

// BusyTimeout, LockingMode and Synchronous are completed with their creation values, not the layer's defaults:
// those (0, lmExclusive, smOff: no waiting, an exclusive lock, no syncing) would lock every other connection out
// of the database and risk a corrupt file. Extension loading stays off whatever the file says.
constexpr ConnectionOption kSQLite[] = {
    O("ASCIIDataBase", "False"), O("BusyTimeout", "5000", A), O("ClientLibrary", ""),
    O("ConnectMode", "cmDefault", A), O("DateFormat", ""), O("DefaultCollations", "True"), O("Direct", "False"),
    O("EnableLoadExtension", "False"), O("EnableSharedCache", "False", A), O("EncryptionAlgorithm", "leDefault"),
    O("EncryptionKey", ""), O("ForceCreateDatabase", "False", A), O("ForeignKeys", "True", A),
    O("IntegerAsLargeInt", "False"), O("JournalMode", "jmDefault", A), O("LockingMode", "lmNormal", A),
    O("NativeDate", "True"), O("ReadUncommitted", "False", A), O("Synchronous", "smExtra", A),
    O("TimeFormat", ""), UseUnicode,
};

struct ProviderTable {
  std::string_view Name;
  std::span<const ConnectionOption> Options;
  bool Odbc;
};

constexpr std::array<ProviderTable, 7> kProviders{{
    {"DB2", kDB2, true},
    {"InterBase", kInterBase, false},
    {"MySQL", kMySQL, false},
    {"SQL Server", kSQLServer, true},
    {"Oracle", kOracle, true},
    {"PostgreSQL", kPostgreSQL, false},
    {"SQLite", kSQLite, false},
}};

constexpr std::array<std::string_view, 7> kSections{"DB2",    "InterBase",  "MySQL", "SQL Server",
                                                    "Oracle", "PostgreSQL", "SQLite"};

// The driver name that the ODBC manager knows, kept beside the provider's options; SQL Server goes through
// FreeTDS unless the section names another driver.
constexpr std::string_view OdbcDriverKey = "ODBCDriver";
constexpr std::string_view DefaultSQLServerDriver = "FreeTDS";

constexpr std::string_view EmptyStr = "EmptyStr";

const ProviderTable* FindProvider(std::string_view name) {
  for (const ProviderTable& p : kProviders)
    if (ini::NamesEqual(p.Name, name)) return &p;
  return nullptr;
}

// The section's values that go to the connection.
db::ProviderOptions Collect(const ini::IniFile& file, const ProviderTable& p) {
  db::ProviderOptions options;
  for (const ConnectionOption& o : p.Options) {
    if (!o.Applied) continue;
    std::string value = file.ReadString(p.Name, o.Name, "");
    if (value == EmptyStr) value.clear();
    if (!value.empty()) options[std::string(o.Name)] = std::move(value);
  }
  if (p.Odbc) {
    std::string driver = file.ReadString(p.Name, OdbcDriverKey, "");
    if (driver == EmptyStr) driver.clear();
    if (driver.empty() && p.Name == "SQL Server") driver = DefaultSQLServerDriver;
    if (!driver.empty()) options[std::string(OdbcDriverKey)] = std::move(driver);
  }
  return options;
}

}  // namespace

std::span<const std::string_view> ConnectionIniSections() { return kSections; }

std::span<const ConnectionOption> ProviderConnectionOptions(std::string_view provider) {
  if (const ProviderTable* p = FindProvider(provider)) return p->Options;
  return {};
}

std::mutex& ConnectionIniLock() {
  static std::mutex lock;
  return lock;
}

fs::path ConnectionIniPath(const fs::path& startFolder) { return startFolder / ConnectionIniFileName; }

namespace {

bool CreateLocked(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec) || ec) return false;
  ini::IniFile file(path);
  file.Update([](ini::IniFile& f) {
    for (const ProviderTable& p : kProviders)
      for (const ConnectionOption& o : p.Options)
        if (o.Created) f.WriteString(p.Name, o.Name, *o.Created);
  });
  return true;
}

}  // namespace

bool CreateConnectionIni(const fs::path& path) {
  std::lock_guard<std::mutex> guard(ConnectionIniLock());
  return CreateLocked(path);
}

std::optional<db::ProviderOptions> CompleteConnectionOptions(const fs::path& path, std::string_view provider,
                                                             bool createIfMissing) {
  std::lock_guard<std::mutex> guard(ConnectionIniLock());
  // Made the first time it is missing, whatever the kind (an unknown kind still finds the file to edit).
  if (createIfMissing) CreateLocked(path);
  const ProviderTable* p = FindProvider(provider);
  if (!p) return db::ProviderOptions{};
  ini::IniFile file(path);
  if (!file.Exists()) return std::nullopt;
  if (file.ReadError()) throw ini::IniError(*file.ReadError());
  file.Update([p](ini::IniFile& f) {
    for (const ConnectionOption& o : p->Options)
      if (f.ReadString(p->Name, o.Name, EmptyStr) == EmptyStr) f.WriteString(p->Name, o.Name, o.Default);
  });
  return Collect(file, *p);
}

std::optional<db::ProviderOptions> ReadConnectionOptions(const fs::path& path, std::string_view provider) {
  const ini::IniFile file(path);
  if (!file.Exists()) return std::nullopt;
  if (file.ReadError()) throw ini::IniError(*file.ReadError());
  const ProviderTable* p = FindProvider(provider);
  return p ? Collect(file, *p) : db::ProviderOptions{};
}

void ApplyConnectionOptions(const fs::path& startFolder, db::ConnectionParams& params, bool createIfMissing) {
  if (auto options = CompleteConnectionOptions(ConnectionIniPath(startFolder), params.ProviderName, createIfMissing))
    params.Options = std::move(*options);
  // SQLite without a chosen journal mode: the write-ahead log, in which readers and one writer go on together.
  // Only where every commit is synced (Synchronous FULL or EXTRA): there it is as durable as the rollback journal.
  if (ini::NamesEqual(params.ProviderName, "SQLite")) {
    const auto journal = params.Options.find("JournalMode");
    const auto sync = params.Options.find("Synchronous");
    const bool chosen = journal != params.Options.end() && !ini::NamesEqual(journal->second, "jmDefault");
    const bool synced = sync != params.Options.end() &&
                        (ini::NamesEqual(sync->second, "smFull") || ini::NamesEqual(sync->second, "smExtra"));
    if (!chosen && synced) params.Options["JournalMode"] = "jmWAL";
  }
}
