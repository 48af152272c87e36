#include "library/math/eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using cf = std::complex<float>;
using lib::Matrix_View;

namespace {

float frobenius(const std::vector<double>& a) {
  double s = 0;
  for (double x : a) s += x * x;
  return static_cast<float>(std::sqrt(s));
}

// Largest |A v - lambda v| over the columns, A n x n complex (or real).
double residual(int n, const std::vector<std::complex<double>>& a, const std::vector<float>& lambda,
                const std::vector<cf>& v) {
  double worst = 0;
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) {
      std::complex<double> s = -static_cast<double>(lambda[k]) * std::complex<double>(v[i + k * n]);
      for (int j = 0; j < n; ++j) s += a[i + j * n] * std::complex<double>(v[j + k * n]);
      worst = std::max(worst, std::abs(s));
    }
  return worst;
}

// Largest |v^H v - I| entry.
double orthonormality(int n, const std::vector<cf>& v) {
  double worst = 0;
  for (int p = 0; p < n; ++p)
    for (int q = 0; q < n; ++q) {
      std::complex<double> s = 0;
      for (int i = 0; i < n; ++i) s += std::conj(std::complex<double>(v[i + p * n])) * std::complex<double>(v[i + q * n]);
      worst = std::max(worst, std::abs(s - (p == q ? 1.0 : 0.0)));
    }
  return worst;
}

}  // namespace

// Committed symmetric and Hermitian matrices: eigenvalues as numpy.linalg.eigh
// (descending), residuals below 1e-4 ||A||, orthonormal vectors.
TEST(Eigen, AgreesWithNumpy) {
  const test_data::Reference ref("eigen_svd.txt");
  const auto& sym = ref["sym_sizes"].v;
  for (std::size_t k = 0; k < sym.size(); ++k) {
    const int n = static_cast<int>(sym[k]);
    const std::string id = "sym" + std::to_string(k);
    const std::vector<float> a = ref[id].floats();
    const auto& want = ref[id + ".eig"].v;
    std::vector<float> val(static_cast<std::size_t>(n)), vec(a.size()), val_only(val.size());
    math::Diagonalize_SYMM(Matrix_View<const float>(a.data(), n, n), n, val, Matrix_View<float>(vec.data(), n, n));
    EXPECT_FALSE(math::Math_Error_State.flag) << id;
    math::Diagonalize_SYMM(Matrix_View<const float>(a.data(), n, n), n, val_only);
    const float norm = frobenius(ref[id].v);
    std::vector<std::complex<double>> ac(ref[id].v.begin(), ref[id].v.end());
    std::vector<cf> vc(vec.begin(), vec.end());
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(val[i], want[i], 1e-5 * norm) << id << " value " << i + 1;
      EXPECT_NEAR(val_only[i], want[i], 1e-5 * norm) << id << " value " << i + 1 << " without vectors";
    }
    EXPECT_LT(residual(n, ac, val, vc), 1e-4 * norm) << id;
    EXPECT_LT(orthonormality(n, vc), 1e-5) << id;
  }
  const auto& herm = ref["herm_sizes"].v;
  for (std::size_t k = 0; k < herm.size(); ++k) {
    const int n = static_cast<int>(herm[k]);
    const std::string id = "herm" + std::to_string(k);
    const auto ad = ref.complex(id);
    std::vector<cf> a(ad.begin(), ad.end()), vec(a.size());
    std::vector<float> val(static_cast<std::size_t>(n));
    math::Diagonalize_HERM(Matrix_View<const cf>(a.data(), n, n), n, val, Matrix_View<cf>(vec.data(), n, n));
    EXPECT_FALSE(math::Math_Error_State.flag) << id;
    double norm = 0;
    for (const auto& z : ad) norm += std::norm(z);
    norm = std::sqrt(norm);
    const auto& want = ref[id + ".eig"].v;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(val[i], want[i], 1e-5 * norm) << id << " value " << i + 1;
    EXPECT_LT(residual(n, ad, val, vec), 1e-4 * norm) << id;
    EXPECT_LT(orthonormality(n, vec), 1e-5) << id;
  }
}

TEST(Eigen, SmallCasesAndTies) {
  // [[2,1],[1,2]] and [[2,i],[-i,2]] give (3, 1).
  std::vector<float> s = {2, 1, 1, 2}, val(2), vec(4);
  math::Diagonalize_SYMM(Matrix_View<const float>(s.data(), 2, 2), 2, val, Matrix_View<float>(vec.data(), 2, 2));
  EXPECT_NEAR(val[0], 3.0f, 1e-6f);
  EXPECT_NEAR(val[1], 1.0f, 1e-6f);
  EXPECT_NEAR(std::fabs(vec[0]), std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(vec[0], vec[1], 1e-6f);   // (1, 1)
  EXPECT_NEAR(vec[2], -vec[3], 1e-6f);  // (1, -1)
  std::vector<cf> h = {{2, 0}, {0, -1}, {0, 1}, {2, 0}}, hv(4);
  math::Diagonalize_HERM(Matrix_View<const cf>(h.data(), 2, 2), 2, val, Matrix_View<cf>(hv.data(), 2, 2));
  EXPECT_NEAR(val[0], 3.0f, 1e-6f);
  EXPECT_NEAR(val[1], 1.0f, 1e-6f);

  // A Hermitian real matrix gives the values of the symmetric routine.
  std::vector<cf> hs = {{2, 0}, {1, 0}, {1, 0}, {2, 0}};
  std::vector<float> val2(2);
  math::Diagonalize_HERM(Matrix_View<const cf>(hs.data(), 2, 2), 2, val2);
  EXPECT_NEAR(val2[0], 3.0f, 1e-6f);
  EXPECT_NEAR(val2[1], 1.0f, 1e-6f);

  // Diagonal: no sweep; sorted descending; the last of equal values moves
  // forward, so diag(1, 1) comes back with its columns exchanged.
  std::vector<float> d = {1, 0, 0, 1};
  math::Diagonalize_SYMM(Matrix_View<const float>(d.data(), 2, 2), 2, val, Matrix_View<float>(vec.data(), 2, 2));
  EXPECT_EQ(val, (std::vector<float>{1, 1}));
  EXPECT_EQ(vec, (std::vector<float>{0, 1, 1, 0}));
  std::vector<float> d3 = {1, 0, 0, 0, 5, 0, 0, 0, 3}, val3(3), vec3(9);
  math::Diagonalize_SYMM(Matrix_View<const float>(d3.data(), 3, 3), 3, val3, Matrix_View<float>(vec3.data(), 3, 3));
  EXPECT_EQ(val3, (std::vector<float>{5, 3, 1}));
  EXPECT_EQ(vec3, (std::vector<float>{0, 1, 0, 0, 0, 1, 1, 0, 0}));

  // n = 1: the Hermitian vector is the imaginary unit (the tie of the two
  // equal values of the real form exchanges their columns).
  std::vector<float> one = {7}, v1(1), e1(1);
  math::Diagonalize_SYMM(Matrix_View<const float>(one.data(), 1, 1), 1, v1, Matrix_View<float>(e1.data(), 1, 1));
  EXPECT_EQ(v1[0], 7.0f);
  EXPECT_EQ(e1[0], 1.0f);
  std::vector<cf> h1 = {{7, 0}}, hv1(1);
  math::Diagonalize_HERM(Matrix_View<const cf>(h1.data(), 1, 1), 1, v1, Matrix_View<cf>(hv1.data(), 1, 1));
  EXPECT_EQ(v1[0], 7.0f);
  EXPECT_EQ(hv1[0], cf(0, 1));
}

// A repeated eigenvalue of a Hermitian matrix still gets independent,
// orthonormal vectors: the identity of order 2 (whose odd columns alone give
// (0, i) and (0, 1)) and a committed matrix with a threefold eigenvalue.
TEST(Eigen, HermitianRepeatedEigenvaluesGetIndependentVectors) {
  std::vector<cf> id = {{1, 0}, {0, 0}, {0, 0}, {1, 0}}, v(4);
  std::vector<float> val(2);
  math::Diagonalize_HERM(Matrix_View<const cf>(id.data(), 2, 2), 2, val, Matrix_View<cf>(v.data(), 2, 2));
  EXPECT_EQ(val, (std::vector<float>{1, 1}));
  EXPECT_LT(orthonormality(2, v), 1e-6);

  const test_data::Reference ref("eigen_svd.txt");
  const auto ad = ref.complex("herm_repeated");
  const int n = 5;
  std::vector<cf> a(ad.begin(), ad.end()), vec(a.size());
  std::vector<float> lam(n);
  math::Diagonalize_HERM(Matrix_View<const cf>(a.data(), n, n), n, lam, Matrix_View<cf>(vec.data(), n, n));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(lam[i], 2.0f, 1e-5f);
  EXPECT_NEAR(lam[3], 0.5f, 1e-5f);
  EXPECT_NEAR(lam[4], -1.0f, 1e-5f);
  EXPECT_LT(orthonormality(n, vec), 1e-5);
  EXPECT_LT(residual(n, ad, lam, vec), 1e-4 * std::sqrt(14.25));
}

TEST(Eigen, DimensionErrorAndErrorStateClearing) {
  std::vector<float> a(6, 1.0f), val = {9, 9, 9}, vec(9, 5.0f);
  math::Diagonalize_SYMM(Matrix_View<const float>(a.data(), 3, 2), 3, val, Matrix_View<float>(vec.data(), 3, 3));
  EXPECT_TRUE(math::Math_Error_State.flag);
  EXPECT_EQ(math::Math_Error_State.message.trimmed(),
            " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
  EXPECT_EQ(val, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(vec, std::vector<float>(9, 5.0f));
  std::vector<cf> h(6);
  math::Diagonalize_HERM(Matrix_View<const cf>(h.data(), 2, 3), 3, val);
  EXPECT_EQ(math::Math_Error_State.message.trimmed(),
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
  // The QL routines clear the state on entry.
  std::vector<float> d = {1, 2}, e = {0, 0.5f};
  math::TQLI1(d, e, 2);
  EXPECT_FALSE(math::Math_Error_State.flag);
  std::sort(d.begin(), d.end());
  EXPECT_NEAR(d[0], 1.5f - std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(d[1], 1.5f + std::sqrt(0.5f), 1e-6f);
  // An already diagonal matrix converges at once, whatever the magnitudes of
  // its diagonal (a test that keeps the rounding of |d(m)| + |d(m+1)| never
  // sees e = 0 as negligible for diag(1, 1e-8)).
  const struct { float d1, d2; } diagonal[] = {{1, 1e-8f}, {3, 1e-7f}, {1e-8f, 1}, {0.1f, 0.7f}};
  for (const auto& c : diagonal) {
    std::vector<float> dg = {c.d1, c.d2}, eg = {0, 0};
    math::TQLI1(dg, eg, 2);
    EXPECT_FALSE(math::Math_Error_State.flag) << c.d1 << " " << c.d2;
    EXPECT_EQ(dg, (std::vector<float>{c.d1, c.d2}));
  }
  // NaN input cannot converge: the sweep limit ends it with the message.
  std::vector<float> dn = {NAN, 1, 2}, en = {0, 1, 1};
  math::TQLI1(dn, en, 3);
  EXPECT_TRUE(math::Math_Error_State.flag);
  EXPECT_EQ(math::Math_Error_State.message.trimmed(), " Too many iterations in TQLI1");
}

// The building blocks compose: Q^T A Q is tridiagonal(d, e), and TQLI2 with
// z = identity gives the eigenvectors of the tridiagonal matrix.
TEST(Eigen, BuildingBlocks) {
  const int n = 4;
  std::vector<float> a = {4, 1, -2, 2, 1, 2, 0, 1, -2, 0, 3, -2, 2, 1, -2, -1}, q = a, d(n), e(n);
  math::Tridiagonalize_With_Vectors(Matrix_View<float>(q.data(), n, n), n, d, e);
  EXPECT_EQ(e[0], 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;  // (Q^T A Q)(i,j)
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) s += q[k + i * n] * a[k + l * n] * q[l + j * n];
      const double want = i == j ? d[i] : (i == j + 1 ? e[i] : (j == i + 1 ? e[j] : 0.0));
      EXPECT_NEAR(s, want, 1e-5) << i << "," << j;
    }
  std::vector<float> d2(n), e2(n), b = a;
  math::Tridiagonalize(Matrix_View<float>(b.data(), n, n), n, d2, e2);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(d2[i], d[i], 1e-5f);
    EXPECT_NEAR(e2[i], e[i], 1e-5f);
  }
  std::vector<float> z(n * n, 0.0f);
  for (int i = 0; i < n; ++i) z[i * (n + 1)] = 1.0f;
  std::vector<float> dd = d, ee = e;
  math::TQLI2(dd, ee, n, Matrix_View<float>(z.data(), n, n));
  math::Sort_Eigenvalues_Descending(dd, Matrix_View<float>(z.data(), n, n), n, 1);
  for (int i = 0; i + 1 < n; ++i) EXPECT_GE(dd[i], dd[i + 1]);
  for (int k = 0; k < n; ++k)  // T z_k = lambda_k z_k
    for (int i = 0; i < n; ++i) {
      double s = d[i] * z[i + k * n] - dd[k] * z[i + k * n];
      if (i > 0) s += e[i] * z[i - 1 + k * n];
      if (i + 1 < n) s += e[i + 1] * z[i + 1 + k * n];
      EXPECT_NEAR(s, 0.0, 1e-5);
    }
}
