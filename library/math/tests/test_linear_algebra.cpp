#include "library/math/linear_algebra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using lib::Matrix_View;
using lib::Vector_View;

namespace {

// Column-major n x n matrix from rows written out as in the text.
std::vector<float> by_rows(int n, std::initializer_list<float> rows) {
  std::vector<float> m(static_cast<std::size_t>(n) * n);
  int k = 0;
  for (float v : rows) {
    m[static_cast<std::size_t>((k / n) + (k % n) * n)] = v;
    ++k;
  }
  return m;
}

double max_abs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

// Committed float matrices (n <= 20, condition below 100 after row scaling)
// against numpy's det, inv and solve in double.
TEST(LinearAlgebra, AgreesWithNumpy) {
  const test_data::Reference ref("linear_algebra.txt");
  const auto& sizes = ref["sizes"].v;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const int n = static_cast<int>(sizes[k]);
    const std::string id = std::to_string(k);
    std::vector<float> a = ref["a" + id].floats();
    const Matrix_View<const float> A(a.data(), n, n);
    SCOPED_TRACE("n = " + std::to_string(n));

    float det = 0;
    math::Determinant_By_LU(A, n, det);
    const double want_det = ref["det" + id].scalar();
    EXPECT_NEAR(det, want_det, 1e-4 * std::fabs(want_det));

    std::vector<float> inv(a.size());
    bool singular = true;
    math::Invert_By_LU(A, Matrix_View<float>(inv.data(), n, n), singular);
    EXPECT_FALSE(singular);
    const auto& want_inv = ref["inv" + id].v;
    std::vector<float> gj = a;
    math::Invert_By_Gauss_Jordan(Matrix_View<float>(gj.data(), n, n), n);
    const double scale = max_abs(want_inv);
    for (std::size_t i = 0; i < inv.size(); ++i) {
      EXPECT_NEAR(inv[i], want_inv[i], 1e-4 * scale) << "LU, element " << i;
      EXPECT_NEAR(gj[i], want_inv[i], 1e-4 * scale) << "Gauss-Jordan, element " << i;
    }

    std::vector<float> lu = a, b = ref["b" + id].floats();
    std::vector<int> indx(static_cast<std::size_t>(n));
    float parity = 0;
    math::LU_Factorize(Matrix_View<float>(lu.data(), n, n), parity, singular, indx);
    EXPECT_FALSE(singular);
    math::LU_Back_Substitute(Matrix_View<const float>(lu.data(), n, n), indx, b);
    const auto& want_x = ref["x" + id].v;
    const double xs = max_abs(want_x);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], want_x[i], 1e-4 * xs) << "x(" << i + 1 << ")";
  }
}

TEST(LinearAlgebra, HandDerivedCases) {
  // [[0,1],[1,0]]: one exchange at step 1.
  std::vector<float> p = by_rows(2, {0, 1, 1, 0});
  std::vector<int> rec(2);
  float parity = 0;
  bool singular = true;
  std::vector<float> f = p;
  math::LU_Factorize(Matrix_View<float>(f.data(), 2, 2), parity, singular, rec);
  EXPECT_EQ(parity, -1.0f);
  EXPECT_FALSE(singular);
  EXPECT_EQ(rec, (std::vector<int>{2, 2}));
  float det = 0;
  math::Determinant_By_LU(Matrix_View<const float>(p.data(), 2, 2), 2, det);
  EXPECT_EQ(det, -1.0f);
  std::vector<float> b = {3, 5};
  math::LU_Back_Substitute(Matrix_View<const float>(f.data(), 2, 2), rec, b);
  EXPECT_EQ(b, (std::vector<float>{5, 3}));

  // In place: the same array as input and output.
  math::Invert_By_LU(Matrix_View<const float>(p.data(), 2, 2), Matrix_View<float>(p.data(), 2, 2), singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(p, by_rows(2, {0, 1, 1, 0}));

  const struct {
    int n;
    std::vector<float> a, want;
  } gauss_jordan[] = {
      {3, by_rows(3, {1, 2, 3, 0, 1, 4, 5, 6, 0}), by_rows(3, {-24, 18, 5, 20, -15, -4, -5, 4, 1})},
      {2, by_rows(2, {1, 1, 1, -1}), by_rows(2, {0.5f, 0.5f, 0.5f, -0.5f})},
      {2, by_rows(2, {2, 0, 0, 4}), by_rows(2, {0.5f, 0, 0, 0.25f})},
      {1, {4}, {0.25f}},
  };
  for (const auto& c : gauss_jordan) {
    std::vector<float> a = c.a;
    math::Invert_By_Gauss_Jordan(Matrix_View<float>(a.data(), c.n, c.n), c.n);
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(a[i], c.want[i], 4e-6f * (1 + std::fabs(c.want[i]))) << "n " << c.n << " element " << i;
  }

  // n = 0: determinant 1, not singular, the whole output zeroed.
  math::Determinant_By_LU(Matrix_View<const float>(nullptr, 0, 0), 0, det);
  EXPECT_EQ(det, 1.0f);
  std::vector<float> out0(4, 3.0f);
  math::Invert_By_LU(Matrix_View<const float>(nullptr, 0, 0), Matrix_View<float>(out0.data(), 2, 2), singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(out0, std::vector<float>(4, 0.0f));
  // LU_Back_Substitute with b = 0 stays 0.
  std::vector<float> zero = {0, 0};
  math::LU_Back_Substitute(Matrix_View<const float>(f.data(), 2, 2), rec, zero);
  EXPECT_EQ(zero, (std::vector<float>{0, 0}));
}

// The singularity tests are relative to the matrix's own scale: scaled
// identities are invertible; zero rows and dependent rows are singular, and
// the working array then comes back with the small pivot replaced.
TEST(LinearAlgebra, SingularityIsJudgedRelativeToScale) {
  const struct {
    const char* what;
    int n;
    float diag;
  } scaled[] = {{"1e-8 I(2)", 2, 1e-8f}, {"0.1 I(40)", 40, 0.1f}, {"1e20 I(3)", 3, 1e20f}};
  for (const auto& c : scaled) {
    std::vector<float> a(static_cast<std::size_t>(c.n) * c.n, 0.0f), inv(a.size());
    for (int i = 0; i < c.n; ++i) a[static_cast<std::size_t>(i) * (c.n + 1)] = c.diag;
    bool singular = true;
    math::Invert_By_LU(Matrix_View<const float>(a.data(), c.n, c.n), Matrix_View<float>(inv.data(), c.n, c.n), singular);
    EXPECT_FALSE(singular) << c.what;
    EXPECT_FLOAT_EQ(inv[0], 1.0f / c.diag) << c.what;
    // The determinant is what single precision can hold: 1e-16, a subnormal
    // 1e-40 (few digits) and an overflow to infinity.
    float det = 0;
    math::Determinant_By_LU(Matrix_View<const float>(a.data(), c.n, c.n), c.n, det);
    const double want = std::pow(static_cast<double>(c.diag), c.n);
    if (want < 3e38)
      EXPECT_NEAR(det, want, 1e-4 * want) << c.what;
    else
      EXPECT_TRUE(std::isinf(det)) << c.what;
  }
  // A badly scaled but well-conditioned matrix: diag(1e6, 1e-6) with coupling.
  std::vector<float> bad = by_rows(2, {1e6f, 0.5f, 0.5f, 1e-6f}), inv(4);
  bool singular = true;
  math::Invert_By_LU(Matrix_View<const float>(bad.data(), 2, 2), Matrix_View<float>(inv.data(), 2, 2), singular);
  EXPECT_FALSE(singular);
  EXPECT_NEAR(inv[3], 1e6f / 0.75f, 1.0f);

  // Zero row: singular at once, matrix untouched, input returned.
  std::vector<float> z = by_rows(2, {1, 2, 0, 0}), out(4, 9.0f);
  std::vector<int> rec(2, 0);
  float parity = 0;
  std::vector<float> f = z;
  math::LU_Factorize(Matrix_View<float>(f.data(), 2, 2), parity, singular, rec);
  EXPECT_TRUE(singular);
  EXPECT_EQ(f, z);
  EXPECT_EQ(parity, 1.0f);
  EXPECT_EQ(rec, (std::vector<int>{1, 2}));
  math::Invert_By_LU(Matrix_View<const float>(z.data(), 2, 2), Matrix_View<float>(out.data(), 2, 2), singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(out, z);
  float det = 1;
  math::Determinant_By_LU(Matrix_View<const float>(z.data(), 2, 2), 2, det);
  EXPECT_EQ(det, 0.0f);

  // [[1,2],[1,2]]: the second pivot is zero and becomes 1e-7 of its row's
  // scale (2); the elimination runs to the end with multiplier 1.
  std::vector<float> d = by_rows(2, {1, 2, 1, 2});
  math::LU_Factorize(Matrix_View<float>(d.data(), 2, 2), parity, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(d[1], 1.0f);           // L(2,1)
  EXPECT_EQ(d[3], 2.0e-7f);        // U(2,2)
  std::vector<float> dd = by_rows(2, {1, 2, 1, 2});
  math::Invert_By_LU(Matrix_View<const float>(dd.data(), 2, 2), Matrix_View<float>(out.data(), 2, 2), singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(out, d);
}
