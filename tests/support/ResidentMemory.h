#pragma once
// The process's resident memory, for tests that bound what a flood costs. Under AddressSanitizer freed blocks stay
// resident in its quarantine, so there it says little.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

inline long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The most resident memory above the start while `run` runs, sampled every few milliseconds.
inline long PeakGrowthKiB(const std::function<void()>& run) {
  const long start = ResidentKiB();
  std::atomic<bool> done{false};
  std::atomic<long> peak{start};
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak.load(), ResidentKiB());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  run();
  done = true;
  sampler.join();
  return peak - start;
}

}  // namespace testsupport
