#include "core/session/MainModule.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <stdexcept>

#include "core/entities/Oracle12SQLGenerator.h"
#include "core/reports/ReportJob.h"
#include "core/server/ServerModule.h"
#include "core/settings/ConnectionOptions.h"
#include "core/settings/DatabaseKinds.h"
#include "core/settings/ServerSettings.h"
#include "core/texts/TextSearch.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/DbError.h"
#include "platform/db/ServerTime.h"
#include "platform/ini/IniFile.h"
#include "platform/orm/Mapping.h"
#include "platform/web/Application.h"

namespace fs = std::filesystem;

namespace {

// The mapper's process-wide settings that every session writes again.
std::mutex& MapperSettingsLock() {
  static std::mutex lock;
  return lock;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// One level, as the folders of a session are made: a missing parent is an error.
void CreateFolder(const std::string& folder) {
  std::error_code ec;
  const fs::path p(folder);
  if (fs::is_directory(p, ec)) return;
  if (!fs::create_directory(p, ec) && !fs::is_directory(p)) {
    throw std::runtime_error("cannot create the folder " + folder + ": " + ec.message());
  }
}

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace

db::ConnectionPool& SessionConnections() {
  static db::ConnectionPool pool(db::ConnectionPool::kDefaultSize, db::ConnectionPool::kDefaultWait);
  return pool;
}

std::chrono::milliseconds SessionStatementBound(int ajaxTimeoutMs) {
  using std::chrono::milliseconds;
  return std::clamp(milliseconds(ajaxTimeoutMs / 3), milliseconds(250), milliseconds(10000));
}

std::string StartFolderText(std::string folder) {
  if (folder.size() > 5 && folder.starts_with("\\\\?\\")) folder.erase(0, 4);
  return WithSlash(std::move(folder));
}

std::string QueueFolderText(const std::string& startPath, const std::string& setting) {
  if (setting.empty()) return WithSlash(startPath) + "queue/";
  return WithSlash(setting);
}

std::string LocalizedFolderText(const std::string& tempPath, const std::string& languageName) {
  return WithSlash(tempPath) + languageName + "/";
}

TUniMainModule::TUniMainModule() : clock_(std::make_shared<datetime::SystemClock>()) {
  FormatSettings = ServerFormatSettings();
  BackButtonAction = web::bbaWarnUser;
  BrowserOptions.DisableMouseRightClick = true;
  BrowserOptions.DisableChromeRefresh = true;
  OnCreate = [this] { UniGUIMainModuleCreate(); };
  OnDestroy = [this] { UniGUIMainModuleDestroy(); };
  // The session holds a database connection only while a request runs.
  OnRequestDone = [this] { UniConnection.Release(); };
}

TUniMainModule::~TUniMainModule() = default;

void TUniMainModule::UniGUIMainModuleCreate() {
  const web::ServerOptions& options = GetSession().App().Options();
  RegisterDialects();
  SetUpFolders(options);
  ini::IniFile ini(ServerIniPath(StartPath));
  ApplyDefaultStringColWidth(ini);
  const ServerSettings settings = ReadServerSettings(ini, ProtectionKeyPath(StartPath));
  QueuePath = QueueFolderText(StartPath, settings.Reports.QueuePath);
  CreateQueueFolder(QueuePath);  // 0700: report jobs carry the database password
  ConnectToDatabase(settings);
  // Nobody is signed in yet.
  CurrentUserName.clear();
  CurrentUserId = -1;
  CurrentUserType = -1;
}

std::string TUniMainModule::FailureText(const std::exception& e) const {
  if (const auto* busy = dynamic_cast<const db::PoolBusyError*>(&e))
    return FillText(Lng_ConnectionsBusy, {std::to_string(busy->Connections), std::to_string(busy->WaitSeconds)});
  if (dynamic_cast<const db::DbError*>(&e)) return UniConnection.IsOpen() ? Lng_DatabaseError : Lng_FailedToConnect;
  return e.what();
}

void TUniMainModule::CreateAgain() {
  try {
    UniGUIMainModuleCreate();
  } catch (const std::exception& e) {
    Poco::Logger::get("web").error(std::string("session module creation failed: ") + e.what());
  }
}

// The mapper's process-wide dialect registration (kept when present) and this session's formats.
void TUniMainModule::RegisterDialects() {
  {
    std::lock_guard lock(MapperSettingsLock());
    RegisterOracle12SQLGenerator();
  }
  FormatSettings = ServerFormatSettings();
}

void TUniMainModule::SetUpFolders(const web::ServerOptions& options) {
  StartPath = StartFolderText((options.StartPath.empty() ? ProgramFolder() : options.StartPath).string());
  TempPath = WithSlash(options.TempPath.empty() ? StartPath + "temp" : options.TempPath.string());
  CreateFolder(TempPath);
  SessionTempPath = WithSlash(GetSession().Folder().string());
  LocalizedPath = TempPath + "language/";
  CurrentLanguage.clear();
  DBStringidentifier.clear();
}

// [Settings] DefaultStringColWidth: written back when it reads as 0, then the mapper's width.
void TUniMainModule::ApplyDefaultStringColWidth(ini::IniFile& ini) {
  if (ini.ReadInteger("Settings", "DefaultStringColWidth", 0) == 0)
    ini.WriteInteger("Settings", "DefaultStringColWidth", 255);
  std::lock_guard lock(MapperSettingsLock());
  orm::SetDefaultStringColWidth(ini.ReadInteger("Settings", "DefaultStringColWidth", 255));
}

// The dialect and provider of [DB], Connection.ini (created when missing) applied, and the session's connection
// from the pool of equal connections (given back after each request). A pool whose connections are all in use
// gives an open connection all the same: the database was reached, and the next statement waits for one.
void TUniMainModule::ConnectToDatabase(const ServerSettings& settings) {
  const TDatabaseKind kind = DatabaseKindOf(settings.DB.DatabaseType);
  DBStringidentifier = kind.DialectName;
  ProviderName = kind.ProviderName;
  EnableDBCache = settings.DB.EnableDBCache;
  if (settings.HasProblem("DB", "DBPassword"))
    throw std::runtime_error("[DB] DBPassword: the protected password cannot be read on this machine");
  db::ConnectionParams params;
  params.ProviderName = ProviderName;
  params.Server = settings.DB.Server;
  params.UserName = settings.DB.DatabaseUserName;
  params.Password = settings.DB.DBPassword;
  params.Port = settings.DB.Port;
  params.Database = settings.DB.DatabaseName;
  ApplyConnectionOptions(StartPath, params);
  UniConnection = SessionConnections().Acquire(params);
  // The reads of one request share one read transaction; its writes are committed as they run.
  UniConnection.ShareReads(true);
  UniConnection.SetStatementBound(SessionStatementBound(settings.Restrictions.AjaxTimeout));
}

void TUniMainModule::UniGUIMainModuleDestroy() { UniConnection.Close(); }

datetime::TDateTime TUniMainModule::GetCurrentDateTime() {
  if (databaseClock_) return databaseClock_->Now();
  if (!UniConnection.IsOpen()) return clock_->Now();
  if (auto t = db::QueryServerTime(UniConnection, DBStringidentifier)) return *t;
  return clock_->Now();
}

int TUniMainModule::Find(const std::string& S, const std::string& P, bool StrictMode) const {
  return ::Find(S, P, StrictMode);
}

std::string TUniMainModule::GenerateTempFileName(int Id) const {
  // Seeded once per thread: names made within one clock tick still differ.
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> first(0, 32766), second(0, 766);
  const datetime::CivilTime t = datetime::DecodeDateTime(clock_->Now());
  const int r1 = first(random), r2 = second(random);
  return std::to_string(Id) + "-" + std::to_string(t.Day) + "_" + std::to_string(t.Month) + "-" +
         std::to_string(t.Hour) + "_" + std::to_string(t.Minute) + "_" + std::to_string(t.Second) + "-" +
         std::to_string(r1) + "-" + std::to_string(r2) + std::to_string(t.Millisecond) + ".tmp";
}

fs::path TUniMainModule::EnsureSessionTempPath() { return GetSession().EnsureFolder(); }

TModuleAccessLevels TUniMainModule::AccessLevels() const {
  TModuleAccessLevels levels;
#define KR_LEVEL_GET(name) levels.name = name;
  KR_MODULE_LEVELS(KR_LEVEL_GET)
#undef KR_LEVEL_GET
  return levels;
}

void TUniMainModule::SetAccessLevels(const TModuleAccessLevels& levels) {
#define KR_LEVEL_SET(name) name = levels.name;
  KR_MODULE_LEVELS(KR_LEVEL_SET)
#undef KR_LEVEL_SET
}

// Every level is in the list above once.
static_assert(sizeof(TModuleAccessLevels) == 29 * sizeof(int));

TUniMainModule& CurrentMainModule() {
  auto* module = dynamic_cast<TUniMainModule*>(&web::CurrentSession().MainModule());
  if (!module) throw std::logic_error("the session has no portal session module");
  return *module;
}
