/*
 * Checks the singular value decomposition against numpy reference data, small matrices worked out
 * by hand and badly shaped or non-finite input, together with the hypotenuse, outer product and
 * rank routines. Matrices are flat vectors in column order, wrapped in views of m rows and n
 * columns, and the decomposition overwrites its input with U. Failures are reported through the
 * shared Math_Error_State, so a check of its flag or message speaks for the latest call and has to
 * stand before the next one.
 */
#include "library/math/svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using lib::Matrix_View;
using lib::Vector_View;

namespace {

// Largest |A - U diag(w) V^T| entry.
template <class T>
double reconstruction_error(int m, int n, const std::vector<double>& a, const std::vector<T>& u,
                            const std::vector<T>& w, const std::vector<T>& v) {
  double worst = 0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      // Columns lie one after another, so U steps by m and V by n: with m = 4, row 1 of column 1
      // (from zero) is u[5]. V is read as (j, k) because the product takes its transpose.
      for (int k = 0; k < n; ++k) s += double(u[i + k * m]) * double(w[k]) * double(v[j + k * n]);
      worst = std::max(worst, std::fabs(s - a[i + j * m]));
    }
  return worst;
}

// Root of the sum of squares of all entries. It is at least as large as the largest singular
// value, which makes it a fitting scale for the tolerances.
double norm2(const std::vector<double>& a) {
  double s = 0;
  for (double x : a) s += x * x;
  return std::sqrt(s);
}

// Decomposes the reference matrix called id in precision T and compares both the values and the
// rebuilt product. The call replaces a with U, so the rebuilt matrix is held against ad, the
// untouched reference. Errors are measured relative to the norm, so one tol serves large and small
// matrices.
template <class T>
void check_against_numpy(const test_data::Reference& ref, const std::string& id, int m, int n, double tol) {
  const auto& ad = ref[id].v;
  std::vector<T> a(ad.begin(), ad.end()), w(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n) * n);
  // The branch not taken is discarded at compile time, so neither routine has to accept a view of
  // the other precision.
  if constexpr (sizeof(T) == 8)
    math::SVDcmp_dp(Matrix_View<T>(a.data(), m, n), w, Matrix_View<T>(v.data(), n, n));
  else
    math::SVDcmp_sp(Matrix_View<T>(a.data(), m, n), w, Matrix_View<T>(v.data(), n, n));
  // An ASSERT leaves only this helper, so the test goes on with the next matrix.
  ASSERT_FALSE(math::Math_Error_State.flag) << id;
  const double scale = norm2(ad);
  // Singular values as a multiset: numpy's min(m, n) values, the rest zero.
  std::vector<double> got(w.begin(), w.end()), want = ref[id + ".s"].v;
  want.resize(static_cast<std::size_t>(n), 0.0);
  // The routine does not sort its values: diag(1, 2, 3) below gives 1, 2, 3, where numpy lists the
  // largest first. Sorting both sides removes the difference.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  for (int k = 0; k < n; ++k) {
    EXPECT_GE(got[k], 0.0) << id;
    EXPECT_NEAR(got[k], want[k], tol * scale) << id << " value " << k;
  }
  EXPECT_LT(reconstruction_error(m, n, ad, a, w, v), tol * scale) << id;
}

}  // namespace

TEST(SVD, AgreesWithNumpyInBothPrecisions) {
  const test_data::Reference ref("eigen_svd.txt");
  const auto& shapes = ref["svd_shapes"];
  for (int k = 1; k <= shapes.rows; ++k) {
    // The table is read from row 1 but the ids count from 0, so row 1 holds the m and n of svd0.
    const int m = static_cast<int>(shapes(k, 1)), n = static_cast<int>(shapes(k, 2));
    const std::string id = "svd" + std::to_string(k - 1);
    check_against_numpy<double>(ref, id, m, n, 1e-10);
    check_against_numpy<float>(ref, id, m, n, 1e-5);
  }
  check_against_numpy<double>(ref, "svd_rank2", 6, 6, 1e-10);
  check_against_numpy<float>(ref, "svd_rank2", 6, 6, 1e-5);
}

TEST(SVD, HandDerivedCases) {
  const struct {
    double a, w, u, v;
  } one[] = {{3, 3, -1, -1}, {-3, 3, -1, 1}};
  // The value is not negative, so the sign has to sit in the vectors: -1 * 3 * -1 = 3 and -1 * 3 *
  // 1 = -3.
  for (const auto& c : one) {
    std::vector<double> a = {c.a}, w(1), v(1);
    math::SVDcmp_dp(Matrix_View<double>(a.data(), 1, 1), w, Matrix_View<double>(v.data(), 1, 1));
    EXPECT_EQ(w[0], c.w) << c.a;
    EXPECT_EQ(a[0], c.u) << c.a;
    EXPECT_EQ(v[0], c.v) << c.a;
  }
  // diag(1, 2, 3): values in the input order, U = V = -I.
  std::vector<double> d = {1, 0, 0, 0, 2, 0, 0, 0, 3}, w(3), v(9);
  math::SVDcmp_dp(Matrix_View<double>(d.data(), 3, 3), w, Matrix_View<double>(v.data(), 3, 3));
  EXPECT_EQ(w, (std::vector<double>{1, 2, 3}));
  for (int i = 0; i < 9; ++i) {
    // In a flat 3 x 3 matrix the diagonal is at 0, 4 and 8, the multiples of 4.
    EXPECT_EQ(d[i], i % 4 == 0 ? -1.0 : 0.0) << i;
    EXPECT_EQ(v[i], i % 4 == 0 ? -1.0 : 0.0) << i;
  }
  // The zero 4 x 2 matrix: w = 0, V = I, U = the first columns of I(4).
  std::vector<double> z(8, 0.0), wz(2), vz(4);
  math::SVDcmp_dp(Matrix_View<double>(z.data(), 4, 2), wz, Matrix_View<double>(vz.data(), 2, 2));
  EXPECT_EQ(wz, (std::vector<double>{0, 0}));
  EXPECT_EQ(vz, (std::vector<double>{1, 0, 0, 1}));
  // With four rows per column, the one of the second column is at 1 + 1 * 4 = 5.
  EXPECT_EQ(z, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0}));
  // m = 0: w = 0, v = I.
  std::vector<double> w0 = {7, 7}, v0(4, 7.0);
  // The sevens put in beforehand show that w and V are written even when there are no rows to
  // read.
  math::SVDcmp_dp(Matrix_View<double>(nullptr, 0, 2), w0, Matrix_View<double>(v0.data(), 2, 2));
  EXPECT_FALSE(math::Math_Error_State.flag);
  EXPECT_EQ(w0, (std::vector<double>{0, 0}));
  EXPECT_EQ(v0, (std::vector<double>{1, 0, 0, 1}));

  EXPECT_EQ(math::Safe_Hypot(3.0, 4.0), 5.0);
  EXPECT_EQ(math::Safe_Hypot(-4.0f, 3.0f), 5.0f);
  EXPECT_EQ(math::Safe_Hypot(0.0, 0.0), 0.0);
  EXPECT_EQ(math::Safe_Hypot(1.0e-310, 0.0), 1.0e-310);
  EXPECT_EQ(math::Safe_Hypot(0.0, 1.0e-310), 0.0);
  // Squaring 3e300 directly would overflow a double, whose largest value is about 1.8e308.
  EXPECT_EQ(math::Safe_Hypot(3e300, 4e300), 5e300);

  std::vector<double> x = {1, 2}, y = {3, 4, 5}, r(6);
  math::Outer_Product(Vector_View<const double>(x), Vector_View<const double>(y), Matrix_View<double>(r.data(), 2, 3));
  // Entry (i, j) is x[i] * y[j], stored by columns: 1 * 3 and 2 * 3 come first, then 1 * 4 and 2 *
  // 4.
  EXPECT_EQ(r, (std::vector<double>{3, 6, 4, 8, 5, 10}));
}

TEST(SVD, ShapeErrorsAndRank) {
  std::vector<double> a = {1, 2, 3, 4}, w3(3, 9.0), v(4, 9.0);
  // Three values are offered where n = 2. The unchanged matrix and the nines checked below show
  // that the shapes are tested before anything is written.
  math::SVDcmp_dp(Matrix_View<double>(a.data(), 2, 2), w3, Matrix_View<double>(v.data(), 2, 2));
  EXPECT_TRUE(math::Math_Error_State.flag);
  // The expected text is exactly 69 characters long; whatever follows it in the message is left
  // open.
  EXPECT_EQ(math::Math_Error_State.message.view().substr(0, 69),
            " => Physical dimensions of arguments in SVDcmp_dp are not compatible ");
  EXPECT_EQ(a, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(w3, std::vector<double>(3, 9.0));
  std::vector<float> af = {1, 2, 3, 4}, wf(2), vf(6);
  // Here w fits and V is the wrong one, with 2 x 3 instead of 2 x 2.
  math::SVDcmp_sp(Matrix_View<float>(af.data(), 2, 2), wf, Matrix_View<float>(vf.data(), 2, 3));
  EXPECT_EQ(math::Math_Error_State.message.view().substr(0, 69),
            " => Physical dimensions of arguments in SVDcmp_sp are not compatible ");
  // n = 0: the state is cleared and nothing else happens.
  math::SVDcmp_dp(Matrix_View<double>(nullptr, 3, 0), Vector_View<double>(), Matrix_View<double>(nullptr, 0, 0));
  EXPECT_FALSE(math::Math_Error_State.flag);

  // Not-a-number entries cannot converge: the pass limit ends the work.
  std::vector<double> bad = {NAN, 1, 2, 3}, wb(2), vb(4);
  math::SVDcmp_dp(Matrix_View<double>(bad.data(), 2, 2), wb, Matrix_View<double>(vb.data(), 2, 2));
  EXPECT_TRUE(math::Math_Error_State.flag);
  EXPECT_EQ(math::Math_Error_State.message.trimmed(), " => SVDcmp_dp: convergence not reached !");

  // Rows (1,2,3), (2,4,6), (1,0,0): rank 2, and 3 when every value counts.
  const std::vector<double> m = {1, 2, 1, 2, 4, 0, 3, 6, 0};
  int rank = -1;
  math::Rank_By_SVD(Matrix_View<const double>(m.data(), 3, 3), 1.0e-6, rank);
  EXPECT_EQ(rank, 2);
  // Singular values are not negative, so even one at zero lies above a tolerance of -1.
  math::Rank_By_SVD(Matrix_View<const double>(m.data(), 3, 3), -1.0, rank);
  EXPECT_EQ(rank, 3);
  const std::vector<float> mf(m.begin(), m.end());
  math::Rank_By_SVD(Matrix_View<const float>(mf.data(), 3, 3), 1.0e-4f, rank);
  EXPECT_EQ(rank, 2);
  math::Rank_By_SVD(Matrix_View<const double>(bad.data(), 2, 2), 0.0, rank);
  // The rank was 2 before this call, so the 0 was written by the failing call itself.
  EXPECT_EQ(rank, 0);
  EXPECT_TRUE(math::Math_Error_State.flag);
}
