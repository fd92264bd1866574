#pragma once
// How far a step raises the process's resident memory at its peak, from the kernel's own high-water mark, for
// tests that bound what a flood or a hostile row costs. Under AddressSanitizer freed blocks stay resident in its
// quarantine, so there it says little.
#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

inline long StatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return 0;
}

// The peak of resident memory while `run` runs, above where it started. The high-water mark is reset first
// (clear_refs 5), so an earlier step's peak does not count.
inline long PeakGrowthKiB(const std::function<void()>& run) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const long start = StatusKiB("VmRSS:");
  run();
  return StatusKiB("VmHWM:") - start;
}

}  // namespace testsupport
