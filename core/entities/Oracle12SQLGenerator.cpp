/*
 * Puts the Oracle12 dialect into the mapper's two registries. The pointer returned is whatever the
 * generator registry holds afterwards, which can be an instance from an earlier call rather than
 * the one built here.
 */
#include "core/entities/Oracle12SQLGenerator.h"

#include <mutex>

#include "platform/orm/SQLGeneratorRegister.h"

std::shared_ptr<const orm::TSQLGenerator> RegisterOracle12SQLGenerator() {
  static std::mutex registration;
  std::lock_guard guard(registration);
  auto generator =
      orm::TSQLGeneratorRegister::Instance().RegisterGeneratorIfAbsent(std::make_shared<TOracle12SQLGenerator>());
  orm::TSchemaImporterRegister::Instance().RegisterImporterIfAbsent("Oracle12",
                                                                     std::make_shared<orm::TOracleSchemaImporter>());
  return generator;
}
