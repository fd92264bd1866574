/*
 * Runtime side of the mapping tables: looking up columns by public name (ignoring ASCII case) or
 * by member offset, the rule that picks the key, duplicate checks while a table is built, and the
 * process-wide default string width kept behind a mutex.
 */
#include "platform/orm/Mapping.h"

#include <mutex>

namespace orm {

namespace {

// widthLock guards defaultWidth, which SetDefaultStringColWidth may change while other threads
// read it.
std::mutex widthLock;
int defaultWidth = 255;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only 'A' to 'Z' are folded (+32 gives 'a' to 'z'); all other bytes, UTF-8 included, must
    // match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const char* ColumnKindName(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Integer: return "integer";
    case ColumnKind::Int64: return "int64";
    case ColumnKind::Float: return "float";
    case ColumnKind::Boolean: return "boolean";
    case ColumnKind::String: return "string";
    case ColumnKind::DateTime: return "datetime";
    case ColumnKind::Date: return "date";
    case ColumnKind::Blob: return "blob";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

int DefaultStringColWidth() {
  std::lock_guard lock(widthLock);
  return defaultWidth;
}

void SetDefaultStringColWidth(int width) {
  std::lock_guard lock(widthLock);
  // Zero or a negative width, say -5, resets to 255.
  defaultWidth = width > 0 ? width : 255;
}

// "ID" or "id" also qualify, but only for an int member; an Int64 member named Id is not a key.
bool ColumnInfo::IsKey() const { return Kind == ColumnKind::Integer && EqualsNoCase(PublicName, "Id"); }

TableInfo::TableInfo(std::string className) : className_(std::move(className)), tableName_(TableNameOf(className_)) {}

void TableInfo::Add(ColumnInfo column) {
  // Names collide regardless of case, so "FName" and "Fname" cannot both be mapped.
  if (FindColumn(column.PublicName))
    throw EMappingError(className_ + " maps the member " + column.PublicName + " twice");
  columns_.push_back(std::move(column));
}

void TableInfo::RenameLast(std::string publicName) {
  if (columns_.empty()) throw EMappingError(className_ + ": PublicName() before any column");
  // Renaming the last column to its own current name is allowed; only another column with that
  // name fails.
  if (const ColumnInfo* other = FindColumn(publicName); other && other != &columns_.back())
    throw EMappingError(className_ + " maps the member " + publicName + " twice");
  columns_.back().PublicName = std::move(publicName);
}

const ColumnInfo* TableInfo::FindColumn(std::string_view publicName) const {
  for (const auto& c : columns_)
    if (EqualsNoCase(c.PublicName, publicName)) return &c;
  return nullptr;
}

const ColumnInfo& TableInfo::ColumnByName(std::string_view publicName) const {
  if (const ColumnInfo* c = FindColumn(publicName)) return *c;
  throw EMappingError(className_ + " has no mapped member " + std::string(publicName));
}

const ColumnInfo* TableInfo::FindColumnAt(std::size_t offset) const {
  for (const auto& c : columns_)
    if (c.Offset == offset) return &c;
  return nullptr;
}

const ColumnInfo& TableInfo::Key() const {
  // Add rejects a second column named Id, so at most one column can match.
  for (const auto& c : columns_)
    if (c.IsKey()) return c;
  throw EMappingError(className_ + " has no key member Id");
}

}  // namespace orm
