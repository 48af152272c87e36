// The exact group arithmetic and the numerical pieces of the irreps
// construction: Seitz products and inverses, translation phases, complex
// numbers as modulus and phase in twenty-fourths, and the intertwiner of a
// self-conjugate irrep for every dimension up to 6.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "representations/representation_analysis/gk_irreps.h"
#include "representations/representation_analysis/seitz24.h"

namespace qv::representation_analysis {
namespace {

using C = std::complex<double>;

TEST(SeitzMatrices, ProductInverseAndTranslationPhase) {
  // {2_z | 0 0 1/2} and {-1 | 1/4 1/4 1/4}.
  const Int_Seitz_Matrix a = make_seitz(math3d::Matrix3<int>::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}), {0, 0, 12});
  const Int_Seitz_Matrix b = make_seitz(math3d::Matrix3<int>::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}), {6, 6, 6});
  const Int_Seitz_Matrix ab = seitz_product(a, b);
  EXPECT_EQ(ab(1, 4), -6);  // R_a t_b + t_a = (-6, -6, 6 + 12), never reduced
  EXPECT_EQ(ab(3, 4), 18);
  EXPECT_EQ(seitz_product(ab, seitz_inverse(ab)), Int_Seitz_Matrix{});
  EXPECT_EQ(seitz_product(seitz_inverse(b), b), Int_Seitz_Matrix{});
  // k.(t_a - t_b) in twenty-fourths, in [0, 24): k = (1/2, 0, 1/2), t_a - t_b = (-6, -6, 6).
  Seitz_Table t;
  t[2] = a;
  t[3] = b;
  EXPECT_DOUBLE_EQ(Translation_Phase24({0.5f, 0, 0.5f}, t, 2, t, 3), 0.0);
  EXPECT_DOUBLE_EQ(Translation_Phase24({0.5f, 0, 0.25f}, t, 2, t, 3), 22.5);
  // A value within 1e-4 below 24 is 0; k = 0.3 on one whole cell is 7.2.
  EXPECT_EQ(reduce_phase24(23.99995), 0.0);
  EXPECT_NEAR(reduce_phase24(-16.8), 7.2, 1e-12);
}

TEST(SeitzMatrices, ModulusAndPhaseInTwentyFourths) {
  const struct {
    C z;
    float mod, phase;
  } cases[] = {
      {{0, 0}, 0, 0},       {{1, 0}, 1, 0},           {{0, 1}, 1, 6},        {{-1, 0}, 1, 12},
      {{0, -2}, 2, 18},     {{0, -0.01}, 0.01f, 18},  // no sign lost for a small modulus
      {std::polar(1.0, -2e-5 * std::numbers::pi / 12), 1, 0},  // 23.99998 reads as 0
      {std::polar(0.5, 2 * std::numbers::pi / 3), 0.5f, 8},
  };
  for (const auto& c : cases) {
    float m = -1, p = -1;
    Complex_To_Mod_Phase24(c.z, m, p);
    EXPECT_NEAR(m, c.mod, 1e-6) << c.z;
    EXPECT_NEAR(p, c.phase, 1e-5) << c.z;
  }
}

// Gamma_f on two generators, random unitary matrices, and its conjugate
// M0^-1 Gamma_f M0 on two more slots: the intertwiner is M0 up to a factor.
TEST(Intertwiner, SolvesEveryDimensionUpToSix) {
  std::mt19937 rng(7);
  std::normal_distribution<double> nd;
  auto unitary = [&](int d) {
    // Gram-Schmidt on a random complex matrix, columns.
    std::vector<std::vector<C>> q(static_cast<std::size_t>(d), std::vector<C>(static_cast<std::size_t>(d)));
    for (int j = 0; j < d; ++j) {
      std::vector<C> v(static_cast<std::size_t>(d));
      for (auto& x : v) x = C(nd(rng), nd(rng));
      for (int i = 0; i < j; ++i) {
        C p = 0;
        for (int r = 0; r < d; ++r) p += std::conj(q[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)]) * v[static_cast<std::size_t>(r)];
        for (int r = 0; r < d; ++r) v[static_cast<std::size_t>(r)] -= p * q[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)];
      }
      double n = 0;
      for (auto& x : v) n += std::norm(x);
      for (auto& x : v) x /= std::sqrt(n);
      q[static_cast<std::size_t>(j)] = v;
    }
    return q;  // q[col][row]
  };
  auto mul = [](const std::vector<std::vector<C>>& a, const std::vector<std::vector<C>>& b, int d) {
    std::vector<std::vector<C>> c(static_cast<std::size_t>(d), std::vector<C>(static_cast<std::size_t>(d), 0.0));
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j)
        for (int k = 0; k < d; ++k)
          c[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] +=
              a[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
    return c;
  };
  auto adjoint = [](const std::vector<std::vector<C>>& a, int d) {
    std::vector<std::vector<C>> c(static_cast<std::size_t>(d), std::vector<C>(static_cast<std::size_t>(d)));
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j)
        c[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = std::conj(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    return c;
  };
  for (int d = 2; d <= 6; ++d) {
    Irreps_Level lev;
    lev.count = 1;
    lev.dim[1] = d;
    const auto u2 = unitary(d), u3 = unitary(d), m0 = unitary(d);
    const auto m0i = adjoint(m0, d);
    const auto c2 = mul(mul(m0i, u2, d), m0, d), c3 = mul(mul(m0i, u3, d), m0, d);
    auto put = [&](int w, const std::vector<std::vector<C>>& a) {
      for (int i = 1; i <= d; ++i)
        for (int j = 1; j <= d; ++j)
          Complex_To_Mod_Phase24(a[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)], lev.mod(i, j, 1, w),
                                 lev.phase(i, j, 1, w));
    };
    put(2, u2);
    put(3, u3);
    put(4, c2);
    put(5, c3);
    Conjugation_Table conj;
    conj.element[2] = 4;
    conj.element[3] = 5;
    Intertwiner M;
    ASSERT_TRUE(Solve_Intertwiner({2, 3}, d, 1, conj, lev, 2, M)) << d;
    // M = lambda M0 with |lambda| = 1: M0^-1 M is a multiple of the identity.
    C lambda = 0;
    for (int k = 1; k <= d; ++k) lambda += std::conj(m0[0][static_cast<std::size_t>(k - 1)]) * M(k, 1);
    EXPECT_NEAR(std::abs(lambda), 1.0, 1e-4) << d;
    for (int i = 1; i <= d; ++i)
      for (int j = 1; j <= d; ++j)
        EXPECT_NEAR(std::abs(M(i, j) - lambda * m0[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)]), 0.0, 1e-4)
            << d << ": " << i << "," << j;
  }
}

}  // namespace
}  // namespace qv::representation_analysis
