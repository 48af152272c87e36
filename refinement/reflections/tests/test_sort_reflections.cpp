/*
 * Checks the sort by giving each reflection a number, writing it into all the per-reflection
 * arrays, and reading it back after sorting. An entry whose arrays disagree reads as -1, so an
 * array left behind shows as well as a wrong order. Only REFS column 2 carries no tag, since it
 * holds the key. The fixture allocates small global arrays for two patterns and puts dimensions
 * and counts back afterwards.
 */
#include "refinement/reflections/sort_reflections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

class SortReflections : public ::testing::Test {
 protected:
  void SetUp() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {50, 400, 4, 4, 2};
    dimensions::Allocate_Refinement_Arrays();
  }
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Job_Controls.Nph = 1;
    // Clears the counts of pattern 2; the test that uses pattern 1 resets its own.
    for (int p = 1; p <= 3; ++p) tables::Phase_Pattern_Tables(p, 2).Nref = 0;
  }
  // Every per-reflection array of pattern n gets the tag t(i) = 1000 n + i.
  static void tag(int n, int count) {
    auto& R = dimensions::Refinement_Arrays;
    for (int i = 1; i <= count; ++i) {
      const int t = 1000 * n + i;
      const float f = static_cast<float>(t);
      R.IREFS(i, n) = t; R.MLT(i, n) = t; R.IHKL(i, n) = t; R.ICOD(i, n) = t; R.SPEC_REF(i, n) = t;
      for (auto* a : {&R.GAM, &R.HALFL, &R.HALFG, &R.CCI, &R.GGI, &R.SL_I, &R.DL_I, &R.ALFI, &R.BETI, &R.FF,
                      &R.CORR, &R.ASFA, &R.BSFA, &R.FHASEN}) {
        (*a)(i, n) = f;
      }
      // Column 2 is left out for the caller to fill. The other columns get distinct values: entry
      // 5 of pattern 2 has about 2005.1 in column 1 and 2005.3 in column 3, so swapped columns
      // show too.
      for (int c : {1, 3, 4, 5, 6}) R.REFS(i, c, n) = f + 0.1f * static_cast<float>(c);
    }
  }
  // The tag of entry i in every array; -1 when they disagree.
  static int tag_at(int i, int n) {
    auto& R = dimensions::Refinement_Arrays;
    const int t = R.IREFS(i, n);
    bool ok = R.MLT(i, n) == t && R.IHKL(i, n) == t && R.ICOD(i, n) == t && R.SPEC_REF(i, n) == t;
    for (auto* a : {&R.GAM, &R.HALFL, &R.HALFG, &R.CCI, &R.GGI, &R.SL_I, &R.DL_I, &R.ALFI, &R.BETI, &R.FF,
                    &R.CORR, &R.ASFA, &R.BSFA, &R.FHASEN}) {
      ok = ok && (*a)(i, n) == static_cast<float>(t);
    }
    // Exact comparison holds because the value is computed by the same float expression that tag
    // used.
    for (int c : {1, 3, 4, 5, 6}) ok = ok && R.REFS(i, c, n) == static_cast<float>(t) + 0.1f * static_cast<float>(c);
    return ok ? t : -1;
  }
};

}  // namespace

TEST_F(SortReflections, StableByPositionEveryArrayFollowsNaNLast) {
  auto& R = dimensions::Refinement_Arrays;
  std::mt19937 rng(7);
  const int n = 2;
  tables::Job_Controls.Nph = 3;
  const int counts[3] = {120, 0, 200};  // phase 2 empty
  for (int p = 1; p <= 3; ++p) tables::Phase_Pattern_Tables(p, n).Nref = counts[p - 1];
  const int total = 320;
  tag(n, total);
  std::vector<float> key(total + 1);
  for (int i = 1; i <= total; ++i) {
    // At most 50 different keys for 320 entries, so ties are certain and stability is really
    // tested; the fixed seed repeats the same list.
    key[static_cast<std::size_t>(i)] = static_cast<float>(rng() % 50) * 0.5f;  // many ties
    // Entries 97, 194 and 291 are NaN: one in phase 1 and two in phase 3.
    if (i % 97 == 0) key[static_cast<std::size_t>(i)] = NAN;
    R.REFS(i, 2, n) = key[static_cast<std::size_t>(i)];
  }
  // Phase 3 alone first: phase 1's block stays as it is.
  reflections::Sort_Reflections(n, 400, 3);
  for (int i = 1; i <= 120; ++i) EXPECT_EQ(tag_at(i, n), 2000 + i);
  // Then all phases together, against a stable sort of the original order.
  reflections::Sort_Reflections(n, 400, 1000);
  std::vector<int> want(total);
  std::iota(want.begin(), want.end(), 1);
  std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
    const float ka = key[static_cast<std::size_t>(a)], kb = key[static_cast<std::size_t>(b)];
    return ka < kb || (!std::isnan(ka) && std::isnan(kb));
  });
  // Phase 3 was sorted first, so equal keys inside phase 3 are already in
  // their original order: the stable result is the same.
  for (int i = 1; i <= total; ++i) {
    // want holds original entry numbers from 1, so adding 2000 gives the tag expected in pattern
    // 2.
    ASSERT_EQ(tag_at(i, n), 2000 + want[static_cast<std::size_t>(i - 1)]) << "entry " << i;
  }
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, n).Nref, 120) << "counts unchanged";
  EXPECT_TRUE(std::isnan(R.REFS(total, 2, n)));
}

TEST_F(SortReflections, SortedReversedAndEmpty) {
  auto& R = dimensions::Refinement_Arrays;
  const int n = 1;
  tables::Job_Controls.Nph = 1;
  tables::Phase_Pattern_Tables(1, n).Nref = 5;
  tag(n, 5);
  for (int i = 1; i <= 5; ++i) R.REFS(i, 2, n) = static_cast<float>(10 - i);
  reflections::Sort_Reflections(n, 400, 1);
  // The keys run 9, 8, ..., 5, so the order is reversed and entry 1 now holds tag 1005.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(tag_at(i, n), 1000 + 6 - i);
  reflections::Sort_Reflections(n, 400, 1);  // already in order
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(tag_at(i, n), 1000 + 6 - i);
  tables::Phase_Pattern_Tables(1, n).Nref = 0;
  reflections::Sort_Reflections(n, 400, 1);
  // With a count of 0 the call returns early, and the reversed order from before must still be
  // there.
  EXPECT_EQ(tag_at(1, n), 1005);
  tables::Phase_Pattern_Tables(1, n).Nref = 0;
}
