/*
 * Implements the two case-insensitive registries: every name is turned into its key by RegistryKey
 * before any lookup or insertion, so "sqlite" and "SQLite" reach one entry. The dialect registry
 * fills itself with the built-in dialects on first use. Later registrations, lookups and listings
 * take the mutex, and entries are handed out as shared pointers, so a replaced entry lives on for
 * its holders.
 */
#include "platform/orm/SQLGeneratorRegister.h"

#include "platform/orm/Dialects.h"

namespace orm {

// Upper-cases ASCII letters only: "PostgreSQL" becomes "POSTGRESQL"; every other byte, including
// non-ASCII ones, is kept as it is.
std::string RegistryKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return key;
}

// Runs once from Instance(); a function-local static is initialised thread-safely by the language,
// so no lock is taken here. Each built-in is filed under its own DialectName() key.
TSQLGeneratorRegister::TSQLGeneratorRegister() {
  const std::shared_ptr<const TSQLGenerator> own[] = {
      std::make_shared<TSQLiteSQLGenerator>(),    std::make_shared<TPostgreSQLSQLGenerator>(),
      std::make_shared<TMySQLSQLGenerator>(),     std::make_shared<TInterbaseSQLGenerator>(),
      std::make_shared<TMSSQLSQLGenerator>(),     std::make_shared<TOracleSQLGenerator>(),
      std::make_shared<TDB2SQLGenerator>()};
  for (const auto& g : own) entries_[RegistryKey(g->DialectName())] = g;
}

TSQLGeneratorRegister& TSQLGeneratorRegister::Instance() {
  static TSQLGeneratorRegister registry;
  return registry;
}

// The key is computed before locking; a later registration under the same name wins.
void TSQLGeneratorRegister::RegisterGenerator(std::shared_ptr<const TSQLGenerator> generator) {
  const std::string key = RegistryKey(generator->DialectName());
  std::lock_guard guard(lock_);
  entries_[key] = std::move(generator);
}

std::shared_ptr<const TSQLGenerator> TSQLGeneratorRegister::RegisterGeneratorIfAbsent(
    std::shared_ptr<const TSQLGenerator> generator) {
  const std::string key = RegistryKey(generator->DialectName());
  std::lock_guard guard(lock_);
  // try_emplace leaves the map and the argument untouched when the key exists, so the caller gets
  // back the earlier entry, not its own.
  auto [it, inserted] = entries_.try_emplace(key, std::move(generator));
  return it->second;
}

std::shared_ptr<const TSQLGenerator> TSQLGeneratorRegister::GetGenerator(std::string_view dialectName) const {
  const std::string key = RegistryKey(dialectName);
  std::lock_guard guard(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) throw ESQLGeneratorNotFound(dialectName);
  return it->second;
}

bool TSQLGeneratorRegister::HasGenerator(std::string_view dialectName) const {
  const std::string key = RegistryKey(dialectName);
  std::lock_guard guard(lock_);
  return entries_.count(key) != 0;
}

// std::map iterates in key order, so the names come sorted by upper-cased key.
std::vector<std::string> TSQLGeneratorRegister::Names() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> names;
  for (const auto& [k, v] : entries_) names.push_back(k);
  return names;
}

TSchemaImporterRegister& TSchemaImporterRegister::Instance() {
  static TSchemaImporterRegister registry;
  return registry;
}

void TSchemaImporterRegister::RegisterImporter(std::string_view name, std::shared_ptr<const TSchemaImporter> importer) {
  const std::string key = RegistryKey(name);
  std::lock_guard guard(lock_);
  entries_[key] = std::move(importer);
}

std::shared_ptr<const TSchemaImporter> TSchemaImporterRegister::RegisterImporterIfAbsent(
    std::string_view name, std::shared_ptr<const TSchemaImporter> importer) {
  const std::string key = RegistryKey(name);
  std::lock_guard guard(lock_);
  auto [it, inserted] = entries_.try_emplace(key, std::move(importer));
  return it->second;
}

std::shared_ptr<const TSchemaImporter> TSchemaImporterRegister::GetImporter(std::string_view name) const {
  const std::string key = RegistryKey(name);
  std::lock_guard guard(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) throw ESQLGeneratorNotFound(name);
  return it->second;
}

bool TSchemaImporterRegister::HasImporter(std::string_view name) const {
  const std::string key = RegistryKey(name);
  std::lock_guard guard(lock_);
  return entries_.count(key) != 0;
}

std::size_t TSchemaImporterRegister::Count() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

}  // namespace orm
