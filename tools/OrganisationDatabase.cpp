#include "tools/OrganisationDatabase.h"

#include <system_error>
#include <vector>

#include "core/entities/Entities.h"
#include "platform/orm/ObjectManager.h"
#include "platform/orm/SchemaGenerator.h"

namespace tools {

void CreateOrganisationSchema(orm::TObjectManager& manager) {
  std::vector<const orm::TableInfo*> tables;
  TDefaultModel::ForEach([&]<class E>() { tables.push_back(&orm::MappingOf<E>()); });
  orm::SchemaOptions options;
  options.Indexed = [](const orm::TableInfo& t, const orm::ColumnInfo& c) {
    return IsLookupColumn(t.TableName(), c.ColumnName);
  };
  orm::CreateTables(manager.Connection(), manager.Dialect(), tables, options);
}

bool IsLookupColumn(const std::string& table, const std::string& column) {
  if (table == "LITE_MESSAGES" && column == "ACTION_DATE_TIME") return true;
  // Stored values are always looked up by their user first; an index of their metric or element would tempt the
  // planner to read every user's values of a metric when asked for a few users.
  if (table.starts_with("LITE_USER_FIELD_METRIC_DATA_")) return column == "USER_ID";
  return column.ends_with("_ID") && column != "ACCESS_ID";
}

db::ConnectionParams SqliteParams(const std::filesystem::path& file, bool create) {
  db::ConnectionParams p;
  p.ProviderName = "SQLite";
  p.Database = file.string();
  if (create) p.Options["ForceCreateDatabase"] = "True";
  return p;
}

void WriteSqliteOrganisation(const std::filesystem::path& file,
                             const std::function<void(orm::TObjectManager&)>& fill) {
  // Built beside its final place and renamed when complete, so a reader never sees half a database.
  const std::filesystem::path partial = file.string() + ".partial";
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
  std::filesystem::remove(partial.string() + "-journal", ignored);
  try {
    {
      // A file that is not in place yet needs no crash safety: no syncs, the journal in memory.
      db::ConnectionParams params = SqliteParams(partial, true);
      params.Options["Synchronous"] = "smOff";
      params.Options["JournalMode"] = "jmMemory";
      db::Connection c = db::Connection::Open(params);
      orm::TObjectManager manager(c, "SQLite");
      CreateOrganisationSchema(manager);
      db::Transaction t(c);
      fill(manager);
      t.Commit();
    }
    std::filesystem::rename(partial, file);
  } catch (...) {
    std::filesystem::remove(partial, ignored);
    throw;
  }
}

}  // namespace tools
