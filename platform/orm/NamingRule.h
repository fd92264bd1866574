#pragma once
// The fixed rule that turns class names into table names and stored member names into column names.
// The derived names are the contract with the existing organisation database, so they are never written
// anywhere else.
#include <string>
#include <string_view>

namespace orm {

// Drops a leading `prefix` ('T' for classes, 'F' for stored members), inserts "_" before every character of
// code <= 90 that follows one of code >= 97, then upper-cases ASCII letters:
// "TLiteWorker" -> "LITE_WORKER", "FElementParentID" -> "ELEMENT_PARENT_ID", "Fn31" -> "N_31".
std::string MapName(std::string_view name, char prefix);

inline std::string TableNameOf(std::string_view className) { return MapName(className, 'T'); }
inline std::string ColumnNameOf(std::string_view storedMember) { return MapName(storedMember, 'F'); }
inline std::string SequenceNameOf(std::string_view tableName) { return "SEQ_" + std::string(tableName); }

}  // namespace orm
