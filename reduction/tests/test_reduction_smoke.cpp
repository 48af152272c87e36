/*
 * Checks that a point in column 10 selects the fixed format and clears built.
 */
#include <gtest/gtest.h>

#include "reduction/reflection_input.h"

TEST(Layout5, FixedFormatWhenColumn10HoldsThePoint) {
  bool built = true;
  EXPECT_EQ(qv::reduction::Layout5_Format("     1  1.00  2.00  3.00", built), "(i6,3f6.2,f8.0,f4.0,4f8.2)");
  EXPECT_FALSE(built);
}
