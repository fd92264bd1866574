/*
 * Checks a whole organisation database through an open db::Connection, with two independent
 * passes. CheckTablesAndColumns visits each entity type that TDefaultModel::ForEach yields. For
 * each one it selects all of its mapped columns, so that a missing table or column surfaces as a
 * gtest failure, and it returns the tables that hold no rows. References builds a fixed list of
 * Reference rules, some written by hand and some generated by loops over tables of the same shape.
 * DanglingReferences turns each rule into one COUNT query and returns a message for every rule
 * that finds orphan rows or whose query fails. The functions keep no state between calls.
 */
#pragma once
// Checks of a whole organisation database: every table and column of the mapping exists, and every foreign id
// points at a row. The references are written out here from the meaning of each column.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/entities/Entities.h"
#include "platform/db/Connection.h"

namespace orgchecks {

// Every mapped column of every entity can be selected; returns the tables with no row.
inline std::vector<std::string> CheckTablesAndColumns(db::Connection& c) {
  // Collects the names of tables whose row count is zero; a table whose column select throws is
  // never counted, so it cannot appear here.
  std::vector<std::string> empty;
  TDefaultModel::ForEach([&]<class E>() {
    const orm::TableInfo& t = orm::MappingOf<E>();
    std::string columns;
    // Joins the mapped names with ", " and no leading separator, so columns ID, NAME, CODE give
    // "ID, NAME, CODE".
    for (const auto& col : t.Columns()) columns += (columns.empty() ? "" : ", ") + col.ColumnName;
    try {
      // The returned rows are discarded: the query exists only to make the database resolve every
      // mapped column name, so an unknown column raises DbError. It also requires every mapped
      // table to have an ID column.
      c.Query("SELECT " + columns + " FROM " + t.TableName() + " WHERE ID = 0");
      // This count runs only when the select above succeeded, because a throw jumps straight to
      // the handler.
      if (db::AsInt64(*c.QueryValue("SELECT COUNT(*) FROM " + t.TableName())) == 0) empty.push_back(t.TableName());
    } catch (const db::DbError& e) {
      // ADD_FAILURE records a non-fatal failure and returns, so ForEach goes on to the next entity
      // and one broken table does not hide the others.
      ADD_FAILURE() << t.TableName() << ": " << e.what();
    }
  });
  // Whether empty tables matter is left to the caller.
  return empty;
}

// A column whose value is the ID of a row of `target`, for the rows that `where` selects; -1 is "none" where
// allowed. A text column (block identifiers, file ids) is compared with the target's text column.
struct Reference {
  // Brace lists in References rely on this parameter order. The default Where "1=1" applies the
  // rule to every row, TargetColumn "ID" compares with the target's key, and an empty SameColumn
  // adds no second condition.
  Reference(std::string table, std::string column, std::string target, bool noneAllowed = false,
            std::string where = "1=1", std::string targetColumn = "ID", std::string sameColumn = "")
      : Table(std::move(table)), Column(std::move(column)), Target(std::move(target)), NoneAllowed(noneAllowed),
        Where(std::move(where)), TargetColumn(std::move(targetColumn)), SameColumn(std::move(sameColumn)) {}
  // The table holding the reference; DanglingReferences gives it the alias "s".
  std::string Table;
  // DanglingReferences uses any Column containing '(' verbatim; a plain name gets the "s." prefix.
  std::string Column;  // a column of Table, or an expression over the row "s"
  // The table the value is looked up in, aliased "t" inside the NOT EXISTS subquery.
  std::string Target;
  // When set, rows holding -1 are filtered out before the lookup, so -1 is never counted as
  // dangling.
  bool NoneAllowed;          // -1 means none
  // Pasted as SQL text inside parentheses, so an OR in it cannot loosen the conditions that
  // follow.
  std::string Where;         // which rows of Table the reference applies to
  // For block links this is FUNCTION_ID or BLOCK_ID rather than ID, because the row names the
  // block by its identifier.
  std::string TargetColumn;  // the column of Target it names
  // Empty disables the check; for metric rows it is USER_FIELD_OBJECT, and for block links it is
  // PROCESS_ID.
  std::string SameColumn;    // a column that must also be equal on both sides (PROCESS_ID for block names)
};

// The object-kind codes of metric values and triggers, with the table their element is in.
inline std::vector<std::pair<std::string, std::string>> ObjectKinds() {
  // Each pair is a SQL condition on USER_FIELD_OBJECT and the table whose ID the element column
  // must match. Codes 0, 1 and 2 all go to LITE_ORG_TREE, code 17 has no entry and so is checked
  // against no table, and every code above 19 goes to LITE_USER_ELEMENTS. No two conditions
  // overlap, so a row is checked against at most one table.
  return {{"USER_FIELD_OBJECT IN (0, 1, 2)", "LITE_ORG_TREE"}, {"USER_FIELD_OBJECT = 3", "LITE_WORKER"},
          {"USER_FIELD_OBJECT = 4", "LITE_DOCUMENT"},           {"USER_FIELD_OBJECT = 5", "LITE_SUBJECTS"},
          {"USER_FIELD_OBJECT = 6", "LITE_SOFT"},               {"USER_FIELD_OBJECT = 7", "LITE_RESOURCES"},
          {"USER_FIELD_OBJECT = 8", "LITE_ROLES"},              {"USER_FIELD_OBJECT = 9", "LITE_PROCESSES"},
          {"USER_FIELD_OBJECT = 10", "LITE_COMPETENCIES"},      {"USER_FIELD_OBJECT = 11", "LITE_INFO"},
          {"USER_FIELD_OBJECT = 12", "LITE_ENVIRONMENTS"},      {"USER_FIELD_OBJECT = 13", "LITE_RESPONSIBLE_GROUPS"},
          {"USER_FIELD_OBJECT = 14", "LITE_INTERACTIONS"},      {"USER_FIELD_OBJECT = 15", "LITE_MOVEMENTS"},
          {"USER_FIELD_OBJECT = 16", "LITE_ORG_CHARTS"},        {"USER_FIELD_OBJECT = 18", "LITE_PROFESSIONS"},
          {"USER_FIELD_OBJECT = 19", "LITE_PERSONAL_QUALITIES"}, {"USER_FIELD_OBJECT > 19", "LITE_USER_ELEMENTS"}};
}

// The rule list, in the order DanglingReferences reports it: hand-written rules first, then rules
// generated for block link tables, per-item access tables and metric tables.
inline std::vector<Reference> References() {
  // A column that holds ids of several tables appears once per type code, each with its own Where
  // filter. For example, a LITE_RESPONSIBLE_GROUP_MEMBERS row with ELEMENT_TYPE_ID = 1 is looked
  // up only in LITE_ROLES. Type codes that are not listed are not checked.
  std::vector<Reference> r = {
      {"LITE_ORG_TREE", "ELEMENT_PARENT_ID", "LITE_ORG_TREE", true},
      {"LITE_ORG_TREE", "ELEMENT_COMPANY_ID", "LITE_ORG_TREE", true},
      {"LITE_ORG_TREE", "ELEMENT_SUBDIVISION_ID", "LITE_ORG_TREE", true},
      {"LITE_STAFF", "ORG_ELEMENT_ID", "LITE_ORG_TREE"},
      {"LITE_WORKER", "WORKER_USER_ID", "LITE_USERS_LIST", true},
      {"LITE_WORKER_STAFF", "WORKER_ID", "LITE_WORKER"},
      {"LITE_WORKER_STAFF", "STAFF_ID", "LITE_STAFF"},
      {"LITE_WORKER_CONTACT", "WORKER_ID", "LITE_WORKER"},
      {"LITE_USERS_ACCESS", "USER_ID", "LITE_USERS_LIST"},
      // catalogues
      {"LITE_COMPETENCE_CATEGORY", "COMPETENCE_ID", "LITE_COMPETENCIES"},
      {"LITE_COMPETENCE_CATEGORY", "CATEGORY_ID", "LITE_COMPETENCE_CATEGORIES"},
      {"LITE_COMPETENCE_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_COMPETENCE_CATEGORIES", true},
      {"LITE_PROFESSION_CATEGORY", "PROFESSION_ID", "LITE_PROFESSIONS"},
      {"LITE_PROFESSION_CATEGORY", "CATEGORY_ID", "LITE_PROFESSION_CATEGORIES"},
      {"LITE_PROFESSION_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_PROFESSION_CATEGORIES", true},
      {"LITE_PERSONAL_QUALITY_CATEGORY", "PERSONAL_QUALITY_ID", "LITE_PERSONAL_QUALITIES"},
      {"LITE_PERSONAL_QUALITY_CATEGORY", "CATEGORY_ID", "LITE_PERSONAL_QUALITY_CATEGORIES"},
      {"LITE_PERSONAL_QUALITY_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_PERSONAL_QUALITY_CATEGORIES", true},
      {"LITE_INFO_CATEGORY", "INFO_ID", "LITE_INFO"},
      {"LITE_INFO_CATEGORY", "CATEGORY_ID", "LITE_INFO_CATEGORIES"},
      {"LITE_INFO_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_INFO_CATEGORIES", true},
      {"LITE_ENVIRONMENT_CATEGORY", "ENVIRONMENT_ID", "LITE_ENVIRONMENTS"},
      {"LITE_ENVIRONMENT_CATEGORY", "CATEGORY_ID", "LITE_ENVIRONMENT_CATEGORIES"},
      {"LITE_ENVIRONMENT_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_ENVIRONMENT_CATEGORIES", true},
      {"LITE_SUBJECT_CATEGORY", "SUBJECT_ID", "LITE_SUBJECTS"},
      {"LITE_SUBJECT_CATEGORY", "CATEGORY_ID", "LITE_SUBJECT_CATEGORIES"},
      {"LITE_SUBJECT_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_SUBJECT_CATEGORIES", true},
      {"LITE_SOFT_CATEGORY", "SOFT_ID", "LITE_SOFT"},
      {"LITE_SOFT_CATEGORY", "CATEGORY_ID", "LITE_SOFT_CATEGORIES"},
      {"LITE_SOFT_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_SOFT_CATEGORIES", true},
      {"LITE_RESOURCES_CATEGORY", "RESOURCE_ID", "LITE_RESOURCES"},
      {"LITE_RESOURCES_CATEGORY", "CATEGORY_ID", "LITE_RESOURCE_CATEGORIES"},
      {"LITE_RESOURCE_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_RESOURCE_CATEGORIES", true},
      {"LITE_RESPONSIBLE_GROUP_CATEGORY", "RESPONSIBLE_GROUP_ID", "LITE_RESPONSIBLE_GROUPS"},
      {"LITE_RESPONSIBLE_GROUP_CATEGORY", "CATEGORY_ID", "LITE_RESPONSIBLE_GROUP_CATEGORIES"},
      {"LITE_RESPONSIBLE_GROUP_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_RESPONSIBLE_GROUP_CATEGORIES", true},
      {"LITE_RESPONSIBLE_GROUP_MEMBERS", "RESPONSIBLE_GROUP_ID", "LITE_RESPONSIBLE_GROUPS"},
      {"LITE_RESPONSIBLE_GROUP_MEMBERS", "ELEMENT_ID", "LITE_ORG_TREE", false, "ELEMENT_TYPE_ID = 0"},
      {"LITE_RESPONSIBLE_GROUP_MEMBERS", "ELEMENT_ID", "LITE_ROLES", false, "ELEMENT_TYPE_ID = 1"},
      {"LITE_ROLES", "PARENT_ID", "LITE_ROLES", true},
      {"LITE_ROLE_RESPONSIBLE", "ROLE_ID", "LITE_ROLES"},
      {"LITE_ROLE_RESPONSIBLE", "WORKER_ID", "LITE_WORKER"},
      {"LITE_USER_ELEMENTS", "ELEMENT_REFERENCE_ID", "LITE_USER_REFERENCES"},
      {"LITE_USER_ELEMENT_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_USER_ELEMENT_CATEGORIES", true},
      {"LITE_USER_ELEMENT_CATEGORIES", "CATEGORY_REFERENCE_ID", "LITE_USER_REFERENCES"},
      {"LITE_USER_ELEMENT_CATEGORY", "USER_ELEMENT_ID", "LITE_USER_ELEMENTS"},
      {"LITE_USER_ELEMENT_CATEGORY", "CATEGORY_ID", "LITE_USER_ELEMENT_CATEGORIES"},
      // processes: responsibles by their codes (0 post, 1 role, 3 responsible group)
      {"LITE_PROCESSES", "CATEGORY_ID", "LITE_PROCESS_CATEGORIES", true},
      {"LITE_PROCESSES", "PROCESS_RESPOSPONSIBLE", "LITE_ORG_TREE", false, "PROCESS_RESPOSPONSIBLE_TYPE = 0"},
      {"LITE_PROCESSES", "PROCESS_RESPOSPONSIBLE", "LITE_ROLES", false, "PROCESS_RESPOSPONSIBLE_TYPE = 1"},
      {"LITE_PROCESSES", "PROCESS_RESPOSPONSIBLE", "LITE_RESPONSIBLE_GROUPS", false, "PROCESS_RESPOSPONSIBLE_TYPE = 3"},
      {"LITE_PROCESS_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_PROCESS_CATEGORIES", true},
      {"LITE_PROCESS_CATEGORIES", "CATEGORY_RESPONSIBLE", "LITE_ORG_TREE", false, "CATEGORY_RESPOSPONSIBLE_TYPE = 0"},
      {"LITE_PROCESS_CATEGORIES", "CATEGORY_RESPONSIBLE", "LITE_ROLES", false, "CATEGORY_RESPOSPONSIBLE_TYPE = 1"},
      {"LITE_PROCESS_CATEGORIES", "CATEGORY_RESPONSIBLE", "LITE_RESPONSIBLE_GROUPS", false, "CATEGORY_RESPOSPONSIBLE_TYPE = 3"},
      {"LITE_PROCESS_FUNCTIONS_BLOCKS", "PROCESS_ID", "LITE_PROCESSES"},
      {"LITE_PROCESS_FUNCTIONS_BLOCKS", "CONTROLLER_ID", "LITE_ORG_TREE", false, "CONTROLLER_TYPE = '0'"},
      {"LITE_PROCESS_FUNCTIONS_BLOCKS", "CONTROLLER_ID", "LITE_ROLES", false, "CONTROLLER_TYPE = '1'"},
      {"LITE_PROCESS_FUNCTIONS_BLOCKS", "CONTROLLER_ID", "LITE_RESPONSIBLE_GROUPS", false, "CONTROLLER_TYPE = '3'"},
      {"LITE_PROCESS_FUNCTIONS_BLOCKS", "CAST(s.FILE_ID AS INTEGER)", "LITE_PROCESS_FUNCTION_FILES", false,
       "FILE_ID IS NOT NULL AND FILE_ID <> ''"},
      {"LITE_PROCESS_FUNCTIONS_BLOCKS", "CAST(s.PICTURE_ID AS INTEGER)", "LITE_PROCESS_FUNCTION_PICTURES", false,
       "PICTURE_ID IS NOT NULL AND PICTURE_ID <> ''"},
      {"LITE_PROCESS_FUNCTION_FILES", "USER_ID", "LITE_USERS_LIST"},
      {"LITE_PROCESS_FUNCTION_PICTURES", "USER_ID", "LITE_USERS_LIST"},
      {"LITE_INTERACTIONS", "CATEGORY_ID", "LITE_INTERACTION_CATEGORIES", true},
      {"LITE_INTERACTION_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_INTERACTION_CATEGORIES", true},
      {"LITE_MOVEMENTS", "CATEGORY_ID", "LITE_MOVEMENT_CATEGORIES", true},
      {"LITE_MOVEMENTS", "MOVEMENT_PROCESS_ID", "LITE_PROCESSES", true},
      {"LITE_MOVEMENT_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_MOVEMENT_CATEGORIES", true},
      {"LITE_ORG_CHARTS", "CATEGORY_ID", "LITE_ORG_CHART_CATEGORIES", true},
      {"LITE_ORG_CHARTS", "ORG_CHART_ELEMENT_ID", "LITE_ORG_TREE", true},
      {"LITE_ORG_CHART_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_ORG_CHART_CATEGORIES", true},
      // documents (responsibles: 0 worker, 1 post, 2 role)
      {"LITE_DOCUMENT_FILES", "DOCUMENT_ID", "LITE_DOCUMENT"},
      {"LITE_DOCUMENT_RESPONSIBLE", "DOCUMENT_ID", "LITE_DOCUMENT"},
      {"LITE_DOCUMENT_RESPONSIBLE", "ELEMENT_ID", "LITE_WORKER", false, "ELEMENT_TYPE_ID = 0"},
      {"LITE_DOCUMENT_RESPONSIBLE", "ELEMENT_ID", "LITE_ORG_TREE", false, "ELEMENT_TYPE_ID = 1"},
      {"LITE_DOCUMENT_RESPONSIBLE", "ELEMENT_ID", "LITE_ROLES", false, "ELEMENT_TYPE_ID = 2"},
      {"LITE_DOCUMENT_CATEGORY", "DOCUMENT_ID", "LITE_DOCUMENT"},
      {"LITE_DOCUMENT_CATEGORY", "CATEGORY_ID", "LITE_DOC_CATEGORIES"},
      {"LITE_DOC_CATEGORIES", "CATEGORY_PARENT_ID", "LITE_DOC_CATEGORIES", true},
      // templates: the rules whose element is a row of a known table
      {"LITE_TEMPLATE_APPLY_LIST", "TEMPLATE_ID", "LITE_TEMPLATES"},
      {"LITE_TEMPLATE_APPLY_LIST", "ELEMENT_ID", "LITE_ORG_TREE", true, "ELEMENT_TYPE_ID IN (0, 1, 2)"},
      {"LITE_TEMPLATE_APPLY_LIST", "ELEMENT_ID", "LITE_WORKER", true, "ELEMENT_TYPE_ID = 4"},
      {"LITE_TEMPLATE_APPLY_LIST", "ELEMENT_ID", "LITE_DOCUMENT", true, "ELEMENT_TYPE_ID = 5"},
      {"LITE_TEMPLATE_APPLY_LIST", "ELEMENT_ID", "LITE_DOC_CATEGORIES", true, "ELEMENT_TYPE_ID = 6"},
      {"LITE_TEMPLATE_APPLY_LIST", "ELEMENT_ID", "LITE_PROCESSES", true, "ELEMENT_TYPE_ID = 15"},
      {"LITE_TEMPLATE_APPLY_LIST", "ELEMENT_ID", "LITE_PROCESS_CATEGORIES", true, "ELEMENT_TYPE_ID = 16"},
      // metrics and messages
      {"LITE_USER_FIELD_METRIC", "USER_FIELD_ID", "LITE_USER_FIELDS"},
      {"LITE_MESSAGES", "FROM_USER_ID", "LITE_USERS_LIST"},
      {"LITE_MESSAGES", "TO_USER_ID", "LITE_USERS_LIST"},
  };
  // Links between blocks of one process, by block identifier.
  const std::pair<const char*, const char*> functionLinks[] = {
      {"LITE_PROCESS_POST_IDFUNCTION_IDBLOCKS", "FUNCTION_ID"},
      {"LITE_PROCESS_ROLE_IDFUNCTION_IDBLOCKS", "FUNCTION_ID"},
      {"LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS", "FUNCTION_ID"},
      {"LITE_PROCESS_DOCUMENT_IDFUNCTION_IDBLOCKS", "FUNCTION_ID"},
      {"LITE_PROCESS_DOCUMENT_GROUP_IDFUNCTION_IDBLOCKS", "FUNCTION_ID"},
      {"LITE_PROCESS_FUNCTION_TEXT_DATA", "FUNCTION_ID"}};
  // Each link table gets two rules: PROCESS_ID must name a process, and the function column must
  // match a FUNCTION_ID of a block in the same process. For example, a row with PROCESS_ID 5
  // passes only if LITE_PROCESS_FUNCTIONS_BLOCKS has that FUNCTION_ID with PROCESS_ID 5, and the
  // same identifier in process 6 does not count.
  for (const auto& [table, column] : functionLinks) {
    r.push_back({table, "PROCESS_ID", "LITE_PROCESSES"});
    r.push_back({table, column, "LITE_PROCESS_FUNCTIONS_BLOCKS", false, "1=1", "FUNCTION_ID", "PROCESS_ID"});
  }
  // Only these two link tables have POST_ID and ROLE_ID, so these rules are added outside the
  // loop.
  r.push_back({"LITE_PROCESS_POST_IDFUNCTION_IDBLOCKS", "POST_ID", "LITE_ORG_TREE"});
  r.push_back({"LITE_PROCESS_ROLE_IDFUNCTION_IDBLOCKS", "ROLE_ID", "LITE_ROLES"});
  r.push_back({"LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS", "PROCESS_ID", "LITE_PROCESSES"});
  r.push_back({"LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS", "RESPONSIBLE_GROUP_ID", "LITE_RESPONSIBLE_GROUPS"});
  r.push_back({"LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS", "RESPONSIBLE_GROUP_BLOCK_ID",
               "LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS", false, "1=1", "BLOCK_ID", "PROCESS_ID"});
  r.push_back({"LITE_PROCESS_DOCUMENTS_BLOCKS", "PROCESS_ID", "LITE_PROCESSES"});
  // A document block may hold -1 here, meaning it names no document.
  r.push_back({"LITE_PROCESS_DOCUMENTS_BLOCKS", "DOCUMENT_ID", "LITE_DOCUMENT", true});
  r.push_back({"LITE_PROCESS_DOCUMENT_IDFUNCTION_IDBLOCKS", "DOCUMENT_BLOCK_ID", "LITE_PROCESS_DOCUMENTS_BLOCKS",
               false, "1=1", "BLOCK_ID", "PROCESS_ID"});
  r.push_back({"LITE_PROCESS_DOCUMENT_GROUPS_BLOCKS", "PROCESS_ID", "LITE_PROCESSES"});
  r.push_back({"LITE_PROCESS_DOCUMENT_GROUPS_BLOCKS", "DOCUMENT_GROUP_ID", "LITE_DOC_CATEGORIES", true});
  r.push_back({"LITE_PROCESS_DOCUMENT_GROUP_IDFUNCTION_IDBLOCKS", "DOCUMENT_GROUP_BLOCK_ID",
               "LITE_PROCESS_DOCUMENT_GROUPS_BLOCKS", false, "1=1", "BLOCK_ID", "PROCESS_ID"});
  // Per-item access rows: the item and the user.
  const std::pair<const char*, std::pair<const char*, const char*>> access[] = {
      {"LITE_ORG_ACCESS", {"ORG_ELEMENT_ID", "LITE_ORG_TREE"}},
      {"LITE_WORKER_ACCESS", {"WORKER_ID", "LITE_WORKER"}},
      {"LITE_COMPETENCE_ACCESS", {"COMPETENCE_ID", "LITE_COMPETENCIES"}},
      {"LITE_INFO_ACCESS", {"INFO_ID", "LITE_INFO"}},
      {"LITE_ENVIRONMENT_ACCESS", {"ENVIRONMENT_ID", "LITE_ENVIRONMENTS"}},
      {"LITE_PROCESS_ACCESS", {"PROCESS_ID", "LITE_PROCESSES"}},
      {"LITE_DOCUMENT_ACCESS", {"DOCUMENT_ID", "LITE_DOCUMENT"}},
      {"LITE_ROLE_ACCESS", {"ROLE_ID", "LITE_ROLES"}},
      {"LITE_RESPONSIBLE_GROUP_ACCESS", {"RESPONSIBLE_GROUP_ID", "LITE_RESPONSIBLE_GROUPS"}},
      {"LITE_SUBJECT_ACCESS", {"SUBJECT_ID", "LITE_SUBJECTS"}},
      {"LITE_SOFT_ACCESS", {"SOFT_ID", "LITE_SOFT"}},
      {"LITE_RESOURCES_ACCESS", {"RESOURCE_ID", "LITE_RESOURCES"}},
      {"LITE_INTERACTION_ACCESS", {"INTERACTION_ID", "LITE_INTERACTIONS"}},
      {"LITE_TEMPLATE_ACCESS", {"TEMPLATE_ID", "LITE_TEMPLATES"}},
      {"LITE_MOVEMENT_ACCESS", {"MOVEMENT_ID", "LITE_MOVEMENTS"}},
      {"LITE_ORG_CHART_ACCESS", {"ORG_CHART_ID", "LITE_ORG_CHARTS"}},
      {"LITE_PROFESSION_ACCESS", {"PROFESSION_ID", "LITE_PROFESSIONS"}},
      {"LITE_PERSONAL_QUALITY_ACCESS", {"PERSONAL_QUALITY_ID", "LITE_PERSONAL_QUALITIES"}},
      {"LITE_USER_REFERENCES_ACCESS", {"REFERENCE_ID", "LITE_USER_REFERENCES"}},
      {"LITE_USER_ELEMENT_ACCESS", {"USER_ELEMENT_ID", "LITE_USER_ELEMENTS"}}};
  // Every access table gets two rules, one for the item column against its table and one for
  // USER_ID against LITE_USERS_LIST, so the 20 tables add 40 rules.
  for (const auto& [table, item] : access) {
    r.push_back({table, item.first, item.second});
    r.push_back({table, "USER_ID", "LITE_USERS_LIST"});
  }
  // Metric elements by object kind; value rows name their metric and user.
  for (const char* table : {"LITE_USER_FIELD_METRIC_TRIGGER", "LITE_USER_FIELD_METRIC_DATA_REAL",
                            "LITE_USER_FIELD_METRIC_DATA_STRING", "LITE_USER_FIELD_METRIC_DATA_BOOLEAN",
                            "LITE_USER_FIELD_METRIC_DATA_FILE"}) {
    // For each of the five metric tables this adds one ELEMENT_ID rule per object kind, 18 in all,
    // each limited by its USER_FIELD_OBJECT condition, so 90 rules come from this line.
    for (const auto& [where, target] : ObjectKinds()) r.push_back({table, "ELEMENT_ID", target, false, where});
    // The metric exists and is recorded for the same kind of element.
    r.push_back({table, "USER_FIELD_ID", "LITE_USER_FIELDS", false, "1=1", "ID", "USER_FIELD_OBJECT"});
    // Every metric row must also name an existing user.
    r.push_back({table, "USER_ID", "LITE_USERS_LIST"});
  }
  return r;
}

// Rows whose reference points at no row, as "TABLE.COLUMN -> TARGET: n rows".
inline std::vector<std::string> DanglingReferences(db::Connection& c) {
  // One message per failing rule; an empty result means no rule found an orphan or failed.
  std::vector<std::string> out;
  for (const auto& ref : References()) {
    // Traced for the rule LITE_ROLES.PARENT_ID with none allowed, the query becomes: SELECT
    // COUNT(*) FROM LITE_ROLES s WHERE (1=1) AND PARENT_ID <> -1 AND NOT EXISTS (SELECT 1 FROM
    // LITE_ROLES t WHERE t.ID = s.PARENT_ID).
    std::string sql = "SELECT COUNT(*) FROM " + ref.Table + " s WHERE (" + ref.Where + ")";
    if (ref.NoneAllowed) sql += " AND " + ref.Column + " <> -1";
    // A plain name must carry the "s." prefix, because an unqualified name inside the subquery
    // would bind to the target's own column of that name. An expression such as CAST(s.FILE_ID AS
    // INTEGER) already names its alias, so it is used as it stands.
    const std::string value = ref.Column.find('(') == std::string::npos ? "s." + ref.Column : ref.Column;
    sql += " AND NOT EXISTS (SELECT 1 FROM " + ref.Target + " t WHERE t." + ref.TargetColumn + " = " + value;
    // The second equality means that an identifier matching only a row with another SameColumn
    // value still counts as dangling.
    if (!ref.SameColumn.empty()) sql += " AND t." + ref.SameColumn + " = s." + ref.SameColumn;
    sql += ")";
    try {
      // Under SQL three-valued logic, a NULL column is counted as dangling when none is not
      // allowed, because no t row equals NULL. When none is allowed, the NULL <> -1 test is not
      // true, so that row is dropped.
      const auto n = db::AsInt64(*c.QueryValue(sql));
      // For example "LITE_ROLES.PARENT_ID -> LITE_ROLES: 2 rows".
      if (n != 0) out.push_back(ref.Table + "." + ref.Column + " -> " + ref.Target + ": " + std::to_string(n) + " rows");
    } catch (const db::DbError& e) {
      // A failing query, such as one against a missing table or column, becomes a message without
      // "->", and the loop goes on to the next rule.
      out.push_back(ref.Table + "." + ref.Column + ": " + e.what());
    }
  }
  return out;
}

}  // namespace orgchecks
