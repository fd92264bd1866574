/*
 * Checks how Connection.ini is created, completed, read and applied to connection parameters.
 * kCreated holds every section a new file gets, and SectionText and CreatedFile rebuild from it
 * the exact text a new file must have, byte for byte. CompleteConnectionOptions fills the missing
 * keys of one provider's section, creating the file unless told not to, and returns the options
 * handed to a connection. ReadConnectionOptions gives the same values without writing, and
 * ApplyConnectionOptions puts them into a db::ConnectionParams. The later tests cover hand-edited
 * values, unknown providers, ODBC driver names, concurrent completion and a real SQLite
 * connection.
 */
#include "core/settings/ConnectionOptions.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/db/Connection.h"
#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// What a new Connection.ini holds, section by section, as the other readers of the file expect it.
const char* const kCreated[][2] = {
    {"DB2", "ColumnWiseBinding=False, ConnectionTimeout=15, FunctionPath=, Schema=, UseUnicode=True"},
    {"InterBase",
     "CharLength=0, Charset=, ClientLibrary=, EnableMemos=False, ForceUnloadClientLibrary=False, IPVersion=ivIPBoth, "
     "NoDBTriggers=False, Params=, Protocol=TCP, Role=, SQLDialect=3, SSLClientCertFile=, SSLClientPassPhrase=, "
     "SSLClientPassPhraseFile=, SSLServerPublicFile=, SSLServerPublicPath=, TrustedAuthentication=False, "
     "UseSSL=False, UseUnicode=True, WireCompression=False"},
    {"MySQL",
     "Charset=, Compress=False, ConnectionTimeout=15, Embedded=False, EmbeddedParams=, HttpPassword=, "
     "HttpTrustServerCertificate=False, HttpUrl=, HttpUsername=, Interactive=False, IPVersion=ivIPv4, "
     "NullForZeroDelphiDate=False, OptimizedBigint=False, Protocol=mpDefault, ProxyHostname=, ProxyPassword=, "
     "ProxyPort=0, ProxyUsername=, SSLCACert=, SSLCert=, SSLCipherList=, SSLKey=, UseUnicode=True"},
    {"SQL Server",
     "ApplicationIntent=aiReadWrite, ApplicationName=, Authentication=auServer, CompactAutoShrinkThreshold=60, "
     "CompactDefaultLockEscalation=100, CompactFlushInterval=10, CompactInitMode=imReadWrite, "
     "CompactLocaleIdentifier=0, CompactLockEscalation=100, CompactMaxBufferSize=640, CompactMaxDatabaseSize=128, "
     "CompactTempFileDirectory=, CompactTempFileMaxSize=128, CompactTransactionCommitMode=cmAsynchCommit, "
     "CompactVersion=cvAuto, ConnectionTimeout=15, Encrypt=False, FailoverPartner=, HttpPassword=, "
     "HttpTrustServerCertificate=False, HttpUrl=, HttpUsername=, InitialFileName=, IPVersion=ivIPv4, Language=, "
     "LockTimeout=2000, MSOLEDBVersion=oleAuto, MultipleActiveResultSets=False, MultiSubnetFailover=False, "
     "NativeClientVersion=ncAuto, NetworkLibrary=, PacketSize=4096, PersistSecurityInfo=False, Provider=prAuto, "
     "TrustServerCertificate=False, UseHttp=False, WorkstationID="},
    {"Oracle",
     "CharLength=0, Charset=, ClientIdentifier=, ConnectionTimeout=0, ConnectMode=cmNormal, DateFormat=, "
     "DateLanguage=, Direct=False, EnableLargeint=False, HomeName=, HttpPassword=, HttpTrustServerCertificate=False, "
     "HttpUrl=, HttpUsername=, IPVersion=ivIPv4, OptimizerMode=omDefault, PoolingType=optLocal, PrecisionBCD=14,4, "
     "PrecisionFloat=0, PrecisionFMTBCD=39,39, PrecisionInteger=9, PrecisionLargeint=18, PrecisionSmallint=4, "
     "ProxyHostname=, ProxyPassword=, ProxyPort=0, ProxyUsername=, Schema=, SSLCACert=, SSLCert=, SSLCipherList=, "
     "SSLKey=, SSLServerCertDN=, StatementCache=False, StatementCacheSize=20, UnicodeEnvironment=False, "
     "UseOCI7=False, UseUnicode=True"},
    {"PostgreSQL",
     "ApplicationName=, Charset=, ConnectionTimeout=15, HttpPassword=, HttpTrustServerCertificate=False, HttpUrl=, "
     "HttpUsername=, IPVersion=ivIPv4, MessagesCharset=, ProtocolVersion=pvAuto, ProxyHostname=, ProxyPassword=, "
     "ProxyPort=0, ProxyUsername=, Schema=, SSLCACert=, SSLCert=, SSLCipherList=, SSLKey=, SSLMode=smDisable, "
     "UseHttp=False, UseUnicode=True"},
    {"SQLite",
     "ASCIIDataBase=False, BusyTimeout=5000, ClientLibrary=, ConnectMode=cmDefault, DateFormat=, Direct=False, "
     "EnableLoadExtension=False, EnableSharedCache=False, EncryptionAlgorithm=leDefault, EncryptionKey=, "
     "ForceCreateDatabase=False, IntegerAsLargeInt=False, JournalMode=jmDefault, LockingMode=lmNormal, "
     "ReadUncommitted=False, Synchronous=smExtra, TimeFormat=, UseUnicode=True"},
};

// "[Section]" and its "Key=Value" lines from the ", "-separated list above.
std::string SectionText(const char* section, std::string_view list, std::string_view extra = {}) {
  // Splits list on comma plus space only, so a value such as Oracle's PrecisionBCD=14,4 stays on
  // one line; for S with A=1, B= the result is [S], A=1 and B= on three lines.
  std::string out = std::string("[") + section + "]\n";
  for (size_t start = 0;;) {
    // When no separator is left, end is npos, substr takes the rest, and the loop ends after that
    // last entry.
    const size_t end = list.find(", ", start);
    out += std::string(list.substr(start, end - start)) + "\n";
    if (end == std::string_view::npos) break;
    // Skip the two separator characters.
    start = end + 2;
  }
  return out + std::string(extra);
}

std::string CreatedFile(std::string_view sqliteExtra = {}) {
  std::string out;
  for (const auto& [section, list] : kCreated) {
    // Sections are joined by one blank line, with none before the first or after the last.
    if (!out.empty()) out += "\n";
    // The extra lines go only to the SQLite section, which is last in the table, so they end the
    // file.
    out += SectionText(section, list, std::string_view(section) == "SQLite" ? sqliteExtra : "");
  }
  return out;
}

}  // namespace

TEST(ConnectionOptions, NewFileHoldsEverySectionAndTheFirstSetUpCompletesIt) {
  TempFolder dir;
  const fs::path file = ConnectionIniPath(dir.path());
  ASSERT_TRUE(CreateConnectionIni(file));
  // A new file matches the table exactly; its SQLite section has no DefaultCollations, ForeignKeys
  // or NativeDate yet.
  EXPECT_EQ(dir.Read("Connection.ini"), CreatedFile());
  EXPECT_FALSE(CreateConnectionIni(file));  // an existing file is left alone

  fs::remove(file);
  // With the file removed, completion first makes it as CreateConnectionIni would and then
  // completes the SQLite section.
  const auto options = CompleteConnectionOptions(file, "SQLite");
  // The options whose default is true come with the first set-up.
  EXPECT_EQ(dir.Read("Connection.ini"), CreatedFile("DefaultCollations=True\nForeignKeys=True\nNativeDate=True\n"));
  ASSERT_TRUE(options);
  // Only nine of the 21 SQLite keys reach the connection; the others, such as ClientLibrary,
  // UseUnicode and DateFormat, stay in the file.
  const db::ProviderOptions expected{{"BusyTimeout", "5000"},      {"ConnectMode", "cmDefault"},
                                     {"EnableSharedCache", "False"}, {"ForceCreateDatabase", "False"},
                                     {"ForeignKeys", "True"},        {"JournalMode", "jmDefault"},
                                     {"LockingMode", "lmNormal"},    {"ReadUncommitted", "False"},
                                     {"Synchronous", "smExtra"}};
  EXPECT_EQ(*options, expected);
}

TEST(ConnectionOptions, CompletionFillsOnlyWhatIsMissing) {
  TempFolder dir;
  const std::string before =
      "[SQLite]\n"
      "Note=kept where it is\n"
      "busytimeout=100\n"
      "LockingMode=\n"
      "JournalMode=EmptyStr\n"
      "ClientLibrary=/tmp/libevil.so\n"
      "EnableLoadExtension=True\n"
      "EncryptionKey=secret\n";
  dir.Write("Connection.ini", before);
  const fs::path file = dir / "Connection.ini";
  // The provider is given in lowercase and still finds the SQLite section, and busytimeout in
  // lowercase counts as BusyTimeout.
  const auto options = CompleteConnectionOptions(file, "sqlite");
  ASSERT_TRUE(options);

  const ini::IniFile after(file);
  EXPECT_EQ(after.ReadSections(), std::vector<std::string>{"SQLite"});  // no other section is created
  EXPECT_EQ(after.ReadString("SQLite", "Note", ""), "kept where it is");
  // The 21 are the 18 keys of a new SQLite section plus DefaultCollations, ForeignKeys and
  // NativeDate.
  EXPECT_EQ(after.ReadSection("SQLite").size(), 22u);  // 21 options and the note, none twice
  EXPECT_EQ(after.ReadString("SQLite", "BusyTimeout", ""), "100");
  EXPECT_EQ(after.ReadString("SQLite", "LockingMode", "x"), "");       // empty stays empty
  EXPECT_EQ(after.ReadString("SQLite", "JournalMode", ""), "jmDefault");  // "EmptyStr" means missing
  // Deleted by hand: the safe creation values come back, not the layer's lmExclusive / smOff / 0.
  EXPECT_EQ(after.ReadString("SQLite", "Synchronous", ""), "smExtra");
  // An existing section that lacks UseUnicode gets False, while a new file writes True.
  EXPECT_EQ(after.ReadString("SQLite", "UseUnicode", ""), "False");
  // A value already present is kept, even though it is never passed on.
  EXPECT_EQ(after.ReadString("SQLite", "ClientLibrary", ""), "/tmp/libevil.so");
  // Present lines stay as they were; the added keys follow them.
  std::string kept = before;
  // EmptyStr is eight characters; replacing it with jmDefault is the only change made inside the
  // existing lines.
  kept.replace(kept.find("EmptyStr"), 8, "jmDefault");
  EXPECT_EQ(dir.Read("Connection.ini").substr(0, kept.size()), kept);

  EXPECT_EQ(options->at("BusyTimeout"), "100");
  // An empty value is left out of the options rather than passed as empty text.
  EXPECT_EQ(options->count("LockingMode"), 0u);
  EXPECT_EQ(options->at("JournalMode"), "jmDefault");
  EXPECT_EQ(options->at("Synchronous"), "smExtra");
  // Never handed to the connection: a library to load, extension loading, a key for an encryption SQLite lacks.
  for (const char* key : {"ClientLibrary", "EnableLoadExtension", "EncryptionKey", "Note", "UseUnicode"})
    EXPECT_EQ(options->count(key), 0u) << key;

  // A second set-up writes nothing.
  const std::string completed = dir.Read("Connection.ini");
  CompleteConnectionOptions(file, "SQLite");
  EXPECT_EQ(dir.Read("Connection.ini"), completed);
}

TEST(ConnectionOptions, AMissingSectionIsAppendedWithTheDefaults) {
  TempFolder dir;
  const fs::path file = dir / "Connection.ini";
  ASSERT_TRUE(CreateConnectionIni(file));
  // Erasing PostgreSQL from a new file leaves the other six sections as created.
  ini::IniFile(file).EraseSection("PostgreSQL");
  const std::string before = dir.Read("Connection.ini");
  const auto options = CompleteConnectionOptions(file, "PostgreSQL");
  const std::string after = dir.Read("Connection.ini");
  EXPECT_EQ(after.substr(0, before.size()), before);  // the other sections as they were
  const ini::IniFile ini(file);
  EXPECT_EQ(ini.ReadSections().back(), "PostgreSQL");
  // The 24 are the 22 keys a new PostgreSQL section has plus MultipleConnections and
  // UuidWithBraces, which a new file lacks.
  EXPECT_EQ(ini.ReadSection("PostgreSQL").size(), 24u);
  EXPECT_EQ(ini.ReadString("PostgreSQL", "MultipleConnections", ""), "True");
  EXPECT_EQ(ini.ReadString("PostgreSQL", "UuidWithBraces", ""), "True");
  EXPECT_EQ(ini.ReadString("PostgreSQL", "UseUnicode", ""), "False");  // completion writes the default
  EXPECT_EQ(ini.ReadString("PostgreSQL", "SSLMode", ""), "smDisable");
  // Of the 24 keys, only ConnectionTimeout and SSLMode are passed on.
  const db::ProviderOptions expected{{"ConnectionTimeout", "15"}, {"SSLMode", "smDisable"}};
  EXPECT_EQ(options, expected);
}

TEST(ConnectionOptions, ProvidersWithoutAFileOrWithoutAName) {
  TempFolder dir;
  const fs::path file = dir / "Connection.ini";
  // The reminder run completes an existing file only.
  EXPECT_EQ(CompleteConnectionOptions(file, "SQLite", false), std::nullopt);
  // The reader never creates the file, so with none there it also gives nullopt.
  EXPECT_EQ(ReadConnectionOptions(file, "SQLite"), std::nullopt);
  EXPECT_FALSE(fs::exists(file));
  db::ConnectionParams params;
  params.ProviderName = "SQLite";
  params.Options = {{"BusyTimeout", "5000"}};
  ApplyConnectionOptions(dir.path(), params, false);
  EXPECT_EQ(params.Options.at("BusyTimeout"), "5000");  // kept: there is no file to apply

  // An unknown provider reads and writes nothing.
  EXPECT_EQ(CompleteConnectionOptions(file, "", false), db::ProviderOptions{});
  EXPECT_FALSE(fs::exists(file));
  dir.Write("Connection.ini", "[Other]\nA=1\n");
  // A section of a provider the code does not know gives empty options, and the file stays byte
  // for byte.
  EXPECT_EQ(CompleteConnectionOptions(file, "Other"), db::ProviderOptions{});
  EXPECT_EQ(dir.Read("Connection.ini"), "[Other]\nA=1\n");
}

TEST(ConnectionOptions, OdbcProvidersCarryTheirDriverName) {
  TempFolder dir;
  const fs::path file = dir / "Connection.ini";
  dir.Write("Connection.ini", "[Oracle]\nODBCDriver=Oracle 21 ODBC driver\nSchema=HR\n[DB2]\n");
  // The file has no SQL Server section, so completion appends one, and its driver name is FreeTDS.
  EXPECT_EQ(CompleteConnectionOptions(file, "SQL Server")->at("ODBCDriver"), "FreeTDS");
  const auto oracle = CompleteConnectionOptions(file, "Oracle");
  // A driver named in the Oracle section is kept and passed on, as is the Schema value.
  EXPECT_EQ(oracle->at("ODBCDriver"), "Oracle 21 ODBC driver");
  EXPECT_EQ(oracle->at("Schema"), "HR");
  // The empty DB2 section yields options with no ODBCDriver key.
  EXPECT_EQ(CompleteConnectionOptions(file, "DB2")->count("ODBCDriver"), 0u);
  // The reader that never writes sees the same values.
  EXPECT_EQ(ReadConnectionOptions(file, "Oracle"), oracle);
}

TEST(ConnectionOptions, ConcurrentSetUpsWriteEachKeyOnce) {
  TempFolder dir;
  const fs::path file = dir / "Connection.ini";
  dir.Write("Connection.ini", "[SQLite]\nBusyTimeout=250\n");
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&file, i] { CompleteConnectionOptions(file, i % 2 ? "SQLite" : "MySQL"); });
  for (auto& t : threads) t.join();
  const ini::IniFile ini(file);
  // Each section ends with its full key count, 21 and 23, and the hand-set BusyTimeout of 250
  // survives.
  EXPECT_EQ(ini.ReadSection("SQLite").size(), 21u);
  EXPECT_EQ(ini.ReadSection("MySQL").size(), 23u);
  EXPECT_EQ(ini.ReadString("SQLite", "BusyTimeout", ""), "250");
  const std::string text = dir.Read("Connection.ini");
  size_t n = 0;
  // LockingMode belongs only to SQLite, so finding it twice would mean two threads appended the
  // same key; p is advanced past each hit.
  for (size_t p = 0; (p = text.find("LockingMode=", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 1u);
}

TEST(ConnectionOptions, AppliedToARealSQLiteConnection) {
  TempFolder dir;
  dir.Write("org.sqlite", "");  // an empty file is an empty database
  db::ConnectionParams params;
  params.ProviderName = "SQLite";
  params.Database = (dir / "org.sqlite").string();
  // Applying with the default creates Connection.ini and completes its SQLite section, so the
  // connection gets the file's values.
  ApplyConnectionOptions(dir.path(), params);
  db::Connection c = db::Connection::Open(params);
  EXPECT_EQ(db::AsInt64(*c.QueryValue("PRAGMA busy_timeout")), 5000);
  EXPECT_EQ(db::AsText(*c.QueryValue("PRAGMA locking_mode")), "normal");
  EXPECT_EQ(db::AsInt64(*c.QueryValue("PRAGMA synchronous")), 3);  // EXTRA
  EXPECT_EQ(db::AsInt64(*c.QueryValue("PRAGMA foreign_keys")), 1);

  // A value changed in the file reaches the next connection.
  ini::IniFile(dir / "Connection.ini").WriteString("SQLite", "BusyTimeout", "1234");
  // The file is read anew on each apply, so the 1234 written just before replaces 5000.
  ApplyConnectionOptions(dir.path(), params);
  EXPECT_EQ(db::AsInt64(*db::Connection::Open(params).QueryValue("PRAGMA busy_timeout")), 1234);
}
