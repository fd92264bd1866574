#pragma once
// The "Oracle12" dialect: the mapper's Oracle dialect with its own name and the longer constraint names that
// Oracle 12.2 and later allow.
#include <memory>

#include "platform/orm/Dialects.h"

class TOracle12SQLGenerator : public orm::TOracleSQLGenerator {
 public:
  std::string DialectName() const override { return "Oracle12"; }
  int MaxConstraintNameLength() const override { return 128; }
};

// Files one TOracle12SQLGenerator in the mapper's dialect registry and one Oracle schema importer under
// "Oracle12". Both are kept when already there (start-up registers first; sessions call it again), and the
// two registrations are made under one process-wide lock. Returns the registered generator.
std::shared_ptr<const orm::TSQLGenerator> RegisterOracle12SQLGenerator();
