/*
 * Builds the orm::Table for each organisation entity: the org tree, staff, workers with their
 * staff links and contacts, user accounts with their module access, and twenty per-item access
 * tables. Each MappingOf specialization fills a block-scope static on its first call and returns
 * that same object afterwards, so each column list is built once per process. Columns follow
 * member order and take the member name with an F in front. The one exception, FWorkerInfo, is
 * bound to a member with a different name and is given its public name explicitly. Three members
 * go through Date or DateTime; all other members go through Column.
 */
#include "core/entities/OrgEntities.h"

// Members in declared order; the stored name is "F" + the public name.

template <>
const orm::Table<TLiteOrgTree>& orm::MappingOf<TLiteOrgTree>() {
  // The tree shape exists only as the values in FElementParentID and FElementOrder. This mapping
  // declares no link between rows, only plain columns.
  static const auto table = orm::Table<TLiteOrgTree>("TLiteOrgTree")
      .Column("FId", &TLiteOrgTree::Id)
      .Column("FElementParentID", &TLiteOrgTree::ElementParentID)
      .Column("FElementType", &TLiteOrgTree::ElementType)
      .Column("FElementName", &TLiteOrgTree::ElementName)
      .Column("FElementColor", &TLiteOrgTree::ElementColor)
      .Column("FElementCompanyID", &TLiteOrgTree::ElementCompanyID)
      .Column("FElementSubdivisionID", &TLiteOrgTree::ElementSubdivisionID)
      .Column("FElementOrder", &TLiteOrgTree::ElementOrder);
  // As with every mapping in this file, the reference points at the static above and stays valid
  // until the process exits.
  return table;
}

template <>
const orm::Table<TLiteStaff>& orm::MappingOf<TLiteStaff>() {
  // Twenty-six columns. FStaffInfo and FStaffInfoData are two separate columns here. TLiteWorker
  // is different: its member WorkerInfoData is stored under FWorkerInfo.
  static const auto table = orm::Table<TLiteStaff>("TLiteStaff")
      .Column("FId", &TLiteStaff::Id)
      .Column("FStaffName", &TLiteStaff::StaffName)
      .Column("FOrgElementId", &TLiteStaff::OrgElementId)
      .Column("FStaffWageRate", &TLiteStaff::StaffWageRate)
      .Column("FStaffSalary", &TLiteStaff::StaffSalary)
      .Column("FStaffHourlyWage", &TLiteStaff::StaffHourlyWage)
      .Column("FStaffCurrencyID", &TLiteStaff::StaffCurrencyID)
      .Column("FStaffHoursPerMonth", &TLiteStaff::StaffHoursPerMonth)
      .Column("FStaffMinAge", &TLiteStaff::StaffMinAge)
      .Column("FStaffMaxAge", &TLiteStaff::StaffMaxAge)
      .Column("FStaffCountryID", &TLiteStaff::StaffCountryID)
      .Column("FStaffCityID", &TLiteStaff::StaffCityID)
      .Column("FStaffDistrictID", &TLiteStaff::StaffDistrictID)
      .Column("FStaffStreetID", &TLiteStaff::StaffStreetID)
      .Column("FStaffSubwayID", &TLiteStaff::StaffSubwayID)
      .Column("FStaffZipCodeID", &TLiteStaff::StaffZipCodeID)
      .Column("FStaffGender", &TLiteStaff::StaffGender)
      .Column("FStaffMaritalStatus", &TLiteStaff::StaffMaritalStatus)
      .Column("FStaffKids", &TLiteStaff::StaffKids)
      .Column("FStaffMilitaryReservist", &TLiteStaff::StaffMilitaryReservist)
      .Column("FStaffHealthCondition", &TLiteStaff::StaffHealthCondition)
      .Column("FStaffPersonalTransport", &TLiteStaff::StaffPersonalTransport)
      .Column("FStaffCriminalRecord", &TLiteStaff::StaffCriminalRecord)
      .Column("FStaffInfo", &TLiteStaff::StaffInfo)
      .Column("FStaffInfoData", &TLiteStaff::StaffInfoData)
      .Column("FKeyStaff", &TLiteStaff::KeyStaff);
  return table;
}

// Forty-three columns. Eight attributes are each followed by a FileName column and a FileData
// column with the same prefix: WorkerPassport, WorkerIdCode, and the six from WorkerMaritalStatus
// to WorkerCriminalRecord. WorkerPhotoName is followed by four photo data columns. Adding an
// attribute in the same style means adding all three columns in that order.
template <>
const orm::Table<TLiteWorker>& orm::MappingOf<TLiteWorker>() {
  // The FWorkerInfo column breaks the F-plus-public-name rule. It is bound to WorkerInfoData, and
  // PublicName("WorkerInfoData") states the public name explicitly. Renaming the member means
  // changing both the member pointer and that string, while the stored name FWorkerInfo stays as
  // it is.
  static const auto table = orm::Table<TLiteWorker>("TLiteWorker")
      .Column("FId", &TLiteWorker::Id)
      .Column("FWorkerName", &TLiteWorker::WorkerName)
      .Column("FWorkerGender", &TLiteWorker::WorkerGender)
      .Date("FWorkerBirthDate", &TLiteWorker::WorkerBirthDate)
      .Column("FWorkerPassport", &TLiteWorker::WorkerPassport)
      .Column("FWorkerPassportFileName", &TLiteWorker::WorkerPassportFileName)
      .Column("FWorkerPassportFileData", &TLiteWorker::WorkerPassportFileData)
      .Column("FWorkerIdCode", &TLiteWorker::WorkerIdCode)
      .Column("FWorkerIdCodeFileName", &TLiteWorker::WorkerIdCodeFileName)
      .Column("FWorkerIdCodeFileData", &TLiteWorker::WorkerIdCodeFileData)
      .Column("FWorkerPhotoName", &TLiteWorker::WorkerPhotoName)
      .Column("FWorkerPhotoData", &TLiteWorker::WorkerPhotoData)
      .Column("FWorkerPhotoData64", &TLiteWorker::WorkerPhotoData64)
      .Column("FWorkerPhotoData96", &TLiteWorker::WorkerPhotoData96)
      .Column("FWorkerPhotoData128", &TLiteWorker::WorkerPhotoData128)
      .Column("FWorkerMaritalStatus", &TLiteWorker::WorkerMaritalStatus)
      .Column("FWorkerMaritalStatusFileName", &TLiteWorker::WorkerMaritalStatusFileName)
      .Column("FWorkerMaritalStatusFileData", &TLiteWorker::WorkerMaritalStatusFileData)
      .Column("FWorkerKids", &TLiteWorker::WorkerKids)
      .Column("FWorkerKidsFileName", &TLiteWorker::WorkerKidsFileName)
      .Column("FWorkerKidsFileData", &TLiteWorker::WorkerKidsFileData)
      .Column("FWorkerMilitaryReservist", &TLiteWorker::WorkerMilitaryReservist)
      .Column("FWorkerMilitaryReservistFileName", &TLiteWorker::WorkerMilitaryReservistFileName)
      .Column("FWorkerMilitaryReservistFileData", &TLiteWorker::WorkerMilitaryReservistFileData)
      .Column("FWorkerHealthCondition", &TLiteWorker::WorkerHealthCondition)
      .Column("FWorkerHealthConditionFileName", &TLiteWorker::WorkerHealthConditionFileName)
      .Column("FWorkerHealthConditionFileData", &TLiteWorker::WorkerHealthConditionFileData)
      .Column("FWorkerPersonalTransport", &TLiteWorker::WorkerPersonalTransport)
      .Column("FWorkerPersonalTransportFileName", &TLiteWorker::WorkerPersonalTransportFileName)
      .Column("FWorkerPersonalTransportFileData", &TLiteWorker::WorkerPersonalTransportFileData)
      .Column("FWorkerCriminalRecord", &TLiteWorker::WorkerCriminalRecord)
      .Column("FWorkerCriminalRecordFileName", &TLiteWorker::WorkerCriminalRecordFileName)
      .Column("FWorkerCriminalRecordFileData", &TLiteWorker::WorkerCriminalRecordFileData)
      .Column("FWorkerCountryID", &TLiteWorker::WorkerCountryID)
      .Column("FWorkerCityID", &TLiteWorker::WorkerCityID)
      .Column("FWorkerDistrictID", &TLiteWorker::WorkerDistrictID)
      .Column("FWorkerStreetID", &TLiteWorker::WorkerStreetID)
      .Column("FWorkerSubwayID", &TLiteWorker::WorkerSubwayID)
      .Column("FWorkerZipCodeID", &TLiteWorker::WorkerZipCodeID)
      .Column("FWorkerHouse", &TLiteWorker::WorkerHouse)
      .Column("FWorkerFlat", &TLiteWorker::WorkerFlat)
      .Column("FWorkerInfo", &TLiteWorker::WorkerInfoData).PublicName("WorkerInfoData")
      .Column("FWorkerUserId", &TLiteWorker::WorkerUserId);
  return table;
}

template <>
const orm::Table<TLiteWorkerStaff>& orm::MappingOf<TLiteWorkerStaff>() {
  // Each row pairs a FWorkerId with a FStaffId and carries the two status columns. FEntryDate goes
  // through Date, as FWorkerBirthDate does in TLiteWorker.
  static const auto table = orm::Table<TLiteWorkerStaff>("TLiteWorkerStaff")
      .Column("FId", &TLiteWorkerStaff::Id)
      .Column("FWorkerId", &TLiteWorkerStaff::WorkerId)
      .Column("FStaffId", &TLiteWorkerStaff::StaffId)
      .Column("FWorkerStatus", &TLiteWorkerStaff::WorkerStatus)
      .Column("FCandidateStatus", &TLiteWorkerStaff::CandidateStatus)
      .Date("FEntryDate", &TLiteWorkerStaff::EntryDate);
  return table;
}

template <>
const orm::Table<TLiteWorkerContact>& orm::MappingOf<TLiteWorkerContact>() {
  // Contacts are kept in rows of their own, tied back by FWorkerId, rather than as columns of
  // TLiteWorker. The type, the contact and its info are plain columns.
  static const auto table = orm::Table<TLiteWorkerContact>("TLiteWorkerContact")
      .Column("FId", &TLiteWorkerContact::Id)
      .Column("FWorkerId", &TLiteWorkerContact::WorkerId)
      .Column("FContactType", &TLiteWorkerContact::ContactType)
      .Column("FContact", &TLiteWorkerContact::Contact)
      .Column("FContactInfo", &TLiteWorkerContact::ContactInfo);
  return table;
}

template <>
const orm::Table<TLiteUsersList>& orm::MappingOf<TLiteUsersList>() {
  // This table, TLiteWorker and TLiteWorkerContact are also in the server model, so the server
  // connection reads them through these same static mappings. FActionDateTime is the only DateTime
  // column among the organisation tables.
  static const auto table = orm::Table<TLiteUsersList>("TLiteUsersList")
      .Column("FId", &TLiteUsersList::Id)
      .Column("FUserName", &TLiteUsersList::UserName)
      .Column("FUserPassword", &TLiteUsersList::UserPassword)
      .Column("FUserType", &TLiteUsersList::UserType)
      .Column("FUserOnlineStatus", &TLiteUsersList::UserOnlineStatus)
      .DateTime("FActionDateTime", &TLiteUsersList::ActionDateTime);
  return table;
}

template <>
const orm::Table<TLiteUsersAccess>& orm::MappingOf<TLiteUsersAccess>() {
  // Access is granted per module here, not per item: FModuleID stands where the per-item tables
  // below have their item column.
  static const auto table = orm::Table<TLiteUsersAccess>("TLiteUsersAccess")
      .Column("FId", &TLiteUsersAccess::Id)
      .Column("FUserId", &TLiteUsersAccess::UserId)
      .Column("FModuleID", &TLiteUsersAccess::ModuleID)
      .Column("FAccessId", &TLiteUsersAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteOrgAccess>& orm::MappingOf<TLiteOrgAccess>() {
  // The first of twenty per-item access tables that share one shape: FId, the item's id column,
  // FUserId and FAccessId, in that order. Only the table name and the name of the item column
  // differ between them.
  static const auto table = orm::Table<TLiteOrgAccess>("TLiteOrgAccess")
      .Column("FId", &TLiteOrgAccess::Id)
      .Column("FOrgElementId", &TLiteOrgAccess::OrgElementId)
      .Column("FUserId", &TLiteOrgAccess::UserId)
      .Column("FAccessId", &TLiteOrgAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteWorkerAccess>& orm::MappingOf<TLiteWorkerAccess>() {
  // FWorkerId is also the name of a column in TLiteWorkerStaff and TLiteWorkerContact. Here it
  // belongs to this access table only.
  static const auto table = orm::Table<TLiteWorkerAccess>("TLiteWorkerAccess")
      .Column("FId", &TLiteWorkerAccess::Id)
      .Column("FWorkerId", &TLiteWorkerAccess::WorkerId)
      .Column("FUserId", &TLiteWorkerAccess::UserId)
      .Column("FAccessId", &TLiteWorkerAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteCompetenceAccess>& orm::MappingOf<TLiteCompetenceAccess>() {
  // The item column is FCompetenceID with a capital ID, copied from the member name. FProfessionID
  // and FPersonalQualityID below are written the same way, while the other access tables use Id.
  static const auto table = orm::Table<TLiteCompetenceAccess>("TLiteCompetenceAccess")
      .Column("FId", &TLiteCompetenceAccess::Id)
      .Column("FCompetenceID", &TLiteCompetenceAccess::CompetenceID)
      .Column("FUserId", &TLiteCompetenceAccess::UserId)
      .Column("FAccessId", &TLiteCompetenceAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteInfoAccess>& orm::MappingOf<TLiteInfoAccess>() {
  static const auto table = orm::Table<TLiteInfoAccess>("TLiteInfoAccess")
      .Column("FId", &TLiteInfoAccess::Id)
      .Column("FInfoId", &TLiteInfoAccess::InfoId)
      .Column("FUserId", &TLiteInfoAccess::UserId)
      .Column("FAccessId", &TLiteInfoAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteEnvironmentAccess>& orm::MappingOf<TLiteEnvironmentAccess>() {
  static const auto table = orm::Table<TLiteEnvironmentAccess>("TLiteEnvironmentAccess")
      .Column("FId", &TLiteEnvironmentAccess::Id)
      .Column("FEnvironmentId", &TLiteEnvironmentAccess::EnvironmentId)
      .Column("FUserId", &TLiteEnvironmentAccess::UserId)
      .Column("FAccessId", &TLiteEnvironmentAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteProcessAccess>& orm::MappingOf<TLiteProcessAccess>() {
  static const auto table = orm::Table<TLiteProcessAccess>("TLiteProcessAccess")
      .Column("FId", &TLiteProcessAccess::Id)
      .Column("FProcessId", &TLiteProcessAccess::ProcessId)
      .Column("FUserId", &TLiteProcessAccess::UserId)
      .Column("FAccessId", &TLiteProcessAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteDocumentAccess>& orm::MappingOf<TLiteDocumentAccess>() {
  static const auto table = orm::Table<TLiteDocumentAccess>("TLiteDocumentAccess")
      .Column("FId", &TLiteDocumentAccess::Id)
      .Column("FDocumentId", &TLiteDocumentAccess::DocumentId)
      .Column("FUserId", &TLiteDocumentAccess::UserId)
      .Column("FAccessId", &TLiteDocumentAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteRoleAccess>& orm::MappingOf<TLiteRoleAccess>() {
  static const auto table = orm::Table<TLiteRoleAccess>("TLiteRoleAccess")
      .Column("FId", &TLiteRoleAccess::Id)
      .Column("FRoleId", &TLiteRoleAccess::RoleId)
      .Column("FUserId", &TLiteRoleAccess::UserId)
      .Column("FAccessId", &TLiteRoleAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteResponsibleGroupAccess>& orm::MappingOf<TLiteResponsibleGroupAccess>() {
  static const auto table = orm::Table<TLiteResponsibleGroupAccess>("TLiteResponsibleGroupAccess")
      .Column("FId", &TLiteResponsibleGroupAccess::Id)
      .Column("FResponsibleGroupId", &TLiteResponsibleGroupAccess::ResponsibleGroupId)
      .Column("FUserId", &TLiteResponsibleGroupAccess::UserId)
      .Column("FAccessId", &TLiteResponsibleGroupAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteSubjectAccess>& orm::MappingOf<TLiteSubjectAccess>() {
  static const auto table = orm::Table<TLiteSubjectAccess>("TLiteSubjectAccess")
      .Column("FId", &TLiteSubjectAccess::Id)
      .Column("FSubjectId", &TLiteSubjectAccess::SubjectId)
      .Column("FUserId", &TLiteSubjectAccess::UserId)
      .Column("FAccessId", &TLiteSubjectAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteSoftAccess>& orm::MappingOf<TLiteSoftAccess>() {
  static const auto table = orm::Table<TLiteSoftAccess>("TLiteSoftAccess")
      .Column("FId", &TLiteSoftAccess::Id)
      .Column("FSoftId", &TLiteSoftAccess::SoftId)
      .Column("FUserId", &TLiteSoftAccess::UserId)
      .Column("FAccessId", &TLiteSoftAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteResourcesAccess>& orm::MappingOf<TLiteResourcesAccess>() {
  // The table name is plural, but the item column is the singular FResourceId, because the stored
  // name follows the member and not the table.
  static const auto table = orm::Table<TLiteResourcesAccess>("TLiteResourcesAccess")
      .Column("FId", &TLiteResourcesAccess::Id)
      .Column("FResourceId", &TLiteResourcesAccess::ResourceId)
      .Column("FUserId", &TLiteResourcesAccess::UserId)
      .Column("FAccessId", &TLiteResourcesAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteInteractionAccess>& orm::MappingOf<TLiteInteractionAccess>() {
  static const auto table = orm::Table<TLiteInteractionAccess>("TLiteInteractionAccess")
      .Column("FId", &TLiteInteractionAccess::Id)
      .Column("FInteractionId", &TLiteInteractionAccess::InteractionId)
      .Column("FUserId", &TLiteInteractionAccess::UserId)
      .Column("FAccessId", &TLiteInteractionAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteTemplateAccess>& orm::MappingOf<TLiteTemplateAccess>() {
  static const auto table = orm::Table<TLiteTemplateAccess>("TLiteTemplateAccess")
      .Column("FId", &TLiteTemplateAccess::Id)
      .Column("FTemplateId", &TLiteTemplateAccess::TemplateId)
      .Column("FUserId", &TLiteTemplateAccess::UserId)
      .Column("FAccessId", &TLiteTemplateAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteMovementAccess>& orm::MappingOf<TLiteMovementAccess>() {
  static const auto table = orm::Table<TLiteMovementAccess>("TLiteMovementAccess")
      .Column("FId", &TLiteMovementAccess::Id)
      .Column("FMovementId", &TLiteMovementAccess::MovementId)
      .Column("FUserId", &TLiteMovementAccess::UserId)
      .Column("FAccessId", &TLiteMovementAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteOrgChartAccess>& orm::MappingOf<TLiteOrgChartAccess>() {
  static const auto table = orm::Table<TLiteOrgChartAccess>("TLiteOrgChartAccess")
      .Column("FId", &TLiteOrgChartAccess::Id)
      .Column("FOrgChartId", &TLiteOrgChartAccess::OrgChartId)
      .Column("FUserId", &TLiteOrgChartAccess::UserId)
      .Column("FAccessId", &TLiteOrgChartAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteProfessionAccess>& orm::MappingOf<TLiteProfessionAccess>() {
  static const auto table = orm::Table<TLiteProfessionAccess>("TLiteProfessionAccess")
      .Column("FId", &TLiteProfessionAccess::Id)
      .Column("FProfessionID", &TLiteProfessionAccess::ProfessionID)
      .Column("FUserId", &TLiteProfessionAccess::UserId)
      .Column("FAccessId", &TLiteProfessionAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLitePersonalQualityAccess>& orm::MappingOf<TLitePersonalQualityAccess>() {
  static const auto table = orm::Table<TLitePersonalQualityAccess>("TLitePersonalQualityAccess")
      .Column("FId", &TLitePersonalQualityAccess::Id)
      .Column("FPersonalQualityID", &TLitePersonalQualityAccess::PersonalQualityID)
      .Column("FUserId", &TLitePersonalQualityAccess::UserId)
      .Column("FAccessId", &TLitePersonalQualityAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteUserReferencesAccess>& orm::MappingOf<TLiteUserReferencesAccess>() {
  // The item column is FReferenceId, not a name built from the table: as everywhere in this file,
  // only the member name decides it.
  static const auto table = orm::Table<TLiteUserReferencesAccess>("TLiteUserReferencesAccess")
      .Column("FId", &TLiteUserReferencesAccess::Id)
      .Column("FReferenceId", &TLiteUserReferencesAccess::ReferenceId)
      .Column("FUserId", &TLiteUserReferencesAccess::UserId)
      .Column("FAccessId", &TLiteUserReferencesAccess::AccessId);
  return table;
}

template <>
const orm::Table<TLiteUserElementAccess>& orm::MappingOf<TLiteUserElementAccess>() {
  // This is the last per-item access table. A new one would follow the same four-column chain, and
  // its type must also be added to TDefaultModel, whose Count is checked by a static_assert in
  // Entities.h.
  static const auto table = orm::Table<TLiteUserElementAccess>("TLiteUserElementAccess")
      .Column("FId", &TLiteUserElementAccess::Id)
      .Column("FUserElementId", &TLiteUserElementAccess::UserElementId)
      .Column("FUserId", &TLiteUserElementAccess::UserId)
      .Column("FAccessId", &TLiteUserElementAccess::AccessId);
  return table;
}
