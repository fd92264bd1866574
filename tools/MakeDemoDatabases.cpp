// kr_demo_databases --out DIR [--today YYYY-MM-DD] [--pass-phrase TEXT]
// Writes the three demo organisation databases into DIR.
#include <filesystem>
#include <iostream>

#include "platform/db/DbError.h"
#include "tools/CommandLine.h"
#include "tools/DemoOrganisation.h"
#include "tools/OrganisationDatabase.h"

// Throws from here on, including a failed write, end in the catch below with exit code 1.
int main(int argc, char** argv) {
  try {
    const tools::CommandLine args(argc, argv, {"--out", "--today", "--pass-phrase"}, {});
    const auto out = args.Value("--out");
    if (!out) {
      std::cerr << "usage: kr_demo_databases --out DIR [--today YYYY-MM-DD] [--pass-phrase TEXT]\n";
      return 2;
    }
    // Creates DIR and any missing parents; an existing directory is fine.
    std::filesystem::create_directories(*out);
    tools::DemoOptions options;
    options.Today = args.Date("--today");
    options.PassPhrase = args.Value("--pass-phrase").value_or("");
    // One options object serves all three files and only Language changes per file, so every
    // database gets the same day and pass phrase.
    for (const auto& file : tools::DemoDatabaseFiles()) {
      options.Language = file.Language;
      const std::filesystem::path path = std::filesystem::path(*out) / file.FileName;
      // Each file is built under a temporary name and renamed when complete, so an older database
      // of that name stays until the new one is whole.
      tools::WriteSqliteOrganisation(path, [&](orm::TObjectManager& m) { tools::FillDemoOrganisation(m, options); });
      std::cout << "wrote " << path.string() << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "kr_demo_databases: " << e.what() << "\n";
    return 1;
  }
}
