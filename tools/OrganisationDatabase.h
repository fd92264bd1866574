#pragma once
// Creating an organisation database: its schema from the entity mappings, and whole SQLite files written
// under a temporary name and moved into place when complete.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/Connection.h"

namespace orm {
class TObjectManager;
}

namespace tools {

// CREATE TABLE (and the key sequences where the dialect uses them) for every entity of the default model, with an
// index on each column that IsLookupColumn names.
void CreateOrganisationSchema(orm::TObjectManager& manager);

// The columns the portal looks rows up by: every Id column that points at a row of another table (a name ending
// in "_ID", but not ACCESS_ID, which holds an access level; of the stored metric values only USER_ID) and the date
// of the messages (the messenger's window).
bool IsLookupColumn(const std::string& table, const std::string& column);

// Opens a new SQLite database at `file` (an existing file of that name is replaced only when the new one is
// complete), creates the schema, runs `fill` inside one transaction and moves the file into place.
// Throws db::DbError or the fill's exception; a failed run leaves no file behind.
void WriteSqliteOrganisation(const std::filesystem::path& file, const std::function<void(orm::TObjectManager&)>& fill);

// The SQLite connection parameters of an organisation database file.
db::ConnectionParams SqliteParams(const std::filesystem::path& file, bool create);

}  // namespace tools
