/*
 * Checks Find, which lower-cases both texts and returns the 1-based character position of the
 * pattern, or 0 when it is absent. With strict set, a partial match gives 0, while an empty
 * pattern gives 1 either way.
 */
#include <gtest/gtest.h>

#include "core/texts/TextSearch.h"

TEST(TextSearch, FindLowerCasesBothTextsAndGivesCharacterPositions) {
  const struct {
    const char* s;
    const char* p;
    bool strict;
    int expected;
  } cases[] = {
      {"Alpha Beta", "", false, 1},
      {"Alpha Beta", "", true, 1},
      {"", "", true, 1},
      {"Alpha", "ALPHA", true, 1},
      {"Alpha", "lph", true, 0},
      {"Alpha", "lph", false, 2},
      {"", "a", false, 0},
      {"Alpha Beta", "BETA", false, 7},
      {"Привет", "ПРИВ", false, 1},
      {"Иван Петров", "петров", false, 6},  // characters, not bytes
      {"ёлка", "Ё", false, 1},
      {"ЁЛКА", "ёлка", true, 1},
      {"Straße", "STRASSE", true, 0},        // lower-casing, not case folding
      {"Straße", "ß", false, 5},
      {"abc", "abcd", false, 0},
      {"a\xff" "b", "B", false, 3},           // a byte that is not UTF-8 is one character
  };
  // Positions count characters, not bytes: "петров" starts at 6 in the Cyrillic name, and a lone
  // non-UTF-8 byte counts as one, so "B" lands at 3.
  for (const auto& c : cases)
    EXPECT_EQ(Find(c.s, c.p, c.strict), c.expected) << c.s << " / " << c.p << (c.strict ? " strict" : "");
}
