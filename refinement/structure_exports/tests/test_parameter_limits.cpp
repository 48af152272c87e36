/*
 * Checks how a parameter shift is applied within limits and how the resulting warnings are listed.
 * allocate_limits sizes the shared arrays and limit() then fills in one parameter's bounds, so the
 * allocation has to come first. Apply_Shift_With_Limits changes the value, the stored shift and
 * the running count, and puts a signed parameter number into the record that Write_Limit_Warnings
 * prints.
 */
#include "refinement/structure_exports/parameter_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_files.h"
#include "refinement/dimensions/run_arrays.h"

using namespace qv;
using structure_exports::Apply_Shift_With_Limits;
using structure_exports::Write_Limit_Warnings;

namespace {

// Limit arrays for `n` parameters, every one free of limits.
void allocate_limits(int n) {
  auto& R = dimensions::Refinement_Arrays;
  R.NUMPAR.allocate({n});
  R.IANA.allocate({n});
  R.SHF.allocate({n});
  R.VLIM1.allocate({n});
  R.VLIM2.allocate({n});
  R.JPOUT.allocate({n});
}

// NUMPAR = 1 is what puts the bounds into force; a parameter not passed through here takes its
// shift in full.
void limit(int k, float lo, float hi) {
  auto& R = dimensions::Refinement_Arrays;
  R.NUMPAR(k) = 1;
  R.VLIM1(k) = lo;
  R.VLIM2(k) = hi;
}

}  // namespace

TEST(ParameterLimits, FirstValueDecidesAndLaterValuesFollowItsActualMove) {
  allocate_limits(4);
  auto& R = dimensions::Refinement_Arrays;
  limit(2, 0.10f, 0.90f);
  int count = 0;
  // Parameter 2 drives three values; its first would fall to 0.05 < 0.10.
  float v1 = 0.25f, v2 = 1.0f, v3 = 2.0f;
  // The move that took place is -0.15, not the -0.20 asked for, so v2 becomes 1.0 - 0.15 * 2 = 0.7
  // and v3 becomes 2.0 + 0.15 * 0.5 = 2.075.
  Apply_Shift_With_Limits(v1, -0.20f, 1.0f, 2, count);
  Apply_Shift_With_Limits(v2, -0.40f, 2.0f, 2, count);   // its own shift is ignored
  Apply_Shift_With_Limits(v3, 0.10f, -0.5f, 2, count);
  EXPECT_FLOAT_EQ(v1, 0.10f);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(R.JPOUT(1), -2);
  const float moved = 0.10f - 0.25f;  // single precision, as stored
  EXPECT_EQ(R.SHF(2), moved);
  EXPECT_EQ(v2, 1.0f + moved * 2.0f);
  EXPECT_EQ(v3, 2.0f + moved * -0.5f);
  EXPECT_EQ(R.IANA(2), 1);
}

TEST(ParameterLimits, LimitsAreStrictLowerFirstAndFreeParametersNeverRecord) {
  allocate_limits(5);
  auto& R = dimensions::Refinement_Arrays;
  const struct {
    float lo, hi, value, shift;
    bool limited;
    float want;
    int entry;  // 0: nothing recorded
  } rows[] = {
      {0.0f, 1.0f, 0.5f, 0.5f, true, 1.0f, 0},     // equal to the upper limit: inside
      {0.0f, 1.0f, 0.5f, -0.5f, true, 0.0f, 0},    // equal to the lower limit: inside
      {0.0f, 1.0f, 0.5f, 0.75f, true, 1.0f, 3},    // above: upper limit, +k
      {2.0f, 1.0f, 1.5f, 0.0f, true, 2.0f, -4},    // crossed limits: the lower one is tested first
      {0.0f, 1.0f, 0.5f, 100.0f, false, 100.5f, 0},  // no limits line: free
  };
  int count = 0;
  int k = 0;
  for (const auto& r : rows) {
    ++k;
    if (r.limited) limit(k, r.lo, r.hi);
    float v = r.value;
    // Comparing with the count before the call tells a recorded clamp from a value that merely
    // lands on its limit, as 0.5 + 0.5 = 1.0 does.
    const int before = count;
    Apply_Shift_With_Limits(v, r.shift, 1.0f, k, count);
    EXPECT_EQ(v, r.want) << "row " << k;
    if (r.entry == 0) {
      EXPECT_EQ(count, before) << "row " << k;
    } else {
      ASSERT_EQ(count, before + 1) << "row " << k;
      EXPECT_EQ(R.JPOUT(count), r.entry) << "row " << k;
    }
  }
  EXPECT_EQ(R.IANA(5), 0);  // a free parameter is not marked
}

TEST(ParameterLimits, OutOfRangeNumbersAndAFullRecordNeverIndexOutside) {
  allocate_limits(2);
  limit(1, 0.0f, 1.0f);
  limit(2, 0.0f, 1.0f);
  int count = 2;  // the record is already full
  float v = 0.5f;
  // The value is still cut to 1.0 and the count still rises to 3 although JPOUT has two places, so
  // the count can exceed the entries stored.
  Apply_Shift_With_Limits(v, 5.0f, 1.0f, 1, count);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(count, 3);
  float w = 0.5f;
  Apply_Shift_With_Limits(w, 0.25f, 1.0f, 3, count);  // beyond MaxPARAM: a plain shift
  Apply_Shift_With_Limits(w, 0.25f, 1.0f, 0, count);
  EXPECT_EQ(w, 1.0f);
  EXPECT_EQ(count, 3);
}

TEST(ParameterLimits, WarningListingLineByLine) {
  allocate_limits(1200);
  auto& R = dimensions::Refinement_Arrays;
  limit(7, -0.5f, 2.25f);
  // 1001 does not fit three digits and 10000000.0000 does not fit ten characters, so both fields
  // print asterisks.
  limit(1001, 0.0f, 1.0e7f);
  // The sign picks the bound printed: 7 gives the upper one, 2.25, and -7 the lower one, -0.5.
  R.JPOUT(1) = 7;
  R.JPOUT(2) = -7;
  R.JPOUT(3) = 1001;
  {
    test::Listing_Files f;
    Write_Limit_Warnings(true, 3);
    const std::vector<std::string> want_out = {
        "",
        " => WARNING!! the following parameters have gone out of limits!",
        "",
        "  -> Parameter no.:   7 Fixed to:     2.2500",
        "  -> Parameter no.:   7 Fixed to:    -0.5000",
        "  -> Parameter no.: *** Fixed to: **********",
        " ",
    };
    EXPECT_EQ(f.lines(7), want_out);
    EXPECT_EQ(f.lines(8), want_out);
  }
  {
    test::Listing_Files f;
    // With false unit 8 stays empty, and a count of 0 still prints the heading on unit 7.
    Write_Limit_Warnings(false, 0);
    const std::vector<std::string> header_only = {
        "", " => WARNING!! the following parameters have gone out of limits!", "", " "};
    EXPECT_EQ(f.lines(7), header_only);
    EXPECT_TRUE(f.lines(8).empty());
  }
}
