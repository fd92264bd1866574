#pragma once
// The mapper's process-wide registries: dialects by dialect name, schema importers by name. Keys are the
// upper-cased names, so a lookup ignores letter case. Entries are immutable and shared: a registration that
// replaces an entry never frees an instance another thread holds.
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/orm/SQLGenerator.h"

namespace orm {

// A dialect (or schema importer) name that nothing is registered under.
class ESQLGeneratorNotFound : public std::runtime_error {
 public:
  explicit ESQLGeneratorNotFound(std::string_view name)
      : std::runtime_error("no SQL dialect is registered under the name \"" + std::string(name) + "\"") {}
};

class TSQLGeneratorRegister {
 public:
  // The registry, holding from the start "SQLite", "PostgreSQL", "MySQL", "Interbase", "MSSQL", "Oracle" and
  // "DB2".
  static TSQLGeneratorRegister& Instance();

  // Files the generator under its dialect name, replacing an entry of that name.
  void RegisterGenerator(std::shared_ptr<const TSQLGenerator> generator);
  // Files it unless the name is taken; returns the entry that is registered afterwards.
  std::shared_ptr<const TSQLGenerator> RegisterGeneratorIfAbsent(std::shared_ptr<const TSQLGenerator> generator);
  // Throws ESQLGeneratorNotFound.
  std::shared_ptr<const TSQLGenerator> GetGenerator(std::string_view dialectName) const;
  bool HasGenerator(std::string_view dialectName) const;
  std::vector<std::string> Names() const;  // upper-cased keys

 private:
  TSQLGeneratorRegister();
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<const TSQLGenerator>> entries_;
};

// Reads the schema of a database of one kind. The portal never imports, creates or changes a schema through
// the mapper; importers are registered so that a dialect has its importer under the same name.
class TSchemaImporter {
 public:
  virtual ~TSchemaImporter() = default;
  virtual std::string DisplayName() const = 0;
};

class TOracleSchemaImporter : public TSchemaImporter {
 public:
  std::string DisplayName() const override { return "Oracle Schema Importer"; }
};

class TSchemaImporterRegister {
 public:
  static TSchemaImporterRegister& Instance();
  void RegisterImporter(std::string_view name, std::shared_ptr<const TSchemaImporter> importer);
  std::shared_ptr<const TSchemaImporter> RegisterImporterIfAbsent(std::string_view name,
                                                                  std::shared_ptr<const TSchemaImporter> importer);
  // Throws ESQLGeneratorNotFound.
  std::shared_ptr<const TSchemaImporter> GetImporter(std::string_view name) const;
  bool HasImporter(std::string_view name) const;
  std::size_t Count() const;

 private:
  TSchemaImporterRegister() = default;
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<const TSchemaImporter>> entries_;
};

// The key of a name in both registries.
std::string RegistryKey(std::string_view name);

}  // namespace orm
