/*
 * Declares plain row structs for the catalogue tables, with one member per mapped column and
 * defaults of 0 or empty, so a default-built row is fully initialised. It also declares the
 * MappingOf specializations that tie each struct to its table. Text that may be missing is
 * std::optional, free-form data is orm::TBlob, and the prices and the wage are double.
 */
#pragma once
// The catalogues: nine kinds of one pattern (item, link to a category, category tree), responsible-group
// members, the role tree with its holders, and the user-defined references with their elements.
// Their access rows are in OrgEntities.h.
#include <optional>
#include <string>

#include "platform/orm/Mapping.h"

// Competencies.
struct TLiteCompetencies {
  // Id stays 0 until it is set.
  int Id = 0;
  std::string CompetenceName;
  orm::TBlob CompetenceInfoData;
  int ElementOrder = 0;
};

struct TLiteCompetenceCategory {
  int Id = 0;
  // The upper-case ID spelling must stay, because the mapping's column name FCompetenceID follows
  // it.
  int CompetenceID = 0;
  int CategoryId = 0;
};

struct TLiteCompetenceCategories {
  int Id = 0;
  int CategoryParentID = 0;  // -1 at the top
  std::string CategoryName;
  int ElementOrder = 0;
};

// Professions.
struct TLiteProfessions {
  int Id = 0;
  std::string ProfessionName;
  orm::TBlob ProfessionInfoData;
  int ElementOrder = 0;
};

struct TLiteProfessionCategory {
  int Id = 0;
  // Same upper-case ID spelling as CompetenceID.
  int ProfessionID = 0;
  int CategoryId = 0;
};

struct TLiteProfessionCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Personal qualities.
struct TLitePersonalQualities {
  int Id = 0;
  std::string PersonalQualityName;
  orm::TBlob PersonalQualityInfoData;
  int ElementOrder = 0;
};

struct TLitePersonalQualityCategory {
  int Id = 0;
  // Same upper-case ID spelling; the later links switch to Id.
  int PersonalQualityID = 0;
  int CategoryId = 0;
};

struct TLitePersonalQualityCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Oral information.
struct TLiteInfo {
  int Id = 0;
  std::string InfoName;
  orm::TBlob InfoData;
  int ElementOrder = 0;
};

struct TLiteInfoCategory {
  int Id = 0;
  // Lower-case d, unlike the three link structs above.
  int InfoId = 0;
  int CategoryId = 0;
};

struct TLiteInfoCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// External environments.
struct TLiteEnvironments {
  int Id = 0;
  std::string EnvironmentName;
  orm::TBlob EnvironmentData;
  int ElementOrder = 0;
};

struct TLiteEnvironmentCategory {
  int Id = 0;
  int EnvironmentId = 0;
  int CategoryId = 0;
};

struct TLiteEnvironmentCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Subjects.
struct TLiteSubjects {
  int Id = 0;
  std::string SubjectName;
  int SubjectStatus = 0;
  int SubjectType = 0;
  // A subject may have no code at all, unlike SubjectName, which is a plain string.
  std::optional<std::string> SubjectCode;
  orm::TBlob SubjectInfoData;
  int ElementOrder = 0;
};

struct TLiteSubjectCategory {
  int Id = 0;
  int SubjectId = 0;
  int CategoryId = 0;
};

struct TLiteSubjectCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Software and databases.
struct TLiteSoft {
  int Id = 0;
  std::string SoftName;
  int SoftStatus = 0;
  int SoftType = 0;
  // Optional like SubjectCode.
  std::optional<std::string> SoftCode;
  orm::TBlob SoftInfoData;
  int ElementOrder = 0;
};

struct TLiteSoftCategory {
  int Id = 0;
  int SoftId = 0;
  int CategoryId = 0;
};

struct TLiteSoftCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Resources: the link table has the plural stem (LITE_RESOURCES_CATEGORY), the tree the singular one
// (LITE_RESOURCE_CATEGORIES).
struct TLiteResources {
  int Id = 0;
  std::string ResourceName;
  int ResourceStatus = 0;
  int ResourceType = 0;
  std::optional<std::string> ResourceCode;
  // Both the code and the unit name may be absent.
  std::optional<std::string> ResourceUnitName;
  int ResourceCurrencyID = 0;
  // double, so prices are exposed to floating-point rounding when summed or compared.
  double ResourcePricePerUnit = 0;
  double ResourcePricePerHour = 0;
  orm::TBlob ResourceInfoData;
  int ElementOrder = 0;
};

struct TLiteResourcesCategory {
  int Id = 0;
  int ResourceId = 0;
  int CategoryId = 0;
};

struct TLiteResourceCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// Responsible groups.
struct TLiteResponsibleGroups {
  int Id = 0;
  std::string ResponsibleGroupName;
  orm::TBlob ResponsibleGroupInfoData;
  int ElementOrder = 0;
};

struct TLiteResponsibleGroupCategory {
  int Id = 0;
  int ResponsibleGroupId = 0;
  int CategoryId = 0;
};

struct TLiteResponsibleGroupCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int ElementOrder = 0;
};

// ElementTypeId: 0 a post (TLiteOrgTree), 1 a role (TLiteRoles).
struct TLiteResponsibleGroupMembers {
  int Id = 0;
  int ResponsibleGroupId = 0;
  int ElementId = 0;
  int ElementTypeId = 0;
};

// The role tree. RoleType: 1 a role, 0 a role group (a folder).
struct TLiteRoles {
  int Id = 0;
  int ParentId = 0;  // -1 at the top
  int RoleType = 0;
  std::string RoleName;
  // A role may have no code.
  std::optional<std::string> RoleCode;
  int RoleColor = 0;
  orm::TBlob RoleInfoData;
  int RoleOrder = 0;
};

// A role held by a worker.
struct TLiteRoleResponsible {
  int Id = 0;
  int RoleId = 0;
  int WorkerId = 0;
  // double, like the resource prices.
  double RoleHourlyWage = 0;
  int RoleCurrencyID = 0;
};

// A catalogue the organisation defines itself; IconType 0..20.
struct TLiteUserReferences {
  int Id = 0;
  std::string ReferenceName;
  int ReferenceObjectCode = 0;
  int ReferenceViewType = 0;
  int IconType = 0;
  int ElementOrder = 0;
};

struct TLiteUserElements {
  int Id = 0;
  std::string ElementName;
  // Holds the Id of a TLiteUserReferences row, the same value that CategoryReferenceId holds in
  // the shared tree.
  int ElementReferenceId = 0;
  int ElementParent = 0;
  int ElementOrder = 0;
};

// All references share this tree; CategoryReferenceId tells them apart.
struct TLiteUserElementCategories {
  int Id = 0;
  int CategoryParentID = 0;
  std::string CategoryName;
  int CategoryReferenceId = 0;
  int ElementOrder = 0;
};

struct TLiteUserElementCategory {
  int Id = 0;
  int UserElementId = 0;
  int CategoryId = 0;
};

// Mapping tables (CatalogueEntities.cpp).
template <> const orm::Table<TLiteCompetencies>& orm::MappingOf<TLiteCompetencies>();
// These declarations must come before any use of MappingOf for these types, so the definitions in
// the .cpp are used instead of an instantiation of the primary template. A type declared here but
// not defined there fails at link time.
template <> const orm::Table<TLiteCompetenceCategory>& orm::MappingOf<TLiteCompetenceCategory>();
template <> const orm::Table<TLiteCompetenceCategories>& orm::MappingOf<TLiteCompetenceCategories>();
template <> const orm::Table<TLiteProfessions>& orm::MappingOf<TLiteProfessions>();
template <> const orm::Table<TLiteProfessionCategory>& orm::MappingOf<TLiteProfessionCategory>();
template <> const orm::Table<TLiteProfessionCategories>& orm::MappingOf<TLiteProfessionCategories>();
template <> const orm::Table<TLitePersonalQualities>& orm::MappingOf<TLitePersonalQualities>();
template <> const orm::Table<TLitePersonalQualityCategory>& orm::MappingOf<TLitePersonalQualityCategory>();
template <> const orm::Table<TLitePersonalQualityCategories>& orm::MappingOf<TLitePersonalQualityCategories>();
template <> const orm::Table<TLiteInfo>& orm::MappingOf<TLiteInfo>();
template <> const orm::Table<TLiteInfoCategory>& orm::MappingOf<TLiteInfoCategory>();
template <> const orm::Table<TLiteInfoCategories>& orm::MappingOf<TLiteInfoCategories>();
template <> const orm::Table<TLiteEnvironments>& orm::MappingOf<TLiteEnvironments>();
template <> const orm::Table<TLiteEnvironmentCategory>& orm::MappingOf<TLiteEnvironmentCategory>();
template <> const orm::Table<TLiteEnvironmentCategories>& orm::MappingOf<TLiteEnvironmentCategories>();
template <> const orm::Table<TLiteSubjects>& orm::MappingOf<TLiteSubjects>();
template <> const orm::Table<TLiteSubjectCategory>& orm::MappingOf<TLiteSubjectCategory>();
template <> const orm::Table<TLiteSubjectCategories>& orm::MappingOf<TLiteSubjectCategories>();
template <> const orm::Table<TLiteSoft>& orm::MappingOf<TLiteSoft>();
template <> const orm::Table<TLiteSoftCategory>& orm::MappingOf<TLiteSoftCategory>();
template <> const orm::Table<TLiteSoftCategories>& orm::MappingOf<TLiteSoftCategories>();
template <> const orm::Table<TLiteResources>& orm::MappingOf<TLiteResources>();
template <> const orm::Table<TLiteResourcesCategory>& orm::MappingOf<TLiteResourcesCategory>();
template <> const orm::Table<TLiteResourceCategories>& orm::MappingOf<TLiteResourceCategories>();
template <> const orm::Table<TLiteResponsibleGroups>& orm::MappingOf<TLiteResponsibleGroups>();
template <> const orm::Table<TLiteResponsibleGroupCategory>& orm::MappingOf<TLiteResponsibleGroupCategory>();
template <> const orm::Table<TLiteResponsibleGroupCategories>& orm::MappingOf<TLiteResponsibleGroupCategories>();
template <> const orm::Table<TLiteResponsibleGroupMembers>& orm::MappingOf<TLiteResponsibleGroupMembers>();
template <> const orm::Table<TLiteRoles>& orm::MappingOf<TLiteRoles>();
template <> const orm::Table<TLiteRoleResponsible>& orm::MappingOf<TLiteRoleResponsible>();
template <> const orm::Table<TLiteUserReferences>& orm::MappingOf<TLiteUserReferences>();
template <> const orm::Table<TLiteUserElements>& orm::MappingOf<TLiteUserElements>();
template <> const orm::Table<TLiteUserElementCategories>& orm::MappingOf<TLiteUserElementCategories>();
template <> const orm::Table<TLiteUserElementCategory>& orm::MappingOf<TLiteUserElementCategory>();
