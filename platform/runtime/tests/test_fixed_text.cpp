/*
 * Checks blank-padded text of fixed length: assignment cuts or fills to that length, and
 * comparison takes missing trailing characters as blanks.
 */
#include "platform/runtime/fixed_text.h"

#include <gtest/gtest.h>

using namespace qv;

using runtime::Fixed_Text;
using runtime::Text_Ref;

TEST(FixedText, CutsPadsAndComparesWithBlankPadding) {
  Fixed_Text<5> t("abcdefg");
  EXPECT_EQ(t.view(), "abcde");
  t = "ab";
  EXPECT_EQ(t.view(), "ab   ");
  EXPECT_EQ(t.trimmed_length(), 2);
  EXPECT_TRUE(t == "ab");
  EXPECT_TRUE(t == "ab      ");
  EXPECT_FALSE(t == " ab");
  EXPECT_TRUE(t == Fixed_Text<9>("ab"));

  char buf[4];
  // The buffer has no room for a terminator: all 4 characters are text, so "xy" must end in two
  // blanks.
  Text_Ref r(buf, 4);
  r.assign("xy");
  EXPECT_EQ(r.view(), "xy  ");
  EXPECT_EQ(runtime::Text_Compare("ab", "ab\t"), 1);  // blank (32) pads and sorts after a tab (9)
  EXPECT_EQ(runtime::Adjust_Left("  ab "), "ab   ");

  Fixed_Text<3> nul;
  nul.fill('\0');
  EXPECT_EQ(nul.trimmed_length(), 3);  // NUL is not a blank
}
