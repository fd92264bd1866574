/*
 * Registers, for each catalogue row type, the database table it lives in and the column each of
 * its members maps to. Every table name equals its struct name, and every member of each struct is
 * mapped. Each MappingOf specialization builds its orm::Table once, in a function-local static
 * that C++ initialises thread-safely on the first call. It then returns a reference to that
 * object, so the reference stays valid after the call. Column names must match the member spelling
 * exactly, including ID versus Id.
 */
#include "core/entities/CatalogueEntities.h"

// Members in declared order; the stored name is "F" + the public name.

template <>
const orm::Table<TLiteCompetencies>& orm::MappingOf<TLiteCompetencies>() {
  // The competence item table has four columns in this order: key, name, a blob column and
  // FElementOrder.
  static const auto table = orm::Table<TLiteCompetencies>("TLiteCompetencies")
      .Column("FId", &TLiteCompetencies::Id)
      .Column("FCompetenceName", &TLiteCompetencies::CompetenceName)
      .Column("FCompetenceInfoData", &TLiteCompetencies::CompetenceInfoData)
      .Column("FElementOrder", &TLiteCompetencies::ElementOrder);
  // Every call returns this same static object, not a fresh copy.
  return table;
}

// In this link table, FCompetenceID has an upper-case ID while FCategoryId does not; each follows
// its member exactly as declared.
template <>
const orm::Table<TLiteCompetenceCategory>& orm::MappingOf<TLiteCompetenceCategory>() {
  // Three columns: the link row's own key and two int keys.
  static const auto table = orm::Table<TLiteCompetenceCategory>("TLiteCompetenceCategory")
      .Column("FId", &TLiteCompetenceCategory::Id)
      .Column("FCompetenceID", &TLiteCompetenceCategory::CompetenceID)
      .Column("FCategoryId", &TLiteCompetenceCategory::CategoryId);
  return table;
}

// The competence tree has the four-column layout that the other trees share, apart from the
// user-element tree.
template <>
const orm::Table<TLiteCompetenceCategories>& orm::MappingOf<TLiteCompetenceCategories>() {
  static const auto table = orm::Table<TLiteCompetenceCategories>("TLiteCompetenceCategories")
      .Column("FId", &TLiteCompetenceCategories::Id)
      .Column("FCategoryParentID", &TLiteCompetenceCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteCompetenceCategories::CategoryName)
      .Column("FElementOrder", &TLiteCompetenceCategories::ElementOrder);
  return table;
}

// Professions repeat the competence item layout with the Profession stem, including a
// FProfessionInfoData blob column.
template <>
const orm::Table<TLiteProfessions>& orm::MappingOf<TLiteProfessions>() {
  static const auto table = orm::Table<TLiteProfessions>("TLiteProfessions")
      .Column("FId", &TLiteProfessions::Id)
      .Column("FProfessionName", &TLiteProfessions::ProfessionName)
      .Column("FProfessionInfoData", &TLiteProfessions::ProfessionInfoData)
      .Column("FElementOrder", &TLiteProfessions::ElementOrder);
  return table;
}

// FProfessionID again mixes an upper-case ID with FCategoryId in the same table.
template <>
const orm::Table<TLiteProfessionCategory>& orm::MappingOf<TLiteProfessionCategory>() {
  static const auto table = orm::Table<TLiteProfessionCategory>("TLiteProfessionCategory")
      .Column("FId", &TLiteProfessionCategory::Id)
      .Column("FProfessionID", &TLiteProfessionCategory::ProfessionID)
      .Column("FCategoryId", &TLiteProfessionCategory::CategoryId);
  return table;
}

// The profession tree has the same four columns as the competence tree.
template <>
const orm::Table<TLiteProfessionCategories>& orm::MappingOf<TLiteProfessionCategories>() {
  static const auto table = orm::Table<TLiteProfessionCategories>("TLiteProfessionCategories")
      .Column("FId", &TLiteProfessionCategories::Id)
      .Column("FCategoryParentID", &TLiteProfessionCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteProfessionCategories::CategoryName)
      .Column("FElementOrder", &TLiteProfessionCategories::ElementOrder);
  return table;
}

// Personal qualities follow the same item layout, with FPersonalQualityInfoData as the blob
// column.
template <>
const orm::Table<TLitePersonalQualities>& orm::MappingOf<TLitePersonalQualities>() {
  static const auto table = orm::Table<TLitePersonalQualities>("TLitePersonalQualities")
      .Column("FId", &TLitePersonalQualities::Id)
      .Column("FPersonalQualityName", &TLitePersonalQualities::PersonalQualityName)
      .Column("FPersonalQualityInfoData", &TLitePersonalQualities::PersonalQualityInfoData)
      .Column("FElementOrder", &TLitePersonalQualities::ElementOrder);
  return table;
}

// FPersonalQualityID keeps the upper-case ID form used by the competence and profession links.
template <>
const orm::Table<TLitePersonalQualityCategory>& orm::MappingOf<TLitePersonalQualityCategory>() {
  static const auto table = orm::Table<TLitePersonalQualityCategory>("TLitePersonalQualityCategory")
      .Column("FId", &TLitePersonalQualityCategory::Id)
      .Column("FPersonalQualityID", &TLitePersonalQualityCategory::PersonalQualityID)
      .Column("FCategoryId", &TLitePersonalQualityCategory::CategoryId);
  return table;
}

// The personal-quality tree has the usual four tree columns.
template <>
const orm::Table<TLitePersonalQualityCategories>& orm::MappingOf<TLitePersonalQualityCategories>() {
  static const auto table = orm::Table<TLitePersonalQualityCategories>("TLitePersonalQualityCategories")
      .Column("FId", &TLitePersonalQualityCategories::Id)
      .Column("FCategoryParentID", &TLitePersonalQualityCategories::CategoryParentID)
      .Column("FCategoryName", &TLitePersonalQualityCategories::CategoryName)
      .Column("FElementOrder", &TLitePersonalQualityCategories::ElementOrder);
  return table;
}

// The oral-information item drops the repeated stem: its columns are FInfoName and FInfoData, not
// FInfoInfoData.
template <>
const orm::Table<TLiteInfo>& orm::MappingOf<TLiteInfo>() {
  static const auto table = orm::Table<TLiteInfo>("TLiteInfo")
      .Column("FId", &TLiteInfo::Id)
      .Column("FInfoName", &TLiteInfo::InfoName)
      .Column("FInfoData", &TLiteInfo::InfoData)
      .Column("FElementOrder", &TLiteInfo::ElementOrder);
  return table;
}

// Here the item key is FInfoId with a lower-case d, unlike the competence, profession and
// personal-quality links.
template <>
const orm::Table<TLiteInfoCategory>& orm::MappingOf<TLiteInfoCategory>() {
  static const auto table = orm::Table<TLiteInfoCategory>("TLiteInfoCategory")
      .Column("FId", &TLiteInfoCategory::Id)
      .Column("FInfoId", &TLiteInfoCategory::InfoId)
      .Column("FCategoryId", &TLiteInfoCategory::CategoryId);
  return table;
}

// The information tree has the standard tree layout.
template <>
const orm::Table<TLiteInfoCategories>& orm::MappingOf<TLiteInfoCategories>() {
  static const auto table = orm::Table<TLiteInfoCategories>("TLiteInfoCategories")
      .Column("FId", &TLiteInfoCategories::Id)
      .Column("FCategoryParentID", &TLiteInfoCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteInfoCategories::CategoryName)
      .Column("FElementOrder", &TLiteInfoCategories::ElementOrder);
  return table;
}

// The environment blob column is FEnvironmentData, without Info in its name.
template <>
const orm::Table<TLiteEnvironments>& orm::MappingOf<TLiteEnvironments>() {
  static const auto table = orm::Table<TLiteEnvironments>("TLiteEnvironments")
      .Column("FId", &TLiteEnvironments::Id)
      .Column("FEnvironmentName", &TLiteEnvironments::EnvironmentName)
      .Column("FEnvironmentData", &TLiteEnvironments::EnvironmentData)
      .Column("FElementOrder", &TLiteEnvironments::ElementOrder);
  return table;
}

// The link key is FEnvironmentId, with a lower-case d, like FInfoId.
template <>
const orm::Table<TLiteEnvironmentCategory>& orm::MappingOf<TLiteEnvironmentCategory>() {
  static const auto table = orm::Table<TLiteEnvironmentCategory>("TLiteEnvironmentCategory")
      .Column("FId", &TLiteEnvironmentCategory::Id)
      .Column("FEnvironmentId", &TLiteEnvironmentCategory::EnvironmentId)
      .Column("FCategoryId", &TLiteEnvironmentCategory::CategoryId);
  return table;
}

// The environment tree has the standard four tree columns.
template <>
const orm::Table<TLiteEnvironmentCategories>& orm::MappingOf<TLiteEnvironmentCategories>() {
  static const auto table = orm::Table<TLiteEnvironmentCategories>("TLiteEnvironmentCategories")
      .Column("FId", &TLiteEnvironmentCategories::Id)
      .Column("FCategoryParentID", &TLiteEnvironmentCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteEnvironmentCategories::CategoryName)
      .Column("FElementOrder", &TLiteEnvironmentCategories::ElementOrder);
  return table;
}

// Subjects add FSubjectStatus, FSubjectType and the optional FSubjectCode between the name and the
// blob, for seven columns.
template <>
const orm::Table<TLiteSubjects>& orm::MappingOf<TLiteSubjects>() {
  static const auto table = orm::Table<TLiteSubjects>("TLiteSubjects")
      .Column("FId", &TLiteSubjects::Id)
      .Column("FSubjectName", &TLiteSubjects::SubjectName)
      .Column("FSubjectStatus", &TLiteSubjects::SubjectStatus)
      .Column("FSubjectType", &TLiteSubjects::SubjectType)
      .Column("FSubjectCode", &TLiteSubjects::SubjectCode)
      .Column("FSubjectInfoData", &TLiteSubjects::SubjectInfoData)
      .Column("FElementOrder", &TLiteSubjects::ElementOrder);
  return table;
}

// The subject link uses FSubjectId, with a lower-case d.
template <>
const orm::Table<TLiteSubjectCategory>& orm::MappingOf<TLiteSubjectCategory>() {
  static const auto table = orm::Table<TLiteSubjectCategory>("TLiteSubjectCategory")
      .Column("FId", &TLiteSubjectCategory::Id)
      .Column("FSubjectId", &TLiteSubjectCategory::SubjectId)
      .Column("FCategoryId", &TLiteSubjectCategory::CategoryId);
  return table;
}

// The subject tree has the standard tree layout.
template <>
const orm::Table<TLiteSubjectCategories>& orm::MappingOf<TLiteSubjectCategories>() {
  static const auto table = orm::Table<TLiteSubjectCategories>("TLiteSubjectCategories")
      .Column("FId", &TLiteSubjectCategories::Id)
      .Column("FCategoryParentID", &TLiteSubjectCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteSubjectCategories::CategoryName)
      .Column("FElementOrder", &TLiteSubjectCategories::ElementOrder);
  return table;
}

// Software has the same seven-column shape as subjects, using the Soft stem throughout.
template <>
const orm::Table<TLiteSoft>& orm::MappingOf<TLiteSoft>() {
  static const auto table = orm::Table<TLiteSoft>("TLiteSoft")
      .Column("FId", &TLiteSoft::Id)
      .Column("FSoftName", &TLiteSoft::SoftName)
      .Column("FSoftStatus", &TLiteSoft::SoftStatus)
      .Column("FSoftType", &TLiteSoft::SoftType)
      .Column("FSoftCode", &TLiteSoft::SoftCode)
      .Column("FSoftInfoData", &TLiteSoft::SoftInfoData)
      .Column("FElementOrder", &TLiteSoft::ElementOrder);
  return table;
}

// The software link key is FSoftId.
template <>
const orm::Table<TLiteSoftCategory>& orm::MappingOf<TLiteSoftCategory>() {
  static const auto table = orm::Table<TLiteSoftCategory>("TLiteSoftCategory")
      .Column("FId", &TLiteSoftCategory::Id)
      .Column("FSoftId", &TLiteSoftCategory::SoftId)
      .Column("FCategoryId", &TLiteSoftCategory::CategoryId);
  return table;
}

// The software tree has the usual four tree columns.
template <>
const orm::Table<TLiteSoftCategories>& orm::MappingOf<TLiteSoftCategories>() {
  static const auto table = orm::Table<TLiteSoftCategories>("TLiteSoftCategories")
      .Column("FId", &TLiteSoftCategories::Id)
      .Column("FCategoryParentID", &TLiteSoftCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteSoftCategories::CategoryName)
      .Column("FElementOrder", &TLiteSoftCategories::ElementOrder);
  return table;
}

// The widest table, with eleven columns: after the code come the unit name, a currency key and two
// double prices, then the blob and FElementOrder.
template <>
const orm::Table<TLiteResources>& orm::MappingOf<TLiteResources>() {
  static const auto table = orm::Table<TLiteResources>("TLiteResources")
      .Column("FId", &TLiteResources::Id)
      .Column("FResourceName", &TLiteResources::ResourceName)
      .Column("FResourceStatus", &TLiteResources::ResourceStatus)
      .Column("FResourceType", &TLiteResources::ResourceType)
      .Column("FResourceCode", &TLiteResources::ResourceCode)
      .Column("FResourceUnitName", &TLiteResources::ResourceUnitName)
      .Column("FResourceCurrencyID", &TLiteResources::ResourceCurrencyID)
      .Column("FResourcePricePerUnit", &TLiteResources::ResourcePricePerUnit)
      .Column("FResourcePricePerHour", &TLiteResources::ResourcePricePerHour)
      .Column("FResourceInfoData", &TLiteResources::ResourceInfoData)
      .Column("FElementOrder", &TLiteResources::ElementOrder);
  return table;
}

// The table name uses the plural stem TLiteResourcesCategory, while the key column uses the
// singular stem FResourceId.
template <>
const orm::Table<TLiteResourcesCategory>& orm::MappingOf<TLiteResourcesCategory>() {
  static const auto table = orm::Table<TLiteResourcesCategory>("TLiteResourcesCategory")
      .Column("FId", &TLiteResourcesCategory::Id)
      .Column("FResourceId", &TLiteResourcesCategory::ResourceId)
      .Column("FCategoryId", &TLiteResourcesCategory::CategoryId);
  return table;
}

// The tree uses the singular stem TLiteResourceCategories; exchanging the two table names would
// point each type at the other's table.
template <>
const orm::Table<TLiteResourceCategories>& orm::MappingOf<TLiteResourceCategories>() {
  static const auto table = orm::Table<TLiteResourceCategories>("TLiteResourceCategories")
      .Column("FId", &TLiteResourceCategories::Id)
      .Column("FCategoryParentID", &TLiteResourceCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteResourceCategories::CategoryName)
      .Column("FElementOrder", &TLiteResourceCategories::ElementOrder);
  return table;
}

// Responsible groups follow the plain four-column item layout.
template <>
const orm::Table<TLiteResponsibleGroups>& orm::MappingOf<TLiteResponsibleGroups>() {
  static const auto table = orm::Table<TLiteResponsibleGroups>("TLiteResponsibleGroups")
      .Column("FId", &TLiteResponsibleGroups::Id)
      .Column("FResponsibleGroupName", &TLiteResponsibleGroups::ResponsibleGroupName)
      .Column("FResponsibleGroupInfoData", &TLiteResponsibleGroups::ResponsibleGroupInfoData)
      .Column("FElementOrder", &TLiteResponsibleGroups::ElementOrder);
  return table;
}

// The link key is FResponsibleGroupId.
template <>
const orm::Table<TLiteResponsibleGroupCategory>& orm::MappingOf<TLiteResponsibleGroupCategory>() {
  static const auto table = orm::Table<TLiteResponsibleGroupCategory>("TLiteResponsibleGroupCategory")
      .Column("FId", &TLiteResponsibleGroupCategory::Id)
      .Column("FResponsibleGroupId", &TLiteResponsibleGroupCategory::ResponsibleGroupId)
      .Column("FCategoryId", &TLiteResponsibleGroupCategory::CategoryId);
  return table;
}

// The responsible-group tree has the standard tree layout.
template <>
const orm::Table<TLiteResponsibleGroupCategories>& orm::MappingOf<TLiteResponsibleGroupCategories>() {
  static const auto table = orm::Table<TLiteResponsibleGroupCategories>("TLiteResponsibleGroupCategories")
      .Column("FId", &TLiteResponsibleGroupCategories::Id)
      .Column("FCategoryParentID", &TLiteResponsibleGroupCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteResponsibleGroupCategories::CategoryName)
      .Column("FElementOrder", &TLiteResponsibleGroupCategories::ElementOrder);
  return table;
}

// Members are not a category link: FElementId together with FElementTypeId decides which table the
// element key refers to.
template <>
const orm::Table<TLiteResponsibleGroupMembers>& orm::MappingOf<TLiteResponsibleGroupMembers>() {
  static const auto table = orm::Table<TLiteResponsibleGroupMembers>("TLiteResponsibleGroupMembers")
      .Column("FId", &TLiteResponsibleGroupMembers::Id)
      .Column("FResponsibleGroupId", &TLiteResponsibleGroupMembers::ResponsibleGroupId)
      .Column("FElementId", &TLiteResponsibleGroupMembers::ElementId)
      .Column("FElementTypeId", &TLiteResponsibleGroupMembers::ElementTypeId);
  return table;
}

// Roles keep their tree inside the item table itself. FParentId and FRoleOrder take the place of
// FCategoryParentID and FElementOrder, and FRoleType separates roles from groups.
template <>
const orm::Table<TLiteRoles>& orm::MappingOf<TLiteRoles>() {
  static const auto table = orm::Table<TLiteRoles>("TLiteRoles")
      .Column("FId", &TLiteRoles::Id)
      .Column("FParentId", &TLiteRoles::ParentId)
      .Column("FRoleType", &TLiteRoles::RoleType)
      .Column("FRoleName", &TLiteRoles::RoleName)
      .Column("FRoleCode", &TLiteRoles::RoleCode)
      .Column("FRoleColor", &TLiteRoles::RoleColor)
      .Column("FRoleInfoData", &TLiteRoles::RoleInfoData)
      .Column("FRoleOrder", &TLiteRoles::RoleOrder);
  return table;
}

// Role holders have two int keys, a double wage column and a currency key, but no order column.
template <>
const orm::Table<TLiteRoleResponsible>& orm::MappingOf<TLiteRoleResponsible>() {
  static const auto table = orm::Table<TLiteRoleResponsible>("TLiteRoleResponsible")
      .Column("FId", &TLiteRoleResponsible::Id)
      .Column("FRoleId", &TLiteRoleResponsible::RoleId)
      .Column("FWorkerId", &TLiteRoleResponsible::WorkerId)
      .Column("FRoleHourlyWage", &TLiteRoleResponsible::RoleHourlyWage)
      .Column("FRoleCurrencyID", &TLiteRoleResponsible::RoleCurrencyID);
  return table;
}

// User references have no blob column and no link table of their own; FIconType comes just before
// FElementOrder.
template <>
const orm::Table<TLiteUserReferences>& orm::MappingOf<TLiteUserReferences>() {
  static const auto table = orm::Table<TLiteUserReferences>("TLiteUserReferences")
      .Column("FId", &TLiteUserReferences::Id)
      .Column("FReferenceName", &TLiteUserReferences::ReferenceName)
      .Column("FReferenceObjectCode", &TLiteUserReferences::ReferenceObjectCode)
      .Column("FReferenceViewType", &TLiteUserReferences::ReferenceViewType)
      .Column("FIconType", &TLiteUserReferences::IconType)
      .Column("FElementOrder", &TLiteUserReferences::ElementOrder);
  return table;
}

// User elements map FElementReferenceId and FElementParent as plain int columns, with no blob.
template <>
const orm::Table<TLiteUserElements>& orm::MappingOf<TLiteUserElements>() {
  static const auto table = orm::Table<TLiteUserElements>("TLiteUserElements")
      .Column("FId", &TLiteUserElements::Id)
      .Column("FElementName", &TLiteUserElements::ElementName)
      .Column("FElementReferenceId", &TLiteUserElements::ElementReferenceId)
      .Column("FElementParent", &TLiteUserElements::ElementParent)
      .Column("FElementOrder", &TLiteUserElements::ElementOrder);
  return table;
}

// The shared tree is the only category tree with a fifth column, FCategoryReferenceId, placed
// before FElementOrder.
template <>
const orm::Table<TLiteUserElementCategories>& orm::MappingOf<TLiteUserElementCategories>() {
  static const auto table = orm::Table<TLiteUserElementCategories>("TLiteUserElementCategories")
      .Column("FId", &TLiteUserElementCategories::Id)
      .Column("FCategoryParentID", &TLiteUserElementCategories::CategoryParentID)
      .Column("FCategoryName", &TLiteUserElementCategories::CategoryName)
      .Column("FCategoryReferenceId", &TLiteUserElementCategories::CategoryReferenceId)
      .Column("FElementOrder", &TLiteUserElementCategories::ElementOrder);
  return table;
}

// FUserElementId is the item key in this link table.
template <>
const orm::Table<TLiteUserElementCategory>& orm::MappingOf<TLiteUserElementCategory>() {
  static const auto table = orm::Table<TLiteUserElementCategory>("TLiteUserElementCategory")
      .Column("FId", &TLiteUserElementCategory::Id)
      .Column("FUserElementId", &TLiteUserElementCategory::UserElementId)
      .Column("FCategoryId", &TLiteUserElementCategory::CategoryId);
  return table;
}
