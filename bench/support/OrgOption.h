#pragma once
// The benchmarks' "--org FILE" option: the organisation database to read (generated there when missing).
#include <cstring>
#include <filesystem>

// Takes "--org FILE" out of the arguments, so that Google Benchmark sees only its own, and sets `org` to FILE.
inline void TakeOrgOption(int& argc, char** argv, std::filesystem::path& org) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--org") == 0) {
      org = argv[i + 1];
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      return;
    }
}
