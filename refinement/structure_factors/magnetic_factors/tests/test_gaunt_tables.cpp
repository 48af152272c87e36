// The generated Gaunt tables: the printed density coefficients of the p, d,
// f and sp-hybrid models come out of them, and they hold what the
// orthonormal harmonics require (the order-0 terms are Y00 on the diagonal,
// and every density of a normalised orbital integrates to 1).
#include <gtest/gtest.h>

#include <cmath>

#include "refinement/structure_factors/magnetic_factors/gaunt_tables.h"
#include "refinement/structure_factors/magnetic_factors/orbital_models.h"

using namespace qv::magnetic_factors;

namespace {

// G(j, k; L, harmonic) of order l, 0 when the table has no such term.
double G(int l, int j, int k, int L, int harmonic) {
  if (j > k) std::swap(j, k);
  for (const auto& t : Gaunt_Terms(l))
    if (t.j == j && t.k == k && t.L == L && t.harmonic == harmonic) return t.G;
  return 0.0;
}

// Harmonic index of (L, M, parity) in the order of the tables.
int H(int L, int M, int p) { return p < 0 ? L - M : L + M; }

TEST(GauntTables, ReproduceThePrintedCoefficients) {
  const struct {
    int l, j, k, L, M, p;
    double value;  // the coefficient of a_j a_k (diagonal) or of 2 a_j a_k cos
  } cases[] = {
      // p orbitals: orbitals 0 y(1,1,+), 1 y(1,1,-), 2 y(1,0,+).
      {1, 0, 0, 0, 0, 1, 0.28209479},  {1, 0, 1, 2, 2, -1, 0.4370194 / 2}, {1, 1, 2, 2, 1, -1, 0.4370194 / 2},
      {1, 0, 0, 2, 0, 1, -0.12615664}, {1, 2, 2, 2, 0, 1, 0.2523133},       {1, 0, 2, 2, 1, 1, 0.4370194 / 2},
      {1, 0, 0, 2, 2, 1, 0.2185097},   {1, 1, 1, 2, 2, 1, -0.2185097},
      // d orbitals: 0 (2,2,+), 1 (2,2,-), 2 (2,1,+), 3 (2,1,-), 4 (2,0,+).
      {2, 0, 0, 2, 0, 1, -0.18022376}, {2, 2, 2, 2, 0, 1, 0.09011188},      {2, 4, 4, 2, 0, 1, 0.18022376},
      {2, 0, 4, 2, 2, 1, -0.36044753 / 2}, {2, 2, 2, 2, 2, 1, 0.15607835}, {2, 3, 3, 2, 2, 1, -0.15607835},
      {2, 0, 0, 4, 4, 1, 0.23841363},  {2, 0, 1, 4, 4, -1, 0.47682726 / 2}, {2, 0, 2, 4, 3, 1, 0.33716777 / 2},
      {2, 1, 3, 4, 3, 1, -0.33716777 / 2}, {2, 0, 4, 4, 2, 1, 0.3121567 / 2}, {2, 2, 2, 4, 2, 1, 0.18022376},
      {2, 0, 2, 4, 1, 1, -0.12743744 / 2}, {2, 2, 4, 4, 1, 1, 0.44145626 / 2}, {2, 0, 0, 4, 0, 1, 0.04029926},
      {2, 2, 2, 4, 0, 1, -0.16119704}, {2, 4, 4, 4, 0, 1, 0.24179555},
      // f orbitals: 0 (3,3,+), 1 (3,3,-), 2 (3,2,+), 3 (3,2,-), 4 (3,1,+),
      // 5 (3,1,-), 6 (3,0,+).
      {3, 0, 0, 2, 0, 1, -0.21026105}, {3, 4, 4, 2, 0, 1, 0.12615661},      {3, 6, 6, 2, 0, 1, 0.16820884},
      {3, 0, 0, 4, 0, 1, 0.07693494},  {3, 2, 2, 4, 0, 1, -0.17951487},     {3, 4, 4, 4, 0, 1, 0.02564498},
      {3, 6, 6, 4, 0, 1, 0.15386988},  {3, 0, 6, 4, 3, 1, -0.40710142 / 2}, {3, 2, 4, 4, 3, 1, 0.13570048 / 2},
      {3, 3, 5, 4, 3, 1, -0.13570048 / 2}, {3, 0, 0, 6, 6, 1, 0.2548006},  {3, 0, 1, 6, 6, -1, 0.50960118 / 2},
      {3, 0, 0, 6, 0, 1, -0.011854396}, {3, 2, 2, 6, 0, 1, 0.071126379},   {3, 4, 4, 6, 0, 1, -0.17781593},
      {3, 6, 6, 6, 0, 1, 0.23708792},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(G(c.l, c.j, c.k, c.L, H(c.L, c.M, c.p)), c.value, 1.0e-7)
        << "l=" << c.l << " j=" << c.j << " k=" << c.k << " (" << c.L << "," << c.M << "," << c.p << ")";
}

TEST(GauntTables, OrderZeroIsTheNormalisation) {
  for (int l = 1; l <= 3; ++l) {
    int diagonal = 0;
    for (const auto& t : Gaunt_Terms(l)) {
      EXPECT_EQ(t.L % 2, 0);
      EXPECT_LE(t.L, 2 * l);
      if (t.L != 0) continue;
      EXPECT_EQ(t.j, t.k);
      EXPECT_NEAR(t.G, 0.28209479177387814, 1.0e-12);
      ++diagonal;
    }
    EXPECT_EQ(diagonal, 2 * l + 1);
  }
  EXPECT_TRUE(Gaunt_Terms(0).empty());
  EXPECT_TRUE(Gaunt_Terms(4).empty());
}

// Pure orbitals of the three models: only the M = 0 coefficients survive.
TEST(GauntTables, PureAxialOrbitalsHaveOnlyAxialCoefficients) {
  for (int l = 1; l <= 3; ++l) {
    float a[7] = {}, phi[7] = {};
    a[2 * l] = 1.0f;
    const auto C = Orbital_Density_Coefficients(l, a, phi);
    for (int L = 2; L <= 2 * l; L += 2)
      for (int i = 0; i <= 2 * L; ++i)
        if (i != L) EXPECT_EQ(C[static_cast<std::size_t>(L / 2)][static_cast<std::size_t>(i)], 0.0f) << l << L << i;
  }
  // y(2,2,+) and y(2,2,-) of equal weight, 90 degrees apart: C(4,4,+-) = 0.
  float a[5] = {0.70710678f, 0.70710678f, 0, 0, 0}, phi[5] = {0, 1.5707964f, 0, 0, 0};
  const auto C = Orbital_Density_Coefficients(2, a, phi);
  EXPECT_NEAR(C[2][0], 0.0f, 1.0e-7f);
  EXPECT_NEAR(C[2][8], 0.0f, 1.0e-7f);
}

}  // namespace
