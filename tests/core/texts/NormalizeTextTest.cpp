#include "core/texts/NormalizeText.h"

#include <gtest/gtest.h>

TEST(NormalizeText, OneLineWithSingleBlanks) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"Plan", "Plan"},
      {"Plan\r\nbudget", "Plan budget"},         // CR LF between two words: one blank
      {"Plan \r\n  budget", "Plan budget"},      // a run mixing blanks and line breaks
      {"   ", ""},                               // blanks alone
      {"\n", ""},                                // a single line feed alone
      {"\r", ""},
      {"a\n", "a"},
      {"  Plan  budget  ", "Plan budget"},
      {"Plan\tbudget", "Plan\tbudget"},          // a tab inside stays
      {"Plan\t \tbudget", "Plan\t \tbudget"},    // blanks between tabs are no run
      {"\t\x01Plan\x1f\t", "Plan"},              // control characters at the ends go
      {"a\x01 b", "a\x01 b"},                    // inside they stay
      {"План\r\n\r\nбюджета", "План бюджета"},   // Cyrillic bytes are never taken for control characters
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is no blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormalizeText(c.in), c.out);
  }
}
