#pragma once
// The org structure, staff, workers and their contacts, users with their module levels, and the per-item
// access rows. One plain struct per table; members in the table's column order. Table and column names
// follow from the names by the mapping's naming rule (OrgEntities.cpp lists each member with its type).
#include <optional>
#include <string>

#include "platform/datetime/DateTime.h"
#include "platform/orm/Mapping.h"

// One node of the org structure. ElementType: 0 post, 1 subdivision, 2 company.
struct TLiteOrgTree {
  int Id = 0;
  int ElementParentID = 0;  // -1 at the top
  int ElementType = 0;
  std::string ElementName;
  int ElementColor = 0;
  int ElementCompanyID = 0;
  int ElementSubdivisionID = 0;
  int ElementOrder = 0;
};

// A staff position on a post node (OrgElementId).
struct TLiteStaff {
  int Id = 0;
  std::string StaffName;
  int OrgElementId = 0;
  double StaffWageRate = 0;
  double StaffSalary = 0;
  double StaffHourlyWage = 0;
  int StaffCurrencyID = 0;
  int StaffHoursPerMonth = 0;
  int StaffMinAge = 0;
  int StaffMaxAge = 0;
  int StaffCountryID = 0;
  int StaffCityID = 0;
  int StaffDistrictID = 0;
  int StaffStreetID = 0;
  int StaffSubwayID = 0;
  int StaffZipCodeID = 0;
  int StaffGender = 0;
  int StaffMaritalStatus = 0;
  int StaffKids = 0;
  int StaffMilitaryReservist = 0;
  int StaffHealthCondition = 0;
  int StaffPersonalTransport = 0;
  int StaffCriminalRecord = 0;
  std::optional<std::string> StaffInfo;
  orm::TBlob StaffInfoData;
  bool KeyStaff = false;
};

// A person. WorkerGender: 1 male, 2 female, else unknown. WorkerUserId: the linked user, -1 none.
struct TLiteWorker {
  int Id = 0;
  std::string WorkerName;
  int WorkerGender = 0;
  std::optional<datetime::TDateTime> WorkerBirthDate;
  std::optional<std::string> WorkerPassport;
  std::optional<std::string> WorkerPassportFileName;
  orm::TBlob WorkerPassportFileData;
  std::optional<std::string> WorkerIdCode;
  std::optional<std::string> WorkerIdCodeFileName;
  orm::TBlob WorkerIdCodeFileData;
  std::optional<std::string> WorkerPhotoName;
  orm::TBlob WorkerPhotoData;     // the photo file as uploaded
  orm::TBlob WorkerPhotoData64;   // whole BMP files, square
  orm::TBlob WorkerPhotoData96;
  orm::TBlob WorkerPhotoData128;
  int WorkerMaritalStatus = 0;
  std::optional<std::string> WorkerMaritalStatusFileName;
  orm::TBlob WorkerMaritalStatusFileData;
  int WorkerKids = 0;
  std::optional<std::string> WorkerKidsFileName;
  orm::TBlob WorkerKidsFileData;
  int WorkerMilitaryReservist = 0;
  std::optional<std::string> WorkerMilitaryReservistFileName;
  orm::TBlob WorkerMilitaryReservistFileData;
  int WorkerHealthCondition = 0;
  std::optional<std::string> WorkerHealthConditionFileName;
  orm::TBlob WorkerHealthConditionFileData;
  int WorkerPersonalTransport = 0;
  std::optional<std::string> WorkerPersonalTransportFileName;
  orm::TBlob WorkerPersonalTransportFileData;
  int WorkerCriminalRecord = 0;
  std::optional<std::string> WorkerCriminalRecordFileName;
  orm::TBlob WorkerCriminalRecordFileData;
  int WorkerCountryID = 0;
  int WorkerCityID = 0;
  int WorkerDistrictID = 0;
  int WorkerStreetID = 0;
  int WorkerSubwayID = 0;
  int WorkerZipCodeID = 0;
  std::optional<std::string> WorkerHouse;
  std::optional<std::string> WorkerFlat;
  orm::TBlob WorkerInfoData;  // stored as WorkerInfo (column WORKER_INFO)
  int WorkerUserId = 0;
};

// A worker's hold on a staff position; WorkerStatus 0 = holds it now.
struct TLiteWorkerStaff {
  int Id = 0;
  int WorkerId = 0;
  int StaffId = 0;
  int WorkerStatus = 0;
  int CandidateStatus = 0;
  std::optional<datetime::TDateTime> EntryDate;
};

// ContactType: 0 mobile, 1 landline, 2 e-mail, 3 messenger, 4 social network.
struct TLiteWorkerContact {
  int Id = 0;
  int WorkerId = 0;
  int ContactType = 0;
  std::optional<std::string> Contact;
  std::optional<std::string> ContactInfo;
};

// A portal user. UserType 1 = administrator. UserPassword in the stored-password form; NULL or "" = none.
struct TLiteUsersList {
  int Id = 0;
  std::string UserName;
  std::optional<std::string> UserPassword;
  int UserType = 0;
  int UserOnlineStatus = 0;
  datetime::TDateTime ActionDateTime = 0;
};

// One module level (ModuleID 1..29) of one user.
struct TLiteUsersAccess {
  int Id = 0;
  int UserId = 0;
  int ModuleID = 0;
  int AccessId = 0;
};

// Per-item access rows: the item's key, the user and the level.
struct TLiteOrgAccess {
  int Id = 0;
  int OrgElementId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteWorkerAccess {
  int Id = 0;
  int WorkerId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteCompetenceAccess {
  int Id = 0;
  int CompetenceID = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteInfoAccess {
  int Id = 0;
  int InfoId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteEnvironmentAccess {
  int Id = 0;
  int EnvironmentId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteProcessAccess {
  int Id = 0;
  int ProcessId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteDocumentAccess {
  int Id = 0;
  int DocumentId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteRoleAccess {
  int Id = 0;
  int RoleId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteResponsibleGroupAccess {
  int Id = 0;
  int ResponsibleGroupId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteSubjectAccess {
  int Id = 0;
  int SubjectId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteSoftAccess {
  int Id = 0;
  int SoftId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteResourcesAccess {
  int Id = 0;
  int ResourceId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteInteractionAccess {
  int Id = 0;
  int InteractionId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteTemplateAccess {
  int Id = 0;
  int TemplateId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteMovementAccess {
  int Id = 0;
  int MovementId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteOrgChartAccess {
  int Id = 0;
  int OrgChartId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteProfessionAccess {
  int Id = 0;
  int ProfessionID = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLitePersonalQualityAccess {
  int Id = 0;
  int PersonalQualityID = 0;
  int UserId = 0;
  int AccessId = 0;
};

// AccessId here is the level of a whole user reference on the module scale (4, 3, 2, 0).
struct TLiteUserReferencesAccess {
  int Id = 0;
  int ReferenceId = 0;
  int UserId = 0;
  int AccessId = 0;
};

struct TLiteUserElementAccess {
  int Id = 0;
  int UserElementId = 0;
  int UserId = 0;
  int AccessId = 0;
};

// Mapping tables (OrgEntities.cpp).
template <> const orm::Table<TLiteOrgTree>& orm::MappingOf<TLiteOrgTree>();
template <> const orm::Table<TLiteStaff>& orm::MappingOf<TLiteStaff>();
template <> const orm::Table<TLiteWorker>& orm::MappingOf<TLiteWorker>();
template <> const orm::Table<TLiteWorkerStaff>& orm::MappingOf<TLiteWorkerStaff>();
template <> const orm::Table<TLiteWorkerContact>& orm::MappingOf<TLiteWorkerContact>();
template <> const orm::Table<TLiteUsersList>& orm::MappingOf<TLiteUsersList>();
template <> const orm::Table<TLiteUsersAccess>& orm::MappingOf<TLiteUsersAccess>();
template <> const orm::Table<TLiteOrgAccess>& orm::MappingOf<TLiteOrgAccess>();
template <> const orm::Table<TLiteWorkerAccess>& orm::MappingOf<TLiteWorkerAccess>();
template <> const orm::Table<TLiteCompetenceAccess>& orm::MappingOf<TLiteCompetenceAccess>();
template <> const orm::Table<TLiteInfoAccess>& orm::MappingOf<TLiteInfoAccess>();
template <> const orm::Table<TLiteEnvironmentAccess>& orm::MappingOf<TLiteEnvironmentAccess>();
template <> const orm::Table<TLiteProcessAccess>& orm::MappingOf<TLiteProcessAccess>();
template <> const orm::Table<TLiteDocumentAccess>& orm::MappingOf<TLiteDocumentAccess>();
template <> const orm::Table<TLiteRoleAccess>& orm::MappingOf<TLiteRoleAccess>();
template <> const orm::Table<TLiteResponsibleGroupAccess>& orm::MappingOf<TLiteResponsibleGroupAccess>();
template <> const orm::Table<TLiteSubjectAccess>& orm::MappingOf<TLiteSubjectAccess>();
template <> const orm::Table<TLiteSoftAccess>& orm::MappingOf<TLiteSoftAccess>();
template <> const orm::Table<TLiteResourcesAccess>& orm::MappingOf<TLiteResourcesAccess>();
template <> const orm::Table<TLiteInteractionAccess>& orm::MappingOf<TLiteInteractionAccess>();
template <> const orm::Table<TLiteTemplateAccess>& orm::MappingOf<TLiteTemplateAccess>();
template <> const orm::Table<TLiteMovementAccess>& orm::MappingOf<TLiteMovementAccess>();
template <> const orm::Table<TLiteOrgChartAccess>& orm::MappingOf<TLiteOrgChartAccess>();
template <> const orm::Table<TLiteProfessionAccess>& orm::MappingOf<TLiteProfessionAccess>();
template <> const orm::Table<TLitePersonalQualityAccess>& orm::MappingOf<TLitePersonalQualityAccess>();
template <> const orm::Table<TLiteUserReferencesAccess>& orm::MappingOf<TLiteUserReferencesAccess>();
template <> const orm::Table<TLiteUserElementAccess>& orm::MappingOf<TLiteUserElementAccess>();
