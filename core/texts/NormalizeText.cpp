/*
 * Joins the lines in one pass that also collapses runs of blanks, then trims both ends.
 */
#include "core/texts/NormalizeText.h"

std::string NormalizeText(std::string_view SomeText) {
  std::string out;
  out.reserve(SomeText.size());
  for (char c : SomeText) {
    if (c == '\r' || c == '\n') c = ' ';
    // Only adjacent blanks collapse, so "a \t b" keeps both blanks around the tab.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  auto edge = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0, end = out.size();
  while (begin < end && edge(out[begin])) ++begin;
  while (end > begin && edge(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}
