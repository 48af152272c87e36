/*
 * Merges small hand-made patterns and a pair from a reference file, then compares the resulting
 * intensities, variances and contribution counts with known values. The helpers build complete
 * patterns, with limits, step and maximum consistent with their points, because the merge scales
 * by the maximum and refuses a step of zero. Success and failure are reported through the shared
 * Pattern_Error_State and its text from message(), so each result is checked before another merge
 * can overwrite it.
 */
#include "library/diffraction_patterns/merge_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/core/tests/reference_data.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

// Needs at least two points in ascending x: front and back become the limits, and the step divides
// by npts - 1. The point count comes from the allocation, which therefore has to read x.size()
// before x is moved away. The step is an average, so {1, 2, 3, 4} gives (4 - 1) / 3 = 1.
Diffraction_Pattern_Type from_points(std::vector<float> x, std::vector<float> y, std::vector<float> sigma) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, static_cast<int>(x.size()));
  p.x = std::move(x);
  p.y = std::move(y);
  p.sigma = std::move(sigma);
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  p.step = (p.xmax - p.xmin) / static_cast<float>(p.npts - 1);
  p.ymax = *std::max_element(p.y.begin(), p.y.end());
  return p;
}

// 201 points from 10 to 20 at step 0.05 with y(i) = f(x), sigma constant.
Diffraction_Pattern_Type on_grid(float scale, float sigma) {
  // The remainder i % 13 runs from 0 to 12, so the intensities lie between 200 and 800 times scale
  // and ymax is 800 * scale.
  std::vector<float> x(201), y(201);
  for (int i = 0; i < 201; ++i) {
    x[static_cast<std::size_t>(i)] = 10.0f + 0.05f * static_cast<float>(i);
    y[static_cast<std::size_t>(i)] = scale * (200.0f + 50.0f * static_cast<float>(i % 13));
  }
  return from_points(x, y, std::vector<float>(201, sigma));
}

}  // namespace

TEST(MergePatterns, SameGridGivesTheMean) {
  const Diffraction_Pattern_Type patterns[] = {on_grid(1.0f, 4.0f), on_grid(1.0f, 8.0f)};
  Diffraction_Pattern_Type b = patterns[1];
  // Intensities from 200 to 800 are mirrored into 800 to 200, which keeps the maximum at 800.
  // Equal maxima mean that no rescaling disturbs the average, and the expected mean is 500 at each
  // point, for example (250 + 750) / 2.
  for (float& v : b.y) v = 1000.0f - v;  // the same ymax, other values
  b.ymax = patterns[0].ymax;
  const Diffraction_Pattern_Type two[] = {patterns[0], b};
  const bool both[] = {true, true};
  Diffraction_Pattern_Type merged;
  Merge_Patterns(two, 2, both, merged);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(merged.npts, 201);
  EXPECT_FLOAT_EQ(merged.monitor, patterns[0].ymax);
  EXPECT_FLOAT_EQ(merged.xmin, 10.0f);
  EXPECT_FLOAT_EQ(merged.xmax, 20.0f);
  EXPECT_FLOAT_EQ(merged.step, 0.05f);
  for (int i = 0; i < 201; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(merged.y[k], (two[0].y[k] + two[1].y[k]) / 2.0f, 2e-3f) << i;
    // sigma holds variances: the mean of two values with variances 4 and 8 has variance (4 + 8) /
    // 2^2 = 3.
    EXPECT_FLOAT_EQ(merged.sigma[k], (4.0f + 8.0f) / 4.0f) << i;
    EXPECT_EQ(merged.n_contrib[k], 2) << i;
  }
}

TEST(MergePatterns, OverlappingRangesAgainstScipy) {
  const test_data::Reference ref("merge_reference.txt");
  // The intensities are passed again as sigma because the variance of a plain count equals the
  // count.
  const Diffraction_Pattern_Type patterns[] = {
      from_points(ref["a_x"].floats(), ref["a_y"].floats(), ref["a_y"].floats()),
      from_points(ref["b_x"].floats(), ref["b_y"].floats(), ref["b_y"].floats())};
  const bool both[] = {true, true};
  Diffraction_Pattern_Type merged;
  merged.title = "to be replaced";
  Merge_Patterns(patterns, 2, both, merged);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(merged.npts, 401);
  EXPECT_TRUE(merged.title.is_blank());
  const auto y = ref["y"].floats(), sigma = ref["sigma"].floats(), contrib = ref["n_contrib"].floats();
  for (int m = 0; m < 401; ++m) {
    const auto k = static_cast<std::size_t>(m);
    // One pattern below 15 and above 20, both between: each covers only its range.
    const int zone = merged.x[k] < 14.999f ? 1 : (merged.x[k] <= 20.001f ? 2 : 1);
    // The margins of 0.001 around 15 and 20 keep grid points that float rounding moved slightly
    // off these limits in the zone of two patterns.
    EXPECT_EQ(merged.n_contrib[k], zone) << merged.x[k];
    EXPECT_EQ(merged.n_contrib[k], static_cast<int>(contrib[k])) << merged.x[k];
    EXPECT_NEAR(merged.y[k], y[k], 1e-4f * 1000.0f) << merged.x[k];
    EXPECT_NEAR(merged.sigma[k], sigma[k], 1e-3f) << merged.x[k];
  }
}

TEST(MergePatterns, NormScalesEachPattern) {
  Diffraction_Pattern_Type p = from_points({1, 2, 3, 4}, {100, 500, 300, 200}, {1, 1, 1, 1});
  const Diffraction_Pattern_Type one[] = {p};
  const bool yes[] = {true};
  Diffraction_Pattern_Type merged;
  // The largest intensity is 500, so a norm of 1000 gives the factor 2 and 100 becomes 200. These
  // values are exact in float, which permits the strict vector comparison.
  Merge_Patterns(one, 1, yes, merged, 1000.0f);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(merged.y, (std::vector<float>{200, 1000, 600, 400}));
  EXPECT_FLOAT_EQ(merged.monitor, 1000.0f);
  EXPECT_FLOAT_EQ(merged.ymax, 1000.0f);
}

TEST(MergePatterns, SelectionAndRefusals) {
  const Diffraction_Pattern_Type a = from_points({1, 2, 3}, {1, 2, 3}, {1, 1, 1});
  Diffraction_Pattern_Type zero = a;
  zero.ymax = 0.0f;
  Diffraction_Pattern_Type flat = a;
  flat.step = 0.0f;
  const Diffraction_Pattern_Type three[] = {a, zero, flat};

  // A selection of some of the patterns is merged.
  const bool first[] = {true, false, false};
  Diffraction_Pattern_Type merged;
  // The two patterns left out would each cause a refusal, so this also shows that only selected
  // patterns are checked.
  Merge_Patterns(three, 3, first, merged);
  EXPECT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(merged.npts, 3);

  const struct {
    const char* what;
    bool sel[3];
    int n;
    const char* message;
  } cases[] = {
      {"none selected", {false, false, false}, 3, "Number of Points in the new Pattern was zero!"},
      {"ymax zero", {true, true, false}, 3, "Pattern 2 has a maximum intensity of zero or less: it cannot be scaled!"},
      {"step zero", {true, false, true}, 3, "Step size in the new Pattern was close to zero!"},
      {"n of 0", {true, true, true}, 0, ""},
  };
  for (const auto& c : cases) {
    // A filled result goes in each time, so that npts of 0 and has_y false prove the merge cleared
    // it rather than left it untouched.
    merged = a;
    Merge_Patterns(three, c.n, c.sel, merged);
    EXPECT_EQ(Pattern_Error_State.flag, c.message[0] != '\0') << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
    EXPECT_EQ(merged.npts, 0) << c.what;
    EXPECT_FALSE(merged.has_y) << c.what;
  }
}
