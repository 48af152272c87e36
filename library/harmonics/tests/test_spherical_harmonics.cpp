// Real spherical harmonics and Legendre functions against scipy (sph_harm,
// lpmv), the values that the form factors rely on, the density factors
// against their rule, and the orders and directions that give 0.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "library/harmonics/density_table.h"
#include "library/harmonics/spherical_harmonics.h"
#include "library/harmonics/tests/harmonics_reference.h"

using namespace qv;
using namespace qv::harmonics;
using harmonics_test::reference;

namespace {

// Column of (l, m) in the reference tables, counted from 1 with m running fastest: (0,0) is 1,
// (1,0) is 2, (1,1) is 3, (2,0) is 4 and (10,10) is 55 + 10 + 1 = 66. It holds for 0 <= m <= l; a
// larger m would land in the columns of the next l.
int lm_column(int l, int m) { return l * (l + 1) / 2 + m + 1; }

}  // namespace

TEST(RealHarmonic, AgreesWithScipyOnTwoHundredDirections) {
  const auto& dirs = reference()["dirs"];
  const auto& yc = reference()["ylm_cos"];
  const auto& ys = reference()["ylm_sin"];
  for (int i = 1; i <= dirs.rows; ++i) {
    const Vector3 v{static_cast<float>(dirs(i, 1)), static_cast<float>(dirs(i, 2)), static_cast<float>(dirs(i, 3))};
    for (int l = 0; l <= 10; ++l)
      for (int m = 0; m <= l; ++m) {
        const int c = lm_column(l, m);
        EXPECT_NEAR(Calc_Real_Harmonic(l, m, 1, v), yc(i, c), 2e-6) << "l " << l << " m " << m << " dir " << i;
        if (l > 0) {  // y_00 is returned for either type
          EXPECT_NEAR(Calc_Real_Harmonic(l, m, -1, v), ys(i, c), 2e-6) << "l " << l << " m " << m << " dir " << i;
        }
      }
  }
}

TEST(RealHarmonic, AngleFormAgreesWithVectorForm) {
  const auto& dirs = reference()["dirs"];
  for (int i = 5; i <= dirs.rows; ++i) {
    const double x = dirs(i, 1), y = dirs(i, 2), z = dirs(i, 3);
    const double r = std::sqrt(x * x + y * y + z * z);
    // The angle form takes degrees, hence the factor 180/pi. atan2 gives phi from -180 to 180, so
    // a direction with negative y tests a negative angle.
    const float theta = static_cast<float>(std::acos(z / r) * 57.29577951308232);
    const float phi = static_cast<float>(std::atan2(y, x) * 57.29577951308232);
    const Vector3 v{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    // l starts at 1 because the two forms differ at l = 0 for the sine type: the angle form gives
    // 0 there, the vector form y_00.
    for (int l = 1; l <= 10; ++l)
      for (int m = 0; m <= l; ++m)
        for (int p : {1, 0}) {
          EXPECT_NEAR(Calc_Real_Harmonic_Angles(l, m, p, theta, phi), Calc_Real_Harmonic(l, m, p, v), 2e-5)
              << l << " " << m << " " << p << " dir " << i;
        }
  }
}

TEST(LegendrePlm, AgreesWithScipyLpmv) {
  const auto& x = reference()["plm_x"];
  const auto& plm = reference()["plm"];
  for (int l = 0; l <= 10; ++l)
    for (int m = 0; m <= l; ++m) {
      // P_10^10 reaches 6.5e8: compare relative to the largest |P_l^m|.
      double scale = 0;
      // One scale serves all points of an (l, m), so a point near a zero of P_l^m is not held to a
      // relative error of its own. For P_10^10 the tolerance of 3e-6 allows about 3e-6 * 6.5e8 =
      // 1950.
      for (int i = 1; i <= x.rows; ++i) scale = std::max(scale, std::fabs(plm(i, lm_column(l, m))));
      for (int i = 1; i <= x.rows; ++i)
        EXPECT_NEAR(Calc_Legendre_Plm(l, m, static_cast<float>(x(i, 1))) / scale, plm(i, lm_column(l, m)) / scale, 3e-6)
            << "l " << l << " m " << m << " x " << x(i, 1);
    }
}

TEST(RealHarmonic, ValuesTheFormFactorsRelyOn) {
  const Vector3 zero{0, 0, 0};
  for (int p : {1, 0, -3}) {
    EXPECT_EQ(Calc_Real_Harmonic(0, 0, p, zero), 0.28209478f);
    EXPECT_EQ(Calc_Real_Harmonic(0, 0, p, {3, -1, 2}), 0.28209478f);
  }
  // In the angle form type 0 is the sine type even at l = 0, and sin(m phi) is 0 for m = 0.
  EXPECT_EQ(Calc_Real_Harmonic_Angles(0, 0, 0, 40.0f, 10.0f), 0.0f);
  EXPECT_NEAR(Calc_Real_Harmonic_Angles(0, 0, 1, 40.0f, 10.0f), 0.28209478f, 3e-8);
  EXPECT_NEAR(Calc_Real_Harmonic(1, 0, 1, {0, 0, 1}), 0.48860251f, 1e-7);
  // Half the length gives the same value, sqrt(3 / (4 pi)), so the vector form has to normalise
  // its direction.
  EXPECT_NEAR(Calc_Real_Harmonic(1, 0, 1, {0, 0, 0.5f}), 0.48860251f, 1e-7);
  // On the polar axis phi = 0: the sine type vanishes, the cosine type is N P.
  EXPECT_EQ(Calc_Real_Harmonic(3, 1, -1, {0, 1e-6f, 1}), 0.0f);
  EXPECT_NEAR(Calc_Real_Harmonic(2, 0, 1, {0, 0, -2}), std::sqrt(5.0 / (4 * M_PI)), 1e-6);
  // A zero direction gives 0 except for y_00.
  EXPECT_EQ(Calc_Real_Harmonic(2, 1, 1, zero), 0.0f);
  EXPECT_EQ(Calc_Real_Harmonic(2, 1, 1, {1e-3f, 1e-3f, 0}), 0.0f);
}

TEST(RealHarmonic, OrdersOutOfRangeGiveZero) {
  // m above l, negative m and negative l; {0, 1} makes sure that the constant y_00 is not returned
  // merely because l is 0.
  const struct { int l, m; } cases[] = {{2, 3}, {2, -1}, {-1, 0}, {-2, -1}, {0, 1}};
  for (const auto& c : cases) {
    for (int p : {1, -1}) {
      EXPECT_EQ(Calc_Real_Harmonic(c.l, c.m, p, {0.3f, 0.4f, 0.5f}), 0.0f) << c.l << " " << c.m;
      EXPECT_EQ(Calc_Real_Harmonic_Angles(c.l, c.m, p, 30.0f, 20.0f), 0.0f) << c.l << " " << c.m;
      EXPECT_EQ(Calc_Density_Harmonic(c.l, c.m, p, {0.3f, 0.4f, 0.5f}), 0.0f) << c.l << " " << c.m;
    }
    EXPECT_EQ(Calc_Legendre_Plm(c.l, c.m, 0.5f), 0.0f);
  }
  // An argument just past 1 gives 0 here, unlike the harmonic, which holds its cosine to 1 (see
  // the next test).
  EXPECT_EQ(Calc_Legendre_Plm(2, 1, 1.0001f), 0.0f);
  EXPECT_EQ(Calc_Density_Harmonic(11, 0, 1, {0, 0, 1}), 0.0f);
}

// A direction whose squared length is within 2e-5 of 1 is not normalised,
// so cos theta can exceed 1 by rounding; it is held to 1 rather than making
// the harmonic 0 along the pole.
TEST(RealHarmonic, NearlyUnitDirectionAlongThePoleIsNotZero) {
  const float want = Calc_Real_Harmonic(1, 0, 1, {0, 0, 1});
  EXPECT_NEAR(Calc_Real_Harmonic(1, 0, 1, {0, 0, 1.000009f}), want, 1e-7);
  EXPECT_NEAR(Calc_Real_Harmonic(4, 0, 1, {0, 0, -1.000009f}), std::sqrt(9.0 / (4 * M_PI)), 1e-6);
}

TEST(DensityHarmonic, FactorsFollowTheirRule) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/density_rule.txt");
  ASSERT_TRUE(in);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int l = 0, m = 0;
    double c = 0, sn = 0;
    s >> l >> m >> c >> sn;
    ++rows;
    EXPECT_NEAR(Density_Factor(l, m, 1) / c, 1.0, 1.3e-5) << l << " " << m;
    if (m == 0) {
      EXPECT_EQ(Density_Factor(l, m, -1), 0.0) << l;
    } else {
      EXPECT_NEAR(Density_Factor(l, m, 0) / sn, 1.0, 1.3e-5) << l << " " << m;
    }
  }
  // 66 = 11 * 12 / 2 is the number of pairs with 0 <= m <= l <= 10. Without this count an empty or
  // shortened file would pass, since the loop would have little or nothing to compare.
  EXPECT_EQ(rows, 66);
  // The published entries, as published.
  EXPECT_EQ(Density_Factor(0, 0, 1), 0.28209481);
  EXPECT_EQ(Density_Factor(1, 1, 1), 0.65146995);
  EXPECT_EQ(Density_Factor(3, 3, -1), 0.71929127);
  EXPECT_EQ(Density_Factor(10, 0, 1), 0.65590489);
  EXPECT_EQ(Density_Factor(10, 10, 0), 0.88188988);
}

TEST(DensityHarmonic, IsTheHarmonicTimesItsFactor) {
  EXPECT_NEAR(Calc_Density_Harmonic(0, 0, 1, {1, 2, 3}), 1.0 / (4 * M_PI), 1e-8);
  // The harmonic itself gives y_00 for either type, so the 0 must come from the factor of the sine
  // type, which is 0 at m = 0.
  EXPECT_EQ(Calc_Density_Harmonic(0, 0, -1, {1, 2, 3}), 0.0f);
  const Vector3 v{0.3f, -0.7f, 0.2f};
  EXPECT_NEAR(Calc_Density_Harmonic(3, 2, -1, v), Calc_Real_Harmonic(3, 2, -1, v) * Density_Factor(3, 2, -1), 1e-7);
}
