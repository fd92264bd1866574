// The pages' rule for whole numbers kept as text.

#include <gtest/gtest.h>

#include "core/texts/TextNumbers.h"

namespace {

// StrToIntDef accepts only one optional sign followed by decimal digits that fit an int; blanks on
// either side, a doubled sign, hex and a value one past the int maximum all give the default, -5
// here.
TEST(TextNumbers, WholeTextOrTheDefault) {
  const struct { const char* text; int expected; } cases[] = {
      {"0", 0}, {"42", 42}, {"-1", -1}, {"+7", 7}, {"2147483647", 2147483647},
      {"", -5}, {"-", -5}, {"+", -5}, {"++1", -5}, {"+-1", -5},
      {"12abc", -5}, {" 12", -5}, {"12 ", -5}, {"2147483648", -5}, {"0x10", -5}};
  for (const auto& c : cases) {
    // Labels any failure with the input text, so a failing case names itself.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToIntDef(c.text, -5), c.expected);
  }
}

}  // namespace
