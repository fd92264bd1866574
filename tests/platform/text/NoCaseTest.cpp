/*
 * Checks ASCII case-blind search from an offset, a match at a given offset, and replace-all, which
 * writes each replacement as given whatever the case of the text it replaces.
 */
#include <gtest/gtest.h>

#include "platform/text/NoCase.h"

TEST(NoCase, FindsAndReplacesIgnoringAsciiCase) {
  EXPECT_EQ(text::FindNoCase("<img SRC=\"a\">", "src=\""), 5u);
  EXPECT_EQ(text::FindNoCase("src=\"a\" Src=\"b\"", "src=\"", 1), 8u);
  EXPECT_EQ(text::FindNoCase("sr", "src"), std::string::npos);
  EXPECT_TRUE(text::StartsWithNoCase("PHOTO.JPG", 5, ".jpg"));
  // Offset 6 starts at "JPG", so ".jpg" no longer lines up.
  EXPECT_FALSE(text::StartsWithNoCase("PHOTO.JPG", 6, ".jpg"));
  EXPECT_EQ(text::ReplaceNoCase("a.JPG b.jpg c.Jpgx", ".jpg", ".jpg?1"), "a.jpg?1 b.jpg?1 c.jpg?1x");
  EXPECT_EQ(text::ReplaceNoCase("aaa", "aa", "b"), "ba");  // matches do not overlap
  EXPECT_EQ(text::ReplaceNoCase("", "x", "y"), "");
}
