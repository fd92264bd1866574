#pragma once
// Random mutations of text formats for the readers' fuzz tests: byte changes, cuts, repeated pieces and tokens
// of the format put anywhere. Deterministic for a given generator.
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

inline void MutateText(std::string& data, std::mt19937& rng, const std::vector<std::string_view>& tokens) {
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const size_t steps = 1 + pick(6);
  for (size_t s = 0; s < steps; ++s) {
    if (data.empty()) data.push_back(' ');
    switch (pick(6)) {
      case 0:
        data[pick(data.size())] ^= static_cast<char>(1 << pick(8));
        break;
      case 1:
        data[pick(data.size())] = static_cast<char>(pick(256));
        break;
      case 2:
        data.resize(pick(data.size() + 1));
        break;
      case 3: {
        const size_t at = pick(data.size());
        const size_t length = std::min(pick(256) + 1, data.size() - at);
        data.insert(pick(data.size() + 1), data.substr(at, length));
        break;
      }
      case 4:  // a stretch removed
        data.erase(pick(data.size()), pick(64) + 1);
        break;
      default:
        data.insert(pick(data.size() + 1), tokens[pick(tokens.size())]);
        break;
    }
  }
}
