// kr_synthetic_org: a large organisation database for benchmarks, the same for the same seed and scale.
//   kr_synthetic_org --out FILE.sqlite [--workers N] [--functions N] [--documents N] [--users N]
//                    [--photos PERCENT] [--seed N] [--today YYYY-MM-DD]
//   kr_synthetic_org --provider PostgreSQL --server HOST --port N --database NAME --user NAME [...]
//     (the password comes from the environment variable KR_DB_PASSWORD; the database must be empty)
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/db/Connection.h"
#include "platform/orm/ObjectManager.h"
#include "tools/CommandLine.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

int main(int argc, char** argv) {
  try {
    const tools::CommandLine args(
        argc, argv,
        {"--out", "--provider", "--server", "--port", "--database", "--user", "--workers", "--functions",
         "--documents", "--users", "--photos", "--seed", "--today"},
        {});
    tools::SyntheticScale scale;
    scale.Workers = static_cast<int>(args.Number("--workers", scale.Workers, 1));
    scale.Functions = static_cast<int>(args.Number("--functions", scale.Functions, 1));
    scale.Documents = static_cast<int>(args.Number("--documents", scale.Documents, 1));
    // The default of -1 leaves the user count to the generator, which then takes a fifth of the
    // workers but at least two.
    scale.Users = static_cast<int>(args.Number("--users", -1, 2));
    scale.PhotoPercent = static_cast<int>(args.Number("--photos", scale.PhotoPercent, 0));
    // The seed drives every random choice, so the same seed and scale give the same rows.
    scale.Seed = static_cast<std::uint64_t>(args.Number("--seed", 1, 0));
    // Without --today the generator falls back to its own fixed day, which keeps repeated runs
    // identical.
    if (args.Has("--today")) scale.Today = args.Date("--today");

    const std::string provider = args.Value("--provider").value_or("SQLite");
    // The time measured covers opening the database, creating the schema and the fill.
    const auto started = std::chrono::steady_clock::now();
    tools::SyntheticSummary summary;
    std::string where;
    if (provider == "SQLite") {
      const auto out = args.Value("--out");
      if (!out) {
        std::cerr << "usage: kr_synthetic_org --out FILE.sqlite [--workers N] [--functions N] [--documents N] "
                     "[--users N] [--photos PERCENT] [--seed N] [--today YYYY-MM-DD]\n";
        return 2;
      }
      // The SQLite path gets its schema and its transaction from WriteSqliteOrganisation.
      tools::WriteSqliteOrganisation(*out, [&](orm::TObjectManager& m) {
        summary = tools::FillSyntheticOrganisation(m, scale);
      });
      where = *out;
    } else {
      // Any other provider connects to an existing empty database, creates the schema and fills it
      // in one transaction that is committed once at the end.
      db::ConnectionParams p;
      p.ProviderName = provider;
      p.Server = args.Value("--server").value_or("127.0.0.1");
      p.Port = static_cast<int>(args.Number("--port", 0, 0));
      p.Database = args.Value("--database").value_or("");
      p.UserName = args.Value("--user").value_or("");
      // The password is taken only from the environment, never from the command line.
      if (const char* pw = std::getenv("KR_DB_PASSWORD")) p.Password = pw;
      db::Connection c = db::Connection::Open(p);
      orm::TObjectManager m(c, provider);
      db::Transaction t(c);
      tools::CreateOrganisationSchema(m);
      summary = tools::FillSyntheticOrganisation(m, scale);
      t.Commit();
      where = c.Description();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Workers, functions and documents echo the requested scale; Rows counts every row the
    // generator saved, link rows included.
    std::cout << "wrote " << where << ": " << scale.Workers << " workers, " << scale.Functions << " functions, "
              << scale.Documents << " documents, " << summary.Rows << " rows in " << seconds << " s\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "kr_synthetic_org: " << e.what() << "\n";
    return 1;
  }
}
