/*
 * Checks the array helpers of qv::math, mostly against values worked by hand; the median and the
 * segment points are also compared with reference values read from misc.txt. Matrices are
 * column-major: a C array declared [c][r] is viewed as r rows by c columns, so the inner braces of
 * a literal are columns. Positions returned by the search functions count from 1. Several output
 * buffers start with a marker value, so an element the call fails to write shows up in the
 * comparison.
 */
#include "library/math/array_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using cf = std::complex<float>;
using lib::Matrix_View;
using lib::Vector_View;
using V = std::vector<float>;

// The reduction works by shifting by 10 and dropping the integer part, so inputs on both sides of
// -10 are needed: at -10.25 the shifted value is -0.25, and one more period gives 0.75.
TEST(ArrayUtilities, ReduceModuloLattice) {
  const struct {
    float v, want;
  } cases[] = {
      {1.25f, 0.25f}, {-0.25f, 0.75f}, {3.0f, 0.0f}, {-1.0e-8f, 0.0f}, {-10.0f, 0.0f},
      // Below -10 the result stays in [0, 1): one period more than t - aint(t).
      {-10.25f, 0.75f}, {-12.0f, 0.0f}, {-37.5f, 0.5f}, {-1.0e7f, 0.0f}, {-10.0000009537f, 0.99999905f},
      {-11.0f + 1.0e-6f, 0.0f},
  };
  V v, want;
  for (const auto& c : cases) {
    v.push_back(c.v);
    want.push_back(c.want);
  }
  const V got = math::Reduce_Modulo_Lattice(Vector_View<const float>(v));
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Adding 10 costs low-order bits, since floats near 10 are about 1e-6 apart; hence the
    // absolute tolerance.
    EXPECT_NEAR(got[i], want[i], 2e-6f) << v[i];
    EXPECT_GE(got[i], 0.0f) << v[i];
    // The tolerance alone would accept 1.0f where 0.99999905f is wanted, so the open upper end
    // needs its own check.
    EXPECT_LT(got[i], 1.0f) << v[i];
  }
  // Above -10 the arithmetic is t - aint(t) with t = v + 10, bit for bit;
  // in place as well.
  V w = {0.3f, -9.9f, 123.456f, 1.0e-7f};
  math::Reduce_Modulo_Lattice(w, w);
  // The in-place call has overwritten w, so the inputs are spelled out again here.
  const V src = {0.3f, -9.9f, 123.456f, 1.0e-7f};
  for (std::size_t i = 0; i < src.size(); ++i) {
    const float t = src[i] + 10.0f;
    EXPECT_EQ(w[i], t - std::trunc(t)) << src[i];
  }
}

TEST(ArrayUtilities, MetricsNormsTracesTriangles) {
  const float g25[3][3] = {{25, 0, 0}, {0, 25, 0}, {0, 0, 25}};
  const int e1[3] = {1, 0, 0};
  EXPECT_EQ(math::Metric_Norm(Vector_View<const int>(e1), Matrix_View<const float>(g25)), 5.0f);
  // g19 holds the nine elements of a 3 x 3 identity but is viewed as 1 x 9, so the size check has
  // to look at both extents and not at the element count.
  const float g2[2][2] = {{1, 0}, {0, 1}}, g19[9][1] = {{1}, {0}, {0}, {0}, {1}, {0}, {0}, {0}, {1}};
  EXPECT_EQ(math::Metric_Norm(Vector_View<const int>(e1), Matrix_View<const float>(g2)), math::Metric_Size_Error);
  EXPECT_EQ(math::Metric_Norm(Vector_View<const int>(e1), Matrix_View<const float>(g19)), math::Metric_Size_Error);
  const float u[3] = {1, 2, 3}, v2[2] = {1, 2};
  EXPECT_EQ(math::Metric_Scalar_Product(Vector_View<const float>(u), Vector_View<const float>(v2), Matrix_View<const float>(g25)),
            math::Metric_Size_Error);
  // A hexagonal metric (a = 2, c = 3): |(1,0,0)| = 2, (1,0,0).(0,1,0) = -2.
  const float hex[3][3] = {{4, -2, 0}, {-2, 4, 0}, {0, 0, 9}};
  const float a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0}, a3[3] = {1, 1, 1};
  EXPECT_EQ(math::Metric_Norm(Vector_View<const float>(a1), Matrix_View<const float>(hex)), 2.0f);
  EXPECT_EQ(math::Metric_Scalar_Product(Vector_View<const float>(a1), Vector_View<const float>(a2), Matrix_View<const float>(hex)), -2.0f);
  // The sum over all metric elements is 4 - 2 - 2 + 4 + 9 = 13.
  EXPECT_FLOAT_EQ(math::Metric_Norm(Vector_View<const float>(a3), Matrix_View<const float>(hex)), std::sqrt(13.0f));

  // Squaring these directly leaves the float range: (3e20)^2 overflows, (1e-25)^2 underflows to
  // zero, and (3e-21)^2 keeps only a few bits. The mixed rows make very large, ordinary and very
  // small elements meet in one sum.
  const struct {
    V x;
    float want;
  } norms[] = {{{3, 4}, 5}, {{3e20f, 4e20f}, 5e20f}, {{3e-21f, 4e-21f}, 5e-21f}, {{1e-30f, 1.0f}, 1.0f},
               {{2e19f, 1.0f, 1e-25f}, 2e19f}, {{1e-25f, 2e-25f, 2e-25f}, 3e-25f}};
  for (const auto& c : norms)
    EXPECT_FLOAT_EQ(math::Scaled_Norm(static_cast<int>(c.x.size()), c.x), c.want) << c.x[0];
  EXPECT_EQ(math::Scaled_Norm(0, V{}), 0.0f);

  const float m23[3][2] = {{1, 2}, {3, 4}, {5, 6}};  // 2 x 3
  // The second column is {3, 4}, so the diagonal is 1 and 4; the third column has no diagonal
  // element.
  EXPECT_EQ(math::Trace_Real(Matrix_View<const float>(m23)), 5.0f);
  const int mi[2][2] = {{1, 2}, {3, 4}};
  EXPECT_EQ(math::Trace_Int(Matrix_View<const int>(mi)), 5);
  const int big[2][2] = {{2147483000, 0}, {0, 2147483000}};  // the sum saturates, never wraps
  // The true sum, 4294966000, is about twice the largest int.
  EXPECT_EQ(math::Trace_Int(Matrix_View<const int>(big)), std::numeric_limits<int>::max());
  const cf mc[2][2] = {{{1, 1}, {0, 0}}, {{0, 0}, {2, -3}}};
  EXPECT_EQ(math::Trace_Complex(Matrix_View<const cf>(mc)), cf(3, -2));
  // An empty view with a null pointer is valid input and sums to zero.
  EXPECT_EQ(math::Trace_Real(Matrix_View<const float>(nullptr, 0, 0)), 0.0f);

  // 3 x 3 a(i,j) = 10 i + j; n = 4 leaves row and column 4 zero.
  std::vector<float> a(9);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) a[(i - 1) + (j - 1) * 3] = 10.0f * i + j;
  // The -1 fill proves that the zeros below the diagonal and in the fourth row and column are
  // written by the call.
  std::vector<float> t(16, -1.0f);
  math::Upper_Triangle_Part(Matrix_View<const float>(a.data(), 3, 3), 4, Matrix_View<float>(t.data(), 4, 4));
  EXPECT_EQ(t, (V{11, 0, 0, 0, 12, 22, 0, 0, 13, 23, 33, 0, 0, 0, 0, 0}));
  std::vector<float> t2(4);
  // With n = 2 only the leading 2 x 2 block of the 3 x 3 matrix is taken.
  math::Lower_Triangle_Part(Matrix_View<const float>(a.data(), 3, 3), 2, Matrix_View<float>(t2.data(), 2, 2));
  EXPECT_EQ(t2, (V{11, 21, 0, 22}));
  const int ai[2][2] = {{1, 2}, {3, 4}};
  int ti[4];
  math::Upper_Triangle_Part_Int(Matrix_View<const int>(ai), 2, Matrix_View<int>(ti, 2, 2));
  EXPECT_EQ(std::vector<int>(ti, ti + 4), (std::vector<int>{1, 0, 3, 4}));
  // ti still holds the upper triangle {1, 0, 3, 4}; the 3 must be overwritten with zero, not left
  // in place.
  math::Lower_Triangle_Part_Int(Matrix_View<const int>(ai), 2, Matrix_View<int>(ti, 2, 2));
  EXPECT_EQ(std::vector<int>(ti, ti + 4), (std::vector<int>{1, 2, 0, 4}));
}

// The result is the squared modulus of the determinant, not the determinant: 3 + 4i gives 25.
TEST(ArrayUtilities, DeterminantComplex) {
  const struct {
    int n;
    std::vector<cf> a;
    float want;
  } cases[] = {
      {1, {{3, 4}}, 25},
      {2, {{1, 0}, {0, 0}, {0, 0}, {1, 0}}, 1},
      {2, {{1, 2}, {0, 0}, {3, -1}, {0, 0}}, 0},  // zero second row
      // det [[1+i, 2], [i, 3-i]] = (1+i)(3-i) - 2i = 4, |det|^2 = 16.
      {2, {{1, 1}, {0, 1}, {2, 0}, {3, -1}}, 16},
      // Scaled far from 1 and still not singular: |det(1e-6 I(2))|^2 = 1e-24.
      {2, {{1e-6f, 0}, {0, 0}, {0, 0}, {1e-6f, 0}}, 1e-24f},
  };
  for (const auto& c : cases) {
    // A squared modulus cannot be negative, so -1 marks a result that was not written.
    float det = -1;
    math::Determinant_Complex(Matrix_View<const cf>(c.a.data(), c.n, c.n), c.n, det);
    // The tolerance scales with the wanted value: a fixed one would accept 0 for 1e-24. Where 0 is
    // wanted the bound is 0 too, so the result must be exact.
    EXPECT_NEAR(det, c.want, 1e-5f * c.want) << c.n << " " << c.want;
  }
}

TEST(ArrayUtilities, LocationsAndLimits) {
  // Of equal extremes the first one counts, so the 7 at position 2 wins over the one at position
  // 3.
  EXPECT_EQ(math::Max_Location_Int(std::vector<int>{3, 7, 7, 1}), 2);
  EXPECT_EQ(math::Min_Location_Real(V{2, 1, 1}), 2);
  // An empty array also gives 1, so the result alone doesn't tell a caller that an element exists.
  EXPECT_EQ(math::Max_Location_Int(std::vector<int>{}), 1);
  EXPECT_EQ(math::Min_Location_Int(std::vector<int>{std::numeric_limits<int>::max(), 5}), 2);
  // NaN elements are passed over, even in first place; if nothing else is there, the answer is 1.
  EXPECT_EQ(math::Max_Location_Real(V{NAN, 1, NAN, 3}), 4);
  EXPECT_EQ(math::Min_Location_Real(V{NAN, NAN}), 1);

  // Each column holds the lower and the upper limit of one variable, and both ends belong to the
  // range. 1.0000001f below is the next float above 1, and already outside.
  const float lim[2][2] = {{0, 1}, {0, 1}};
  EXPECT_TRUE(math::Within_Limits(2, Matrix_View<const float>(lim), V{0.0f, 1.0f}));
  EXPECT_FALSE(math::Within_Limits(2, Matrix_View<const float>(lim), V{0.5f, 1.0000001f}));
  EXPECT_FALSE(math::Within_Limits(2, Matrix_View<const float>(lim), V{0.5f, NAN}));
  // With no variables to check the condition holds trivially.
  EXPECT_TRUE(math::Within_Limits(0, Matrix_View<const float>(lim), V{}));
  const int limi[1][2] = {{-3, 3}};
  EXPECT_TRUE(math::Within_Limits_Int(1, Matrix_View<const int>(limi), std::vector<int>{-3}));
  const double limd[1][2] = {{-1, 1}};
  EXPECT_FALSE(math::Within_Limits_Double(1, Matrix_View<const double>(limd), std::vector<double>{1.5}));

  // Closed ends; an inner entry k gives k - 1; equal entries pass to the lowest.
  const V tab = {1, 2, 3, 4};
  // Values outside the table are clamped to 1 or n. The entry 2 sits at position 2 but gives 1,
  // while 2.5 gives 2; only the last entry, 4, gives its own position.
  const struct {
    float x;
    int want;
  } bis[] = {{0.5f, 1}, {1, 1}, {1.5f, 1}, {2, 1}, {2.5f, 2}, {3, 2}, {3.5f, 3}, {4, 4}, {9, 4}};
  for (const auto& c : bis) {
    EXPECT_EQ(math::Bisect_Locate(tab, 4, c.x), c.want) << c.x;
    EXPECT_EQ(math::Bisect_Locate_Array(tab, c.x), c.want) << c.x;
    EXPECT_EQ(math::Bisect_Locate_Int(std::vector<int>{10, 20, 30, 40}, 4, static_cast<int>(c.x * 10)), c.want) << c.x;
  }
  // The run of 5s covers positions 2 to 4, and the result is the interval below the first of them.
  EXPECT_EQ(math::Bisect_Locate_Int_Array(std::vector<int>{1, 5, 5, 5, 9}, 5), 1);
  EXPECT_EQ(math::Bisect_Locate(tab, 0, 2.0f), 0);
  // With a single entry the answer is 1 even though 2.0 lies above it.
  EXPECT_EQ(math::Bisect_Locate(tab, 1, 2.0f), 1);
  EXPECT_EQ(math::Bisect_Locate(tab, 4, NAN), 4);
}

TEST(ArrayUtilities, MedianMatchesNumpy) {
  const test_data::Reference ref("misc.txt");
  const int count = static_cast<int>(ref["median.count"].scalar());
  for (int k = 0; k < count; ++k) {
    const std::string id = "median" + std::to_string(k);
    V a = ref[id + ".a"].floats();
    a.push_back(-99.0f);  // beyond n: untouched
    const int n = static_cast<int>(a.size()) - 1;
    // Median_Value may reorder its input, so the elements are saved before the call and compared
    // as sorted lists afterwards.
    V sorted_in(a.begin(), a.end() - 1);
    float m = 0;
    math::Median_Value(a, n, m);
    EXPECT_EQ(m, static_cast<float>(ref[id + ".m"].scalar())) << id << " n " << n;
    EXPECT_EQ(a.back(), -99.0f);
    V after(a.begin(), a.end() - 1);
    std::sort(after.begin(), after.end());
    std::sort(sorted_in.begin(), sorted_in.end());
    EXPECT_EQ(after, sorted_in) << id << ": not a permutation";
  }
  // m starts at 1 so that the 0 for an empty array must come from the call.
  float m = 1;
  V empty;
  math::Median_Value(empty, 0, m);
  EXPECT_EQ(m, 0.0f);
  V five = {5, 1, 3}, four = {4, 1, 3, 2};
  math::Median_Value(five, 3, m);
  EXPECT_EQ(m, 3.0f);
  // For an even count the median is the mean of the two middle values, here 2 and 3.
  math::Median_Value(four, 4, m);
  EXPECT_EQ(m, 2.5f);
  V with_nan = {3, NAN, 1, NAN, 2, 8, NAN};
  math::Median_Value(with_nan, 7, m);  // no meaning, but it ends
  SUCCEED();
}

TEST(ArrayUtilities, SegmentPointsMatchLinspace) {
  const test_data::Reference ref("misc.txt");
  const int count = static_cast<int>(ref["seg.count"].scalar());
  for (int k = 0; k < count; ++k) {
    const std::string id = "seg" + std::to_string(k);
    // p holds x1, y1, x2, y2 and the number of points.
    const auto& p = ref[id + ".p"].v;
    const V p1 = {static_cast<float>(p[0]), static_cast<float>(p[1])}, p2 = {static_cast<float>(p[2]), static_cast<float>(p[3])};
    const int n = static_cast<int>(p[4]);
    std::vector<float> xy(2 * (n + 2), -1.0f);  // two extra columns stay 0
    math::Segment_Points_2D(p1, p2, n, Matrix_View<float>(xy.data(), 2, n + 2));
    const auto& want = ref[id + ".xy"].v;
    for (int i = 0; i < 2 * n; ++i) EXPECT_NEAR(xy[i], want[i], 2e-5 * (1 + std::fabs(want[i]))) << id << " element " << i;
    for (int i = 2 * n; i < 2 * (n + 2); ++i) EXPECT_EQ(xy[i], 0.0f) << id;
    // The ends are compared exactly: xy[0] is the first x, and xy[2 * n - 1] the last y.
    EXPECT_EQ(xy[0], p1[0]);
    EXPECT_EQ(xy[2 * n - 1], p2[1]);
  }
  // Degenerate cases: all zero.
  const struct {
    V p1, p2;
    // Fewer than two points, or ends only 5e-5 apart, leave no segment; the 7s in the buffer must
    // then be cleared.
    int n;
  } zero[] = {{{1, 1}, {2, 2}, 0}, {{1, 1}, {2, 2}, 1}, {{1, 1}, {1, 1.00005f}, 5}};
  for (const auto& c : zero) {
    std::vector<float> xy(10, 7.0f);
    math::Segment_Points_2D(c.p1, c.p2, c.n, Matrix_View<float>(xy.data(), 2, 5));
    EXPECT_EQ(xy, std::vector<float>(10, 0.0f)) << c.n;
  }
  // |dy| equal to the tolerance counts as horizontal: the interior keeps y1.
  std::vector<float> xy(6);
  // Plain interpolation would put the middle point at y = 0.00005; the last point still gets its
  // own y.
  math::Segment_Points_2D(V{0, 0}, V{1, 0.0001f}, 3, Matrix_View<float>(xy.data(), 2, 3));
  EXPECT_EQ(xy, (V{0, 0, 0.5f, 0, 1, 0.0001f}));
}
