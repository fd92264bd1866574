#pragma once
// The sample organisation of the demo databases: one company with subdivisions and posts, about thirty workers
// with photos and contacts, users with access rows, roles, responsible groups, every catalogue, processes with
// their functions and diagrams, documents, schemes, report templates, metrics with triggers and values, and
// messages. The same organisation in three languages.
#include <string>
#include <vector>

#include "platform/datetime/DateTime.h"

namespace orm {
class TObjectManager;
}

namespace tools {

enum class DemoLanguage { English, Russian, Ukrainian };

struct DemoDatabaseFile {
  DemoLanguage Language;
  std::string FileName;  // the name the configuration tool looks for beside the programs
};

// The three demo databases, Russian first (the one a new installation falls back to).
const std::vector<DemoDatabaseFile>& DemoDatabaseFiles();

struct DemoUser {
  std::string UserName;
  std::string Password;  // empty: the user has no password
  bool Administrator = false;
};

// The users of the demo organisation in that language, in the order they are stored.
std::vector<DemoUser> DemoUsers(DemoLanguage language);

struct DemoOptions {
  DemoLanguage Language = DemoLanguage::Russian;
  // The day the metric values and messages are dated around (the build day), so the portal shows due slots,
  // filled values and recent messages at once.
  datetime::TDateTime Today = 0;
  // Pass phrase of the stored passwords; empty means the default one.
  std::string PassPhrase;
};

// Fills an empty organisation database whose schema exists. Every foreign id points at a row it wrote.
void FillDemoOrganisation(orm::TObjectManager& manager, const DemoOptions& options);

}  // namespace tools
