// The report generator's stand-in as a program, for walks through the running portal:
//   report_generator_stand_in QUEUE_FOLDER [--once] [--hold-ms N] [--picture FILE]
// answers every job of the queue folder (every 200 ms, or once), holding each new result open for N ms.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "tests/pages/ReportGeneratorStandIn.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: report_generator_stand_in QUEUE_FOLDER [--once] [--hold-ms N] [--picture FILE]\n";
    return 2;
  }
  pages_test::ReportGeneratorStandIn generator(argv[1]);
  bool once = false;
  int holdMs = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--once") once = true;
    else if (a == "--hold-ms" && i + 1 < argc) holdMs = std::atoi(argv[++i]);
    else if (a == "--picture" && i + 1 < argc) generator.Picture = pages_test::ReadWhole(argv[++i]);
  }
  do {
    for (const std::string& out : generator.Run()) {
      if (holdMs <= 0) continue;
      generator.HoldOpen(out);
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      generator.Release();
    }
    if (!once) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (!once);
  return 0;
}
