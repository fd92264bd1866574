#pragma once
// The session module: one per browser session, made by the page framework before the login page and destroyed
// when the session ends. It owns the session's database connection (holding a physical one only during a
// request) and what the session's pages share: the dialect name of every object manager, the folders, the
// signed-in user with the 29 module levels, the values that dialogs hand back, and the interface texts (the
// Lng_... fields of TInterfaceTexts).
//
// Pages reach it through CurrentMainModule() and call its services, which forward to the read services of
// core/ (TNameLookups, TAccessRights, TMetricValues), each made afresh over the session's connection.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/access/AccessRights.h"
#include "core/cards/Conversions.h"
#include "core/lookups/NameLookups.h"
#include "core/metrics/MetricValues.h"
#include "core/session/SessionDatabase.h"
#include "core/texts/InterfaceTexts.h"
#include "core/texts/NormalizeText.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Provider.h"
#include "platform/web/MainModule.h"
#include "platform/web/Session.h"

namespace ini {
class IniFile;
}
namespace web {
struct ServerOptions;
}
struct ServerSettings;

// The module levels in their declared order (the order of the session module's fields).
#define KR_MODULE_LEVELS(X)                                                                                     \
  X(OrgStructureAccess) X(WorkersAccess) X(CompetenciesAccess) X(ProfessionsAccess) X(PersonalQualitiesAccess) \
  X(CandidatesStatusesAccess) X(LocationsAccess) X(ActivitiesAccess) X(InfoAccess) X(EnvironmentsAccess)      \
  X(ResponsibleGroupsAccess) X(ProcessesAccess) X(InteractionsAccess) X(MovementsAccess) X(OrgChartsAccess)  \
  X(DocumentsAccess) X(RolesAccess) X(SubjectsAccess) X(SoftDBAccess) X(ResourcesAccess) X(CurrencyAccess)    \
  X(DocumentTypesAccess) X(SubjectTypesAccess) X(SoftDBTypesAccess) X(ResourcesTypesAccess)                  \
  X(ProcessesTypesAccess) X(ReportsAccess) X(HistoryAccess) X(UserFieldsAccess)

class TUniMainModule : public web::TUniGUIMainModule, public TInterfaceTexts {
 public:
  // Only inside a request of a session (the framework makes it there). Every "not signed in" value is in place
  // before anything can fail.
  TUniMainModule();
  ~TUniMainModule() override;
  std::string BackButtonWarning() const override { return Lng_BackWarning; }

  db::Connection UniConnection;
  // The database kinds the connection can speak; the backends themselves are loaded by name when it opens.
  const db::Provider SQLiteUniProvider = db::Provider::SQLite, MySQLUniProvider = db::Provider::MySQL,
                     PostgreSQLUniProvider = db::Provider::PostgreSQL, DB2UniProvider = db::Provider::DB2,
                     SQLServerUniProvider = db::Provider::SQLServer, InterBaseUniProvider = db::Provider::InterBase,
                     OracleUniProvider = db::Provider::Oracle;

  // What the login page read from its three cookies (0 / empty when absent).
  int kr_portal_desktop_LoginId = 0;
  std::string kr_portal_desktop_Password;
  std::string kr_portal_desktop_Language;

  std::string DBStringidentifier;  // dialect name of every object manager of the session
  // Folders, each ending in "/".
  std::string StartPath;
  std::string TempPath;         // StartPath + "temp/", shared by all sessions
  std::string SessionTempPath;  // this session's own scratch folder inside TempPath; EnsureSessionTempPath()
  std::string LocalizedPath;    // TempPath + "language/" until sign-in, then TempPath + the language file name + "/"
  std::string QueuePath;        // report jobs
  std::string CurrentLanguage;  // the language file's name with ".ini"; empty until sign-in
  std::string CurrentUserName;
  int CurrentUserId = -1;       // -1 until sign-in
  int CurrentUserType = -1;     // 1 administrator, 0 ordinary user; -1 until sign-in
  bool EnableDBCache = true;
  int PrivateParentSubdivisionID = -1, PrivateParentCompanyID = -1, PrivateParentOrgAccess = -1,
      PrivateParentRoleAccess = -1;
#define KR_LEVEL_FIELD(name) int name = 0;
  KR_MODULE_LEVELS(KR_LEVEL_FIELD)
#undef KR_LEVEL_FIELD
  // Results of the dialogs; callers read them after the modal result OK only.
  int SelectedWorkerId = 0;
  std::string SelectedFileNameData;
  double MetricRealValuesEntered = 0;
  bool MetricBooleanValueEntered = false;
  std::string MetricStringValueEntered;
  std::string NewPasswordStr;

  // The provider name of the connection ("SQL Server" where the dialect is "MSSQL"), empty for an unknown kind.
  std::string ProviderName;
  // This session's own copy of the formats: "dd.mm.yyyy", "hh:nn:ss", "." separators, no thousands separator.
  datetime::FormatSettings FormatSettings;

  // The framework's boxes in the session's language: a database failure says what failed (the database could
  // not be reached, its connections stayed busy, an operation failed), never its file, driver or statement.
  std::string FailureText(const std::exception& e) const override;
  std::string FileNotStoredText() const override { return Lng_FileNotStored; }

  // Creation and destruction handlers (wired to OnCreate / OnDestroy).
  void UniGUIMainModuleCreate();
  void UniGUIMainModuleDestroy();
  // The creation once more, as a new session's, for a session whose database could not be opened (its sign-in
  // page tries again at a reload): Server.ini and Connection.ini read anew, the connection opened. A failure is
  // recorded in the framework's log as a creation's is, and the connection stays closed.
  void CreateAgain();

  // The database server's time; the machine's while the connection is closed or the dialect has no statement
  // (SQLite). A failing statement throws db::DbError.
  datetime::TDateTime GetCurrentDateTime();
  // The match test of the search boxes (1 for an empty P; see core/texts/TextSearch.h).
  int Find(const std::string& S, const std::string& P, bool StrictMode) const;
  // A name on one line with single blanks (see core/texts/NormalizeText.h).
  std::string NormalizeText(const std::string& SomeText) const { return ::NormalizeText(SomeText); }
  // A scratch file name: Id-day_month-hour_minute_second-r1-r2ms.tmp (no year, no leading zeros).
  std::string GenerateTempFileName(int Id) const;
  // SessionTempPath, created when missing.
  std::filesystem::path EnsureSessionTempPath();

  // The machine's local clock (tests set their own before the creation handler runs).
  const datetime::Clock& MachineClock() const { return *clock_; }
  void SetMachineClock(std::shared_ptr<const datetime::Clock> clock) { clock_ = std::move(clock); }
  // The database server's clock as tests freeze it; without one GetCurrentDateTime asks the server.
  void SetDatabaseClock(std::shared_ptr<const datetime::Clock> clock) { databaseClock_ = std::move(clock); }

  TModuleAccessLevels AccessLevels() const;
  void SetAccessLevels(const TModuleAccessLevels& levels);
  bool SignedIn() const { return CurrentUserId >= 0; }

  // The session's read services, made afresh over its connection at each call.
  TSessionDatabase Database() { return TSessionDatabase(UniConnection, DBStringidentifier); }
  TNameLookups Lookups() { return TNameLookups(Database()); }
  TAccessRights Rights() { return TAccessRights(Database(), {CurrentUserId, CurrentUserType}, AccessLevels()); }
  TMetricValues MetricValues() { return TMetricValues(Database(), {Lng_Yes, Lng_No}); }

  // Name lookups and org-tree walks.
  std::string GetOrgNameByID(int Id) { return Lookups().GetOrgNameByID(Id); }
  std::string GetUserNameByID(int Id) { return Lookups().GetUserNameByID(Id); }
  std::string GetWorkerNameByID(int WorkerId) { return Lookups().GetWorkerNameByID(WorkerId); }
  std::string GetDocNameByID(int Id) { return Lookups().GetDocNameByID(Id); }
  std::string GetSubjectNameByID(int Id) { return Lookups().GetSubjectNameByID(Id); }
  std::string GetSoftNameByID(int Id) { return Lookups().GetSoftNameByID(Id); }
  std::string GetResourceNameByID(int Id) { return Lookups().GetResourceNameByID(Id); }
  std::string GetRoleNameByID(int Id) { return Lookups().GetRoleNameByID(Id); }
  std::string GetProcessNameByID(int Id) { return Lookups().GetProcessNameByID(Id); }
  std::string GetCompetenceNameByID(int Id) { return Lookups().GetCompetenceNameByID(Id); }
  std::string GetInfoNameByID(int Id) { return Lookups().GetInfoNameByID(Id); }
  std::string GetExternalEnvironmentNameByID(int Id) { return Lookups().GetExternalEnvironmentNameByID(Id); }
  std::string GetResponsibleGroupNameByID(int Id) { return Lookups().GetResponsibleGroupNameByID(Id); }
  std::string GetInteractionNameByID(int Id) { return Lookups().GetInteractionNameByID(Id); }
  std::string GetMovementNameByID(int Id) { return Lookups().GetMovementNameByID(Id); }
  std::string GetOrgChartNameByID(int Id) { return Lookups().GetOrgChartNameByID(Id); }
  std::string GetProfessionNameByID(int Id) { return Lookups().GetProfessionNameByID(Id); }
  std::string GetPersonalQualityNameByID(int Id) { return Lookups().GetPersonalQualityNameByID(Id); }
  std::string GetElementNameById(int ElementID) { return Lookups().GetElementNameById(ElementID); }
  std::string GetPostSubdivisionName(int OrgElementId) { return Lookups().GetPostSubdivisionName(OrgElementId); }
  std::string GetPostOrSubdivisionCompanyName(int OrgElementId) {
    return Lookups().GetPostOrSubdivisionCompanyName(OrgElementId);
  }
  int GetProcessCategoryId(int ProcessId) { return Lookups().GetProcessCategoryId(ProcessId); }
  int GetFunctionOrderId(int ProcessId, const std::string& FunctionId) {
    return Lookups().GetFunctionOrderId(ProcessId, FunctionId);
  }
  std::string GetWorkerFirtsPostName(int WorkerId) { return Lookups().GetWorkerFirtsPostName(WorkerId); }
  std::string GetWorkerPostsNames(int WorkerId) { return Lookups().GetWorkerPostsNames(WorkerId); }
  std::string GetWorkerRolesNames(int WorkerId) { return Lookups().GetWorkerRolesNames(WorkerId); }
  std::string GetWorkerSubdivisionNames(int WorkerId) { return Lookups().GetWorkerSubdivisionNames(WorkerId); }
  std::string GetWorkerCompanyNames(int WorkerId) { return Lookups().GetWorkerCompanyNames(WorkerId); }
  bool IsWorkerInSubdivision(int WorkerId, int SubdivisionId) {
    return Lookups().IsWorkerInSubdivision(WorkerId, SubdivisionId);
  }
  int GetPostSubdivisionId(int OrgElementId) { return Lookups().GetPostSubdivisionId(OrgElementId); }
  int GetPostOrSubdivisionCompanyId(int OrgElementId) { return Lookups().GetPostOrSubdivisionCompanyId(OrgElementId); }

  // Access rights of the signed-in user: 2, 1, 0 or -1 per item.
  int GetProcessAccess(int ProcessId) { return Rights().GetProcessAccess(ProcessId); }
  int GetOrgAccess(int OrgElementId) { return Rights().GetOrgAccess(OrgElementId); }
  int GetTemplateAccess(int TemplateId) { return Rights().GetTemplateAccess(TemplateId); }
  int GetWorkerAccess(int WorkerId) { return Rights().GetWorkerAccess(WorkerId); }
  int GetDocAccess(int DocID) { return Rights().GetDocAccess(DocID); }
  int GetSubjectAccess(int SubjectId) { return Rights().GetSubjectAccess(SubjectId); }
  int GetSoftAccess(int SoftId) { return Rights().GetSoftAccess(SoftId); }
  int GetResourceAccess(int ResourceId) { return Rights().GetResourceAccess(ResourceId); }
  int GetCompetenceAccess(int CompetenceID) { return Rights().GetCompetenceAccess(CompetenceID); }
  int GetProfessionAccess(int ProfessionID) { return Rights().GetProfessionAccess(ProfessionID); }
  int GetPersonalQualityAccess(int PersonalQualityID) { return Rights().GetPersonalQualityAccess(PersonalQualityID); }
  int GetInfoAccess(int InfoId) { return Rights().GetInfoAccess(InfoId); }
  int GetEnvironmentAccess(int EnvironmentId) { return Rights().GetEnvironmentAccess(EnvironmentId); }
  int GetResponsibleGroupAccess(int ResponsibleGroupId) {
    return Rights().GetResponsibleGroupAccess(ResponsibleGroupId);
  }
  int GetInteractionAccess(int InteractionId) { return Rights().GetInteractionAccess(InteractionId); }
  int GetMovementAccess(int MovementId) { return Rights().GetMovementAccess(MovementId); }
  int GetOrgChartAccess(int OrgChartId) { return Rights().GetOrgChartAccess(OrgChartId); }
  int GetFullOrgAccess(int OrgElementId) { return Rights().GetFullOrgAccess(OrgElementId); }
  int GetFullRoleAccess(int RoleId) { return Rights().GetFullRoleAccess(RoleId); }
  int GetReferenceAccess(int ReferenceId) { return Rights().GetReferenceAccess(ReferenceId); }
  int GetElementAccess(int ElementID, int ReferenceId) { return Rights().GetElementAccess(ElementID, ReferenceId); }

  // Stored metric values of a slot.
  bool TriggerValueEntered(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                           int TriggerUserFieldObject, int TriggerElementId) {
    return MetricValues().TriggerValueEntered(TriggerDateTime, TriggerUserId, TriggerUserFieldId,
                                              TriggerUserFieldObject, TriggerElementId);
  }
  std::string TriggerValueToString(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                                   int TriggerUserFieldObject, int TriggerElementId) {
    return MetricValues().TriggerValueToString(TriggerDateTime, TriggerUserId, TriggerUserFieldId,
                                               TriggerUserFieldObject, TriggerElementId);
  }
  double GetTriggerRealValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                                 int TriggerUserFieldObject, int TriggerElementId) {
    return MetricValues().GetTriggerRealValueData(TriggerDateTime, TriggerUserId, TriggerUserFieldId,
                                                  TriggerUserFieldObject, TriggerElementId);
  }
  std::string GetTriggerStringValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId,
                                        int TriggerUserFieldId, int TriggerUserFieldObject, int TriggerElementId) {
    return MetricValues().GetTriggerStringValueData(TriggerDateTime, TriggerUserId, TriggerUserFieldId,
                                                    TriggerUserFieldObject, TriggerElementId);
  }
  bool GetTriggerBooleanValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                                  int TriggerUserFieldObject, int TriggerElementId) {
    return MetricValues().GetTriggerBooleanValueData(TriggerDateTime, TriggerUserId, TriggerUserFieldId,
                                                     TriggerUserFieldObject, TriggerElementId);
  }
  int GetTriggerFileValueData(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                              int TriggerUserFieldObject, int TriggerElementId) {
    return MetricValues().GetTriggerFileValueData(TriggerDateTime, TriggerUserId, TriggerUserFieldId,
                                                  TriggerUserFieldObject, TriggerElementId);
  }
  int GetDecimalPrecisionFromStr(std::string_view FormatMask) const {
    return ::GetDecimalPrecisionFromStr(FormatMask);
  }

  // Stored rich texts and diagrams as files a card shows (core/cards/Conversions.h).
  const TRVStyle RVStyle = DefaultRVStyle();
  std::string RTFtoHTML(const std::string& FileName) const { return RtfFileToHtml(FileName, RVStyle); }
  std::string ProcesstoBMP(const std::string& FileName) const { return DiagramFileToBmp(FileName); }

 private:
  void RegisterDialects();
  void SetUpFolders(const web::ServerOptions& options);
  void ApplyDefaultStringColWidth(ini::IniFile& ini);
  void ConnectToDatabase(const ServerSettings& settings);

  std::shared_ptr<const datetime::Clock> clock_;
  std::shared_ptr<const datetime::Clock> databaseClock_;
};

// The pool that sessions take their connection from for each request: at most 16 physical connections per
// server process, a request waiting up to 15 s for a free one.
db::ConnectionPool& SessionConnections();

// The longest one statement of a browser's request runs: 10 s, or a third of the page's AJAX time-out
// ([Restrictions] AjaxTimeout, ms) when that is shorter (250 ms at least), so the request ends with an error box
// well before the browser gives up, and gives its connection back.
std::chrono::milliseconds SessionStatementBound(int ajaxTimeoutMs);

// The session module of the browser session whose request the calling thread serves. Throws std::logic_error
// outside a session's request (the server's timer threads have none).
TUniMainModule& CurrentMainModule();

// The current session's open instance of a page, or a new one; every page's accessor is one line over it:
//   TMessagesForm& MessagesForm() { return SessionForm<TMessagesForm>(); }
template <class F>
F& SessionForm() {
  return web::FormInstance<F>();
}

// The start folder as a folder text ending in "/": a folder given with the long-path prefix "\\?\" loses it
// when the text is longer than 5 characters.
std::string StartFolderText(std::string folder);
// The report queue folder: the start folder's "queue/", or [Reports] QueuePath ending in "/" whether or not the
// setting does.
std::string QueueFolderText(const std::string& startPath, const std::string& setting);
// The language folder of a signed-in session: TempPath + the language file's name + "/".
std::string LocalizedFolderText(const std::string& tempPath, const std::string& languageName);
