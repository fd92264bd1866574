#pragma once
// The benchmarks' "--name VALUE" options.
#include <string>

inline std::string BenchArg(int argc, char** argv, const std::string& name, const std::string& def) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return def;
}
