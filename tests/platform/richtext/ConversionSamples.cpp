// conversion_samples OUT_DIR FILE.rtf...: the browser test's samples. Each RTF file is written into OUT_DIR as a
// card writes a stored description into its scratch folder and converted there; then the demo organisation
// (English) is built in OUT_DIR and its largest process diagram drawn. Prints each result's full name.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/cards/Conversions.h"
#include "core/entities/ProcessEntities.h"
#include "platform/orm/ObjectManager.h"
#include "tools/DemoOrganisation.h"
#include "tools/OrganisationDatabase.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: conversion_samples OUT_DIR FILE.rtf...\n";
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const fs::path scratch = out / fs::path(argv[i]).filename();
    std::ofstream(scratch, std::ios::binary) << in.rdbuf();
    std::cout << RtfFileToHtml(scratch.string(), DefaultRVStyle()) << "\n";
  }
  const fs::path db = out / "demo.sqlite";
  fs::remove(db);
  tools::WriteSqliteOrganisation(db, [](orm::TObjectManager& m) {
    tools::FillDemoOrganisation(m, {tools::DemoLanguage::English, 46000, ""});
  });
  db::Connection c = db::Connection::Open(tools::SqliteParams(db, false));
  orm::TObjectManager m(c, "SQLite");
  TLiteProcesses largest;
  for (const auto& p : m.Find<TLiteProcesses>().OrderBy("Id").List())
    if (p.ProcessData.Data.size() > largest.ProcessData.Data.size()) largest = p;
  const fs::path dgr = out / ("process-" + std::to_string(largest.Id) + ".dgr");
  std::ofstream(dgr, std::ios::binary) << largest.ProcessData.Data;
  std::cout << DiagramFileToBmp(dgr.string()) << "\n";
  return 0;
}
