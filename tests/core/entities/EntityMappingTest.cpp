// Every entity against the tables of the organisation database as the desktop program's schema has them:
// table name, column names in order, kinds, nullability and declared text widths. The expected side is written
// out here, table by table, and is not derived from the entity code.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/entities/Entities.h"
#include "platform/db/Connection.h"
#include "platform/orm/SQLGeneratorRegister.h"
#include "platform/orm/SchemaGenerator.h"

namespace {

// One line per entity: class, table, then the columns in order, each with its kind:
//   I integer, R real, B boolean, S text, S? optional text, D date-time, D? optional date, L blob;
//   a number after a text kind is a declared width other than DefaultStringColWidth.
constexpr const char* kExpectedTables = R"(
# Organisation entities
TLiteOrgTree LITE_ORG_TREE: ID I, ELEMENT_PARENT_ID I, ELEMENT_TYPE I, ELEMENT_NAME S, ELEMENT_COLOR I, ELEMENT_COMPANY_ID I, ELEMENT_SUBDIVISION_ID I, ELEMENT_ORDER I
TLiteStaff LITE_STAFF: ID I, STAFF_NAME S, ORG_ELEMENT_ID I, STAFF_WAGE_RATE R, STAFF_SALARY R, STAFF_HOURLY_WAGE R, STAFF_CURRENCY_ID I, STAFF_HOURS_PER_MONTH I, STAFF_MIN_AGE I, STAFF_MAX_AGE I, STAFF_COUNTRY_ID I, STAFF_CITY_ID I, STAFF_DISTRICT_ID I, STAFF_STREET_ID I, STAFF_SUBWAY_ID I, STAFF_ZIP_CODE_ID I, STAFF_GENDER I, STAFF_MARITAL_STATUS I, STAFF_KIDS I, STAFF_MILITARY_RESERVIST I, STAFF_HEALTH_CONDITION I, STAFF_PERSONAL_TRANSPORT I, STAFF_CRIMINAL_RECORD I, STAFF_INFO S?, STAFF_INFO_DATA L, KEY_STAFF B
TLiteWorker LITE_WORKER: ID I, WORKER_NAME S, WORKER_GENDER I, WORKER_BIRTH_DATE D?, WORKER_PASSPORT S?, WORKER_PASSPORT_FILE_NAME S?, WORKER_PASSPORT_FILE_DATA L, WORKER_ID_CODE S?, WORKER_ID_CODE_FILE_NAME S?, WORKER_ID_CODE_FILE_DATA L, WORKER_PHOTO_NAME S?, WORKER_PHOTO_DATA L, WORKER_PHOTO_DATA_64 L, WORKER_PHOTO_DATA_96 L, WORKER_PHOTO_DATA_128 L, WORKER_MARITAL_STATUS I, WORKER_MARITAL_STATUS_FILE_NAME S?, WORKER_MARITAL_STATUS_FILE_DATA L, WORKER_KIDS I, WORKER_KIDS_FILE_NAME S?, WORKER_KIDS_FILE_DATA L, WORKER_MILITARY_RESERVIST I, WORKER_MILITARY_RESERVIST_FILE_NAME S?, WORKER_MILITARY_RESERVIST_FILE_DATA L, WORKER_HEALTH_CONDITION I, WORKER_HEALTH_CONDITION_FILE_NAME S?, WORKER_HEALTH_CONDITION_FILE_DATA L, WORKER_PERSONAL_TRANSPORT I, WORKER_PERSONAL_TRANSPORT_FILE_NAME S?, WORKER_PERSONAL_TRANSPORT_FILE_DATA L, WORKER_CRIMINAL_RECORD I, WORKER_CRIMINAL_RECORD_FILE_NAME S?, WORKER_CRIMINAL_RECORD_FILE_DATA L, WORKER_COUNTRY_ID I, WORKER_CITY_ID I, WORKER_DISTRICT_ID I, WORKER_STREET_ID I, WORKER_SUBWAY_ID I, WORKER_ZIP_CODE_ID I, WORKER_HOUSE S?, WORKER_FLAT S?, WORKER_INFO L, WORKER_USER_ID I
TLiteWorkerStaff LITE_WORKER_STAFF: ID I, WORKER_ID I, STAFF_ID I, WORKER_STATUS I, CANDIDATE_STATUS I, ENTRY_DATE D?
TLiteWorkerContact LITE_WORKER_CONTACT: ID I, WORKER_ID I, CONTACT_TYPE I, CONTACT S?, CONTACT_INFO S?
TLiteUsersList LITE_USERS_LIST: ID I, USER_NAME S, USER_PASSWORD S?, USER_TYPE I, USER_ONLINE_STATUS I, ACTION_DATE_TIME D
TLiteUsersAccess LITE_USERS_ACCESS: ID I, USER_ID I, MODULE_ID I, ACCESS_ID I
# Per-item access rows
TLiteOrgAccess LITE_ORG_ACCESS: ID I, ORG_ELEMENT_ID I, USER_ID I, ACCESS_ID I
TLiteWorkerAccess LITE_WORKER_ACCESS: ID I, WORKER_ID I, USER_ID I, ACCESS_ID I
TLiteCompetenceAccess LITE_COMPETENCE_ACCESS: ID I, COMPETENCE_ID I, USER_ID I, ACCESS_ID I
TLiteInfoAccess LITE_INFO_ACCESS: ID I, INFO_ID I, USER_ID I, ACCESS_ID I
TLiteEnvironmentAccess LITE_ENVIRONMENT_ACCESS: ID I, ENVIRONMENT_ID I, USER_ID I, ACCESS_ID I
TLiteProcessAccess LITE_PROCESS_ACCESS: ID I, PROCESS_ID I, USER_ID I, ACCESS_ID I
TLiteDocumentAccess LITE_DOCUMENT_ACCESS: ID I, DOCUMENT_ID I, USER_ID I, ACCESS_ID I
TLiteRoleAccess LITE_ROLE_ACCESS: ID I, ROLE_ID I, USER_ID I, ACCESS_ID I
TLiteResponsibleGroupAccess LITE_RESPONSIBLE_GROUP_ACCESS: ID I, RESPONSIBLE_GROUP_ID I, USER_ID I, ACCESS_ID I
TLiteSubjectAccess LITE_SUBJECT_ACCESS: ID I, SUBJECT_ID I, USER_ID I, ACCESS_ID I
TLiteSoftAccess LITE_SOFT_ACCESS: ID I, SOFT_ID I, USER_ID I, ACCESS_ID I
TLiteResourcesAccess LITE_RESOURCES_ACCESS: ID I, RESOURCE_ID I, USER_ID I, ACCESS_ID I
TLiteInteractionAccess LITE_INTERACTION_ACCESS: ID I, INTERACTION_ID I, USER_ID I, ACCESS_ID I
TLiteTemplateAccess LITE_TEMPLATE_ACCESS: ID I, TEMPLATE_ID I, USER_ID I, ACCESS_ID I
TLiteMovementAccess LITE_MOVEMENT_ACCESS: ID I, MOVEMENT_ID I, USER_ID I, ACCESS_ID I
TLiteOrgChartAccess LITE_ORG_CHART_ACCESS: ID I, ORG_CHART_ID I, USER_ID I, ACCESS_ID I
TLiteProfessionAccess LITE_PROFESSION_ACCESS: ID I, PROFESSION_ID I, USER_ID I, ACCESS_ID I
TLitePersonalQualityAccess LITE_PERSONAL_QUALITY_ACCESS: ID I, PERSONAL_QUALITY_ID I, USER_ID I, ACCESS_ID I
TLiteUserReferencesAccess LITE_USER_REFERENCES_ACCESS: ID I, REFERENCE_ID I, USER_ID I, ACCESS_ID I
TLiteUserElementAccess LITE_USER_ELEMENT_ACCESS: ID I, USER_ELEMENT_ID I, USER_ID I, ACCESS_ID I
# Catalogues
TLiteCompetencies LITE_COMPETENCIES: ID I, COMPETENCE_NAME S, COMPETENCE_INFO_DATA L, ELEMENT_ORDER I
TLiteCompetenceCategory LITE_COMPETENCE_CATEGORY: ID I, COMPETENCE_ID I, CATEGORY_ID I
TLiteCompetenceCategories LITE_COMPETENCE_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteProfessions LITE_PROFESSIONS: ID I, PROFESSION_NAME S, PROFESSION_INFO_DATA L, ELEMENT_ORDER I
TLiteProfessionCategory LITE_PROFESSION_CATEGORY: ID I, PROFESSION_ID I, CATEGORY_ID I
TLiteProfessionCategories LITE_PROFESSION_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLitePersonalQualities LITE_PERSONAL_QUALITIES: ID I, PERSONAL_QUALITY_NAME S, PERSONAL_QUALITY_INFO_DATA L, ELEMENT_ORDER I
TLitePersonalQualityCategory LITE_PERSONAL_QUALITY_CATEGORY: ID I, PERSONAL_QUALITY_ID I, CATEGORY_ID I
TLitePersonalQualityCategories LITE_PERSONAL_QUALITY_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteInfo LITE_INFO: ID I, INFO_NAME S, INFO_DATA L, ELEMENT_ORDER I
TLiteInfoCategory LITE_INFO_CATEGORY: ID I, INFO_ID I, CATEGORY_ID I
TLiteInfoCategories LITE_INFO_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteEnvironments LITE_ENVIRONMENTS: ID I, ENVIRONMENT_NAME S, ENVIRONMENT_DATA L, ELEMENT_ORDER I
TLiteEnvironmentCategory LITE_ENVIRONMENT_CATEGORY: ID I, ENVIRONMENT_ID I, CATEGORY_ID I
TLiteEnvironmentCategories LITE_ENVIRONMENT_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteSubjects LITE_SUBJECTS: ID I, SUBJECT_NAME S, SUBJECT_STATUS I, SUBJECT_TYPE I, SUBJECT_CODE S?, SUBJECT_INFO_DATA L, ELEMENT_ORDER I
TLiteSubjectCategory LITE_SUBJECT_CATEGORY: ID I, SUBJECT_ID I, CATEGORY_ID I
TLiteSubjectCategories LITE_SUBJECT_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteSoft LITE_SOFT: ID I, SOFT_NAME S, SOFT_STATUS I, SOFT_TYPE I, SOFT_CODE S?, SOFT_INFO_DATA L, ELEMENT_ORDER I
TLiteSoftCategory LITE_SOFT_CATEGORY: ID I, SOFT_ID I, CATEGORY_ID I
TLiteSoftCategories LITE_SOFT_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteResources LITE_RESOURCES: ID I, RESOURCE_NAME S, RESOURCE_STATUS I, RESOURCE_TYPE I, RESOURCE_CODE S?, RESOURCE_UNIT_NAME S?, RESOURCE_CURRENCY_ID I, RESOURCE_PRICE_PER_UNIT R, RESOURCE_PRICE_PER_HOUR R, RESOURCE_INFO_DATA L, ELEMENT_ORDER I
TLiteResourcesCategory LITE_RESOURCES_CATEGORY: ID I, RESOURCE_ID I, CATEGORY_ID I
TLiteResourceCategories LITE_RESOURCE_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteResponsibleGroups LITE_RESPONSIBLE_GROUPS: ID I, RESPONSIBLE_GROUP_NAME S, RESPONSIBLE_GROUP_INFO_DATA L, ELEMENT_ORDER I
TLiteResponsibleGroupCategory LITE_RESPONSIBLE_GROUP_CATEGORY: ID I, RESPONSIBLE_GROUP_ID I, CATEGORY_ID I
TLiteResponsibleGroupCategories LITE_RESPONSIBLE_GROUP_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteResponsibleGroupMembers LITE_RESPONSIBLE_GROUP_MEMBERS: ID I, RESPONSIBLE_GROUP_ID I, ELEMENT_ID I, ELEMENT_TYPE_ID I
TLiteRoles LITE_ROLES: ID I, PARENT_ID I, ROLE_TYPE I, ROLE_NAME S, ROLE_CODE S?, ROLE_COLOR I, ROLE_INFO_DATA L, ROLE_ORDER I
TLiteRoleResponsible LITE_ROLE_RESPONSIBLE: ID I, ROLE_ID I, WORKER_ID I, ROLE_HOURLY_WAGE R, ROLE_CURRENCY_ID I
TLiteUserReferences LITE_USER_REFERENCES: ID I, REFERENCE_NAME S, REFERENCE_OBJECT_CODE I, REFERENCE_VIEW_TYPE I, ICON_TYPE I, ELEMENT_ORDER I
TLiteUserElements LITE_USER_ELEMENTS: ID I, ELEMENT_NAME S, ELEMENT_REFERENCE_ID I, ELEMENT_PARENT I, ELEMENT_ORDER I
TLiteUserElementCategories LITE_USER_ELEMENT_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, CATEGORY_REFERENCE_ID I, ELEMENT_ORDER I
TLiteUserElementCategory LITE_USER_ELEMENT_CATEGORY: ID I, USER_ELEMENT_ID I, CATEGORY_ID I
# Processes, schemes, documents, templates
TLiteProcesses LITE_PROCESSES: ID I, PROCESS_NAME S, CATEGORY_ID I, PROCESS_STATUS I, PROCESS_TYPE I, PROCESS_CODE S?, PROCESS_RESPOSPONSIBLE I, PROCESS_RESPOSPONSIBLE_TYPE I, PROCESS_FREQUENCY R, PROCESS_FREQUENCY_TYPE I, PROCESS_FREQUENCY_INCLUDE_WEEKENDS B, PROCESS_SAVE_HISTORY B, PROCESS_DATA L, PROCESS_DATE_TIME D, ELEMENT_ORDER I
TLiteProcessCategories LITE_PROCESS_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, CATEGORY_RESPONSIBLE I, CATEGORY_RESPOSPONSIBLE_TYPE I, CATEGORY_DATA L, ELEMENT_ORDER I
TLiteProcessFunctionsBlocks LITE_PROCESS_FUNCTIONS_BLOCKS: ID I, PROCESS_ID I, FUNCTION_NAME S?, FUNCTION_NUMBER S?, KEY_FUNCTION B, FREQUENCY I, DURATION I, ALLOWED_DURATION S?, FILE_ID S?, PICTURE_ID S?, CONTROLLER_ID I, CONTROLLER_TYPE S?, INFO S?, FUNCTION_TYPE I, STR_9 S?, STR_10 S?, STR_11 S?, STR_12 S?, STR_13 S?, STR_14 S?, STR_15 S?, STR_16 S?, STR_17 S?, STR_18 S?, STR_19 S?, STR_20 S?, STR_21 S?, STR_22 S?, STR_23 S?, STR_24 S?, STR_25 S?, STR_26 S?, STR_27 S?, STR_28 S?, STR_29 S?, STR_30 S?, FUNCTION_ID S?
TLiteProcessPostIDFunctionIDBlocks LITE_PROCESS_POST_IDFUNCTION_IDBLOCKS: ID I, PROCESS_ID I, POST_ID I, FUNCTION_ID S?
TLiteProcessRoleIDFunctionIDBlocks LITE_PROCESS_ROLE_IDFUNCTION_IDBLOCKS: ID I, PROCESS_ID I, ROLE_ID I, FUNCTION_ID S?
TLiteProcessResponsibleGroupsBlocks LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS: ID I, PROCESS_ID I, RESPONSIBLE_GROUP_ID I, GROUP_INTERACTION B, BLOCK_ID S?
TLiteProcessResponsibleGroupIDFunctionIDBlocks LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS: ID I, PROCESS_ID I, RESPONSIBLE_GROUP_BLOCK_ID S?, FUNCTION_ID S?
TLiteProcessDocumentsBlocks LITE_PROCESS_DOCUMENTS_BLOCKS: ID I, PROCESS_ID I, DOCUMENT_ID I, INTERACTION_ID I, BLOCK_ID S?
TLiteProcessDocumentIDFunctionIDBlocks LITE_PROCESS_DOCUMENT_IDFUNCTION_IDBLOCKS: ID I, PROCESS_ID I, DOCUMENT_BLOCK_ID S?, FUNCTION_ID S?
TLiteProcessDocumentGroupsBlocks LITE_PROCESS_DOCUMENT_GROUPS_BLOCKS: ID I, PROCESS_ID I, DOCUMENT_GROUP_ID I, INTERACTION_ID I, BLOCK_ID S?
TLiteProcessDocumentGroupIDFunctionIDBlocks LITE_PROCESS_DOCUMENT_GROUP_IDFUNCTION_IDBLOCKS: ID I, PROCESS_ID I, DOCUMENT_GROUP_BLOCK_ID S?, FUNCTION_ID S?
TLiteProcessFunctionFiles LITE_PROCESS_FUNCTION_FILES: ID I, FILE_NAME S, FILE_DATA L, USER_ID I, ACTION_DATE_TIME D
TLiteProcessFunctionPictures LITE_PROCESS_FUNCTION_PICTURES: ID I, FILE_NAME S, FILE_DATA L, USER_ID I, ACTION_DATE_TIME D
TLiteProcessFunctionTextData LITE_PROCESS_FUNCTION_TEXT_DATA: ID I, PROCESS_ID I, FUNCTION_ID S?, FILE_DATA L
TLiteInteractions LITE_INTERACTIONS: ID I, INTERACTION_NAME S, CATEGORY_ID I, INTERACTION_STATUS I, INTERACTION_DATA L, ELEMENT_ORDER I
TLiteInteractionCategories LITE_INTERACTION_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteMovements LITE_MOVEMENTS: ID I, MOVEMENT_NAME S, CATEGORY_ID I, MOVEMENT_STATUS I, MOVEMENT_ELEMENT_ID I, MOVEMENT_ELEMENT_TYPE_ID I, MOVEMENT_PROCESS_ID I, MOVEMENT_START_POINT S, MOVEMENT_DATA L, ELEMENT_ORDER I
TLiteMovementCategories LITE_MOVEMENT_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteOrgCharts LITE_ORG_CHARTS: ID I, ORG_CHART_NAME S, CATEGORY_ID I, ORG_CHART_STATUS I, ORG_CHART_ELEMENT_ID I, ORG_CHART_DATA L, ELEMENT_ORDER I
TLiteOrgChartCategories LITE_ORG_CHART_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteDocument LITE_DOCUMENT: ID I, DOCUMENT_NAME S, DOCUMENT_STATUS I, DOCUMENT_TYPE I, DOCUMENT_CODE S?, DOCUMENT_INFO_DATA L, ELEMENT_ORDER I
TLiteDocumentFiles LITE_DOCUMENT_FILES: ID I, DOCUMENT_ID I, FILE_NAME S, FILE_DATA L
TLiteDocumentResponsible LITE_DOCUMENT_RESPONSIBLE: ID I, DOCUMENT_ID I, ELEMENT_ID I, ELEMENT_TYPE_ID I
TLiteDocumentCategory LITE_DOCUMENT_CATEGORY: ID I, DOCUMENT_ID I, CATEGORY_ID I
TLiteDocCategories LITE_DOC_CATEGORIES: ID I, CATEGORY_PARENT_ID I, CATEGORY_NAME S, ELEMENT_ORDER I
TLiteTemplates LITE_TEMPLATES: ID I, TEMPLATE_NAME S, TEMPLATE_OBJECT I, TEMPLATE_STATUS I, TEMPLATE_DATA L
TLiteTemplateApplyList LITE_TEMPLATE_APPLY_LIST: ID I, TEMPLATE_ID I, ELEMENT_TYPE_ID I, ELEMENT_ID I
# Metrics and messages
TLiteUserFields LITE_USER_FIELDS: ID I, USER_FIELD_NAME S, USER_FIELD_OBJECT I, USER_FIELD_TYPE I, USER_FIELD_STR_ID S?, ELEMENT_ORDER I
TLiteUserFieldMetric LITE_USER_FIELD_METRIC: ID I, METRIC_UNIT_NAME S?, PLANNED_VALUE_AVAILABLE B, UPPER_VALUE_AVAILABLE B, LOWER_VALUE_AVAILABLE B, PLANNED_VALUE_DATA R, UPPER_VALUE_DATA R, LOWER_VALUE_DATA R, USER_FIELD_ID I, ELEMENT_ID I
TLiteUserFieldMetricTrigger LITE_USER_FIELD_METRIC_TRIGGER: ID I, TRIGGER_TYPE I, TRIGGER_START_DATE D, TRIGGER_END_DATE D, TRIGGER_FREQUENCY_DAYS I, TRIGGER_IGNORE_WEEKENDS B, MON B, TUE B, WED B, THU B, FRI B, SAT B, SUN B, N_1 B, N_2 B, N_3 B, N_4 B, N_5 B, N_6 B, N_7 B, N_8 B, N_9 B, N_10 B, N_11 B, N_12 B, N_13 B, N_14 B, N_15 B, N_16 B, N_17 B, N_18 B, N_19 B, N_20 B, N_21 B, N_22 B, N_23 B, N_24 B, N_25 B, N_26 B, N_27 B, N_28 B, N_29 B, N_30 B, N_31 B, LAST_DAY_OF_MONTH B, USER_FIELD_ID I, USER_FIELD_OBJECT I, ELEMENT_ID I, USER_ID I, ALLOWED_DELAY_DAYS I
TLiteUserFieldMetricDataReal LITE_USER_FIELD_METRIC_DATA_REAL: ID I, DATE_DATA D, USER_ID I, VALUE_DATA R, PLANNED_VALUE_DATA R, UPPER_VALUE_DATA R, LOWER_VALUE_DATA R, USER_FIELD_ID I, USER_FIELD_OBJECT I, ELEMENT_ID I
TLiteUserFieldMetricDataString LITE_USER_FIELD_METRIC_DATA_STRING: ID I, DATE_DATA D, USER_ID I, STRING_DATA S?, USER_FIELD_ID I, USER_FIELD_OBJECT I, ELEMENT_ID I
TLiteUserFieldMetricDataBoolean LITE_USER_FIELD_METRIC_DATA_BOOLEAN: ID I, DATE_DATA D, USER_ID I, BOOLEAN_DATA B, USER_FIELD_ID I, USER_FIELD_OBJECT I, ELEMENT_ID I
TLiteUserFieldMetricDataFile LITE_USER_FIELD_METRIC_DATA_FILE: ID I, DATE_DATA D, USER_ID I, FILE_NAME S?, FILE_DATA L, USER_FIELD_ID I, USER_FIELD_OBJECT I, ELEMENT_ID I
TLiteMessages LITE_MESSAGES: ID I, FROM_USER_ID I, TO_USER_ID I, FROM_MESSAGE_READ B, TO_MESSAGE_READ B, MESSAGE_NAME S?1000, CORPORATE_MESSAGE B, IMPORTANT_MESSAGE B, ELEMENT_TYPE I, ELEMENT_ID I, ACTION_DATE_TIME D
)";

// One column read from the table text. Kind keeps the letters of the code, and any digits after
// them go to Width. For example, "MESSAGE_NAME S?1000" gives Name "MESSAGE_NAME", Kind "S?" and
// Width 1000.
struct ExpectedColumn {
  std::string Name;
  std::string Kind;  // "I", "S?", ...
  int Width = 0;     // 0: DefaultStringColWidth
};

// One line of the table text. Columns keeps the order the line lists them in, and the tests
// compare that order position by position against the mapping and against the generated schema.
struct ExpectedTable {
  std::string Table;
  std::vector<ExpectedColumn> Columns;
};

// Parses kExpectedTables into a map from class name to table. Blank lines and lines opening with
// '#' are skipped. Each other line is split at its first ": " into a head and a body. The head is
// read by whitespace as class, then table. The body is split at commas, and each piece is read as
// name, then kind; stream extraction drops the space after each comma.
std::map<std::string, ExpectedTable> ParseExpected() {
  std::map<std::string, ExpectedTable> out;
  std::istringstream lines(kExpectedTables);
  std::string line;
  while (std::getline(lines, line)) {
    // The raw string opens with a newline, so the first line read is empty and is skipped here
    // along with the section headings.
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(": ");
    std::istringstream head(line.substr(0, colon));
    std::string cls;
    ExpectedTable t;
    head >> cls >> t.Table;
    std::istringstream body(line.substr(colon + 2));
    std::string item;
    // Splitting on ',' alone works because no column name or kind in the text holds a comma.
    while (std::getline(body, item, ',')) {
      std::istringstream one(item);
      ExpectedColumn c;
      std::string kind;
      one >> c.Name >> kind;
      // The first digit ends the kind letters. For "S?1000" it sits at index 2, so Width becomes
      // 1000 and kind is cut to "S?". A kind without digits keeps Width 0, which ExpectedColumns
      // treats as the default width.
      const auto digits = kind.find_first_of("0123456789");
      if (digits != std::string::npos) {
        c.Width = std::stoi(kind.substr(digits));
        kind.resize(digits);
      }
      c.Kind = kind;
      t.Columns.push_back(c);
    }
    // emplace keeps the first entry for a repeated class and returns false, so a class written
    // twice fails here instead of overwriting the first line. The map then also comes out short of
    // the 96 the first test asserts.
    EXPECT_TRUE(out.emplace(cls, t).second) << "expected table lists " << cls << " twice";
  }
  return out;
}

// Turns a mapped column into the code the table text uses. Only text and date kinds carry
// nullability in the code. A nullable integer, real, boolean or blob gets the same code as a
// required one, so for those kinds only the generated-schema test sees nullability. Int64, a
// nullable DateTime and a non-null Date give "I64", "DT?" and "DATE". No expected line uses these
// codes, so such a column fails both the line comparison and the kind totals.
std::string KindCode(const orm::ColumnInfo& c) {
  switch (c.Kind) {
    case orm::ColumnKind::Integer: return "I";
    case orm::ColumnKind::Int64: return "I64";
    case orm::ColumnKind::Float: return "R";
    case orm::ColumnKind::Boolean: return "B";
    case orm::ColumnKind::String: return c.Nullable ? "S?" : "S";
    case orm::ColumnKind::DateTime: return c.Nullable ? "DT?" : "D";
    case orm::ColumnKind::Date: return c.Nullable ? "D?" : "DATE";
    case orm::ColumnKind::Blob: return "L";
  }
  // Reached only for a Kind outside the listed enumerators; "?" matches no expected code.
  return "?";
}

// What the mapping of every entity of a model says, as one text per column: "NAME KIND[WIDTH]".
template <class Model>
std::map<std::string, std::pair<std::string, std::vector<std::string>>> Mapped(int defaultWidth) {
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> out;
  // ForEach calls the templated lambda once per entity type of Model. Results are keyed by
  // ClassName, so two entities reporting one class name leave a single entry, which the size check
  // in the first test catches.
  Model::ForEach([&]<class E>() {
    const orm::TableInfo& t = orm::MappingOf<E>();
    std::vector<std::string> cols;
    for (const auto& c : t.Columns()) {
      std::string s = c.ColumnName + " " + KindCode(c);
      // A width is appended only to text columns, and only when it differs from the default passed
      // in. This is the same rule ExpectedColumns applies. At 255, MESSAGE_NAME reads
      // "MESSAGE_NAME S?1000", while a default-width text reads just "S?".
      if (c.Kind == orm::ColumnKind::String && c.Width() != defaultWidth) s += std::to_string(c.Width());
      cols.push_back(s);
    }
    out[t.ClassName()] = {t.TableName(), cols};
  });
  return out;
}

// Builds the expected strings by the rule Mapped uses. Width 0 stands for the default and adds
// nothing. An explicit width equal to the current default also adds nothing, so both sides drop
// the number in the same cases.
std::vector<std::string> ExpectedColumns(const ExpectedTable& t, int defaultWidth) {
  std::vector<std::string> cols;
  for (const auto& c : t.Columns) {
    std::string s = c.Name + " " + c.Kind;
    if (c.Width != 0 && c.Width != defaultWidth) s += std::to_string(c.Width);
    cols.push_back(s);
  }
  return cols;
}

// Fixture for the tests of this file. TearDown restores the default text width to 255 after each
// test. This keeps the 300 set by the first test from reaching later tests, even when a failed
// ASSERT leaves that loop early.
class EntityMapping : public ::testing::Test {
 protected:
  void TearDown() override { orm::SetDefaultStringColWidth(255); }
};

TEST_F(EntityMapping, EveryEntityMatchesItsTable) {
  const auto expected = ParseExpected();
  // Checks the table text itself: a lost, added or merged line changes this count before any
  // entity is compared.
  ASSERT_EQ(expected.size(), 96u);
  // The text width follows [Settings] DefaultStringColWidth; the message pieces keep their own.
  for (int width : {255, 300}) {
    // The body runs at 255 and at 300. At 300, columns that follow the setting report width 300,
    // which equals the default, so no number is appended. A column that kept 255 would read "S255"
    // and fail. MESSAGE_NAME must still read "S?1000", so a width copied from the setting would
    // drop its suffix and fail.
    SCOPED_TRACE("DefaultStringColWidth " + std::to_string(width));
    orm::SetDefaultStringColWidth(width);
    // Mapped is rebuilt after each SetDefaultStringColWidth call, so the test requires MappingOf
    // to report the width set just before, not the one from the previous round.
    const auto mapped = Mapped<TDefaultModel>(width);
    // The map collapses repeated class names and grows with extra entities, so either shows up as
    // a count other than 96. Entities missing from the text are caught only by this count, because
    // the loop below walks the expected side.
    EXPECT_EQ(mapped.size(), 96u) << "an entity is listed twice in the default model";
    for (const auto& [cls, table] : expected) {
      SCOPED_TRACE(cls);
      const auto m = mapped.find(cls);
      // ASSERT returns from the whole test body, so a missing class at 255 also skips the round at
      // 300.
      ASSERT_NE(m, mapped.end()) << cls << " is not in the default model";
      EXPECT_EQ(m->second.first, table.Table);
      // Compares the whole ordered list. A renamed, missing, extra or reordered column, a wrong
      // kind or a wrong width each fail, with both lists printed.
      EXPECT_EQ(m->second.second, ExpectedColumns(table, width));
    }
  }
}

// Creates the tables of every TDefaultModel entity in an in-memory SQLite database through the
// registered "SQLite" generator. Each expected table is then read back column by column.
TEST_F(EntityMapping, GeneratedSchemaHasEveryColumnWithItsNullability) {
  // The schema made from the mappings, read back from SQLite: the columns in order, NOT NULL on every column
  // but optional texts, optional dates and blobs, and the key as the primary key.
  db::ConnectionParams p;
  p.ProviderName = "SQLite";
  p.Database = ":memory:";
  p.Options["ForceCreateDatabase"] = "True";
  db::Connection c = db::Connection::Open(p);
  std::vector<const orm::TableInfo*> tables;
  TDefaultModel::ForEach([&]<class E>() { tables.push_back(&orm::MappingOf<E>()); });
  orm::CreateTables(c, *orm::TSQLGeneratorRegister::Instance().GetGenerator("SQLite"), tables);
  for (const auto& [cls, table] : ParseExpected()) {
    SCOPED_TRACE(table.Table);
    const auto info = c.Query("SELECT name, \"notnull\", pk FROM pragma_table_info('" + table.Table + "') ORDER BY cid");
    // A table that was not created has no rows, so its count of 0 fails here, and the ASSERT ends
    // the test.
    ASSERT_EQ(info.size(), table.Columns.size());
    for (std::size_t i = 0; i < info.size(); ++i) {
      const ExpectedColumn& col = table.Columns[i];
      EXPECT_EQ(db::AsText(info[i][0]), col.Name);
      // For ID only the primary-key position is checked (pk 1, the first key column); its
      // nullability is not checked.
      if (col.Name == "ID") {
        EXPECT_EQ(db::AsInt64(info[i][2]), 1);
      } else {
        // Only optional texts, optional dates and blobs may hold NULL. Every other kind, including
        // plain "S" and "D", must be NOT NULL. notnull 0 means NULL is allowed.
        const bool nullable = col.Kind == "S?" || col.Kind == "D?" || col.Kind == "L";
        EXPECT_EQ(db::AsInt64(info[i][1]) == 0, nullable) << col.Name;
      }
    }
  }
}

// The totals are counted with KindCode over the mappings, not over the table text. An entity
// missing from the text is still counted, and a single column changing kind shifts two totals.
TEST_F(EntityMapping, ColumnTotalsByKind) {
  // The whole schema at a glance: 609 columns.
  std::map<std::string, int> byKind;
  TDefaultModel::ForEach([&]<class E>() {
    for (const auto& c : orm::MappingOf<E>().Columns()) ++byKind[KindCode(c)];
  });
  // 380 + 71 + 53 + 42 + 36 + 14 + 11 + 2 = 609. Any "I64", "DT?" or "DATE" column adds a key
  // absent here, so the maps differ.
  const std::map<std::string, int> expected = {{"I", 380}, {"S?", 71}, {"B", 53}, {"S", 42},
                                               {"L", 36},  {"R", 14},  {"D", 11}, {"D?", 2}};
  EXPECT_EQ(byKind, expected);
}

// For each entity, the key must be the first column by address, not just equal in value. It must
// be named ID and sit at Offset 0. Offsets must strictly rise, so the column list follows Offset
// order and no two columns share one.
TEST_F(EntityMapping, MembersAreMappedInDeclaredOrderWithTheKeyFirst) {
  TDefaultModel::ForEach([&]<class E>() {
    const orm::TableInfo& t = orm::MappingOf<E>();
    SCOPED_TRACE(t.ClassName());
    ASSERT_FALSE(t.Columns().empty());
    EXPECT_EQ(&t.Key(), &t.Columns().front());
    EXPECT_EQ(t.Key().ColumnName, "ID");
    EXPECT_EQ(t.Key().Offset, 0u);
    for (std::size_t i = 1; i < t.Columns().size(); ++i)
      EXPECT_LT(t.Columns()[i - 1].Offset, t.Columns()[i].Offset) << t.Columns()[i].PublicName;
    // Every stored name is "F" + the public name, except the worker's notes.
    for (const auto& c : t.Columns()) {
      // WorkerInfoData is stored as "FWorkerInfo", as the next test pins, so it alone is left out
      // of the "F" + public-name rule.
      if (c.PublicName != "WorkerInfoData") {
        EXPECT_EQ(c.StoredName, "F" + c.PublicName);
      }
    }
  });
}

// Spot checks where names do not follow one pattern. WorkerInfoData maps to WORKER_INFO and is
// stored as FWorkerInfo, and the all-lowercase "workerinfodata" still finds it through
// ColumnByName. The member n31 maps to N_31. The sequence of LITE_MESSAGES is "SEQ_" followed by
// the table name.
TEST_F(EntityMapping, PublicNamesAndStoredNamesThatDiffer) {
  const auto& worker = orm::MappingOf<TLiteWorker>();
  EXPECT_EQ(worker.ColumnOf(&TLiteWorker::WorkerInfoData).ColumnName, "WORKER_INFO");
  EXPECT_EQ(worker.ColumnOf(&TLiteWorker::WorkerInfoData).StoredName, "FWorkerInfo");
  EXPECT_EQ(worker.ColumnByName("workerinfodata").ColumnName, "WORKER_INFO");
  EXPECT_EQ(orm::MappingOf<TLiteUserFieldMetricTrigger>().ColumnOf(&TLiteUserFieldMetricTrigger::n31).ColumnName,
            "N_31");
  // The public name and the column name carry the same spelling, and the lookup has to use it as
  // written.
  EXPECT_EQ(orm::MappingOf<TLiteProcesses>().ColumnByName("ProcessResposponsible").ColumnName,
            "PROCESS_RESPOSPONSIBLE");
  EXPECT_EQ(orm::MappingOf<TLiteMessages>().SequenceName(), "SEQ_LITE_MESSAGES");
}

TEST_F(EntityMapping, ServerModelIsTheTenSharedClasses) {
  std::set<std::string> names;
  // Names go into a set, so only membership is compared: order and repeats within TServerModel are
  // not checked.
  TServerModel::ForEach([&]<class E>() {
    // The static_assert is checked at compile time for each E the server model passes. A server
    // entity outside the default model therefore stops the build instead of failing at run time.
    static_assert(DefaultModelEntity<E>);
    names.insert(orm::MappingOf<E>().ClassName());
  });
  const std::set<std::string> expected = {
      "TLiteUsersList", "TLiteWorker", "TLiteWorkerContact", "TLiteMessages", "TLiteUserFieldMetricTrigger",
      "TLiteUserFieldMetricDataReal", "TLiteUserFieldMetricDataString", "TLiteUserFieldMetricDataBoolean",
      "TLiteUserFieldMetricDataFile", "TLiteUserFields"};
  EXPECT_EQ(names, expected);
  // The concept holds for a server class and fails for an entity that is only in the default
  // model.
  static_assert(ServerModelEntity<TLiteWorker>);
  static_assert(!ServerModelEntity<TLiteOrgTree>);
}

}  // namespace
