// Spherical Bessel functions against scipy's spherical_jn, the starting
// orders, the Slater-Bessel integral against quad, and the inputs that must
// compute nothing or 0.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "library/harmonics/spherical_bessel.h"
#include "library/harmonics/tests/harmonics_reference.h"

using namespace qv;
using namespace qv::harmonics;
using harmonics_test::reference;

TEST(SphericalBessel, AgreesWithScipyUpToOrderTwenty) {
  const auto& xs = reference()["bessel_x"];
  const auto& jn = reference()["jn"];
  const auto& djn = reference()["djn"];
  for (int i = 1; i <= xs.rows; ++i) {
    const double x = xs(i, 1);
    std::vector<double> sj(21, -7.0), dj(21, -7.0);
    int nm = 0;
    Calc_Spherical_Bessel(20, x, nm, sj, dj);
    ASSERT_EQ(nm, 20) << x;
    for (int n = 0; n <= 20; ++n) {
      const double want = jn(i, n + 1), dwant = djn(i, n + 1);
      if (std::fabs(want) > 1e-200) {
        EXPECT_NEAR(sj[n] / want, 1.0, 1e-9) << "n " << n << " x " << x;
      }
      if (std::fabs(dwant) > 1e-200) {
        EXPECT_NEAR(dj[n] / dwant, 1.0, 1e-9) << "n " << n << " x " << x;
      }
    }
  }
}

TEST(SphericalBessel, KnownValues) {
  std::vector<double> sj(201, -7.0), dj(201, -7.0);
  int nm = 0;
  Calc_Spherical_Bessel(20, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 20);
  EXPECT_NEAR(sj[2], 0.0620350520, 1e-10);
  EXPECT_NEAR(sj[2], (3.0 - 1.0) * std::sin(1.0) - 3.0 * std::cos(1.0), 1e-15);

  // x = 1, n = 200: the first starting order is 105, the rest is left alone.
  EXPECT_EQ(Bessel_Start_Order(1.0, 200), 105);
  std::fill(sj.begin(), sj.end(), -7.0);
  Calc_Spherical_Bessel(200, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, 105);
  EXPECT_NEAR(sj[2], 0.0620350520, 1e-10);
  EXPECT_EQ(sj[106], -7.0);
  EXPECT_EQ(sj[200], -7.0);
  EXPECT_EQ(dj[106], -7.0);

  // x = 0: j_0 = 1, j_1' = 1/3, everything else 0.
  std::fill(sj.begin(), sj.end(), -7.0);
  std::fill(dj.begin(), dj.end(), -7.0);
  Calc_Spherical_Bessel(4, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 4);
  EXPECT_EQ((std::vector<double>(sj.begin(), sj.begin() + 5)), (std::vector<double>{1, 0, 0, 0, 0}));
  EXPECT_EQ((std::vector<double>(dj.begin(), dj.begin() + 5)), (std::vector<double>{0, 1.0 / 3.0, 0, 0, 0}));
  EXPECT_EQ(sj[5], -7.0);

  // n = 0 and 1 take the closed forms only.
  Calc_Spherical_Bessel(1, 2.0, nm, sj, dj);
  EXPECT_EQ(nm, 1);
  EXPECT_NEAR(sj[1], std::sin(2.0) / 4.0 - std::cos(2.0) / 2.0, 1e-15);
}

TEST(SphericalBessel, BadCallsComputeNothing) {
  std::vector<double> sj(3, -7.0), dj(3, -7.0);
  int nm = 99;
  Calc_Spherical_Bessel(-1, 1.0, nm, sj, dj);
  EXPECT_EQ(nm, -1);
  Calc_Spherical_Bessel(3, 1.0, nm, sj, dj);  // spans of 3 entries, 4 needed
  EXPECT_EQ(nm, -1);
  std::array<double, 5> big{};
  Calc_Spherical_Bessel(3, 1.0, nm, big, sj);
  EXPECT_EQ(nm, -1);
  EXPECT_EQ(sj, (std::vector<double>{-7.0, -7.0, -7.0}));
}

// Tiny arguments make the downward recurrence grow past the double range;
// it is rescaled, so the values stay finite and right (the smallest orders
// underflow to 0, which is their value in double).
TEST(SphericalBessel, TinyArgumentsStayFinite) {
  for (double x : {1e-6, 1e-12, 1e-25, -1e-8}) {
    std::vector<double> sj(21), dj(21);
    int nm = 0;
    Calc_Spherical_Bessel(20, x, nm, sj, dj);
    ASSERT_GE(nm, 2) << x;
    for (int k = 0; k <= nm; ++k) {
      ASSERT_TRUE(std::isfinite(sj[k]) && std::isfinite(dj[k])) << x << " " << k;
    }
    EXPECT_NEAR(sj[0], 1.0, 1e-9);
    EXPECT_NEAR(sj[1] / (x / 3.0), 1.0, 1e-9) << x;
    EXPECT_NEAR(sj[2] / (x * x / 15.0), 1.0, 1e-9) << x;
  }
}

TEST(SphericalBessel, StartingOrdersOfAZeroArgumentEndTheSearch) {
  // E(n, 0) is infinite: the secant search stops at once instead of
  // converting an infinity to an integer.
  EXPECT_EQ(Bessel_Start_Order(0.0, 200), 6);
  EXPECT_EQ(Bessel_Start_Order_N(0.0, 10, 15), 25);
}

TEST(SlaterBessel, AgreesWithQuad) {
  const auto& t = reference()["slater"];
  for (int i = 1; i <= t.rows; ++i) {
    const int n = static_cast<int>(t(i, 1)), l = static_cast<int>(t(i, 2));
    const float zeta = static_cast<float>(t(i, 3)), k = static_cast<float>(t(i, 4));
    EXPECT_NEAR(Calc_Slater_Bessel_Integral(n, l, zeta, k), t(i, 5), 1e-5 * t(i, 6))
        << "n " << n << " l " << l << " zeta " << zeta << " k " << k;
  }
}

TEST(SlaterBessel, ValuesAndLimits) {
  const struct { int n, l; float want; } cases[] = {{-1, 0, 0.16f}, {0, 0, 0.1024f}, {0, 1, 0.0768f}, {1, 0, 0.079872f}};
  for (const auto& c : cases) EXPECT_NEAR(Calc_Slater_Bessel_Integral(c.n, c.l, 2.0f, 1.5f), c.want, 2e-8) << c.n << c.l;
  EXPECT_NEAR(Calc_Slater_Bessel_Integral(0, 0, 3.0f, 0.0f), 2.0f / 27.0f, 1e-8);
  EXPECT_NEAR(Calc_Slater_Bessel_Integral(4, 0, 2.0f, 0.0f), 720.0f / 128.0f, 1e-5);
  EXPECT_EQ(Calc_Slater_Bessel_Integral(3, 5, 2.0f, 1.0f), 0.0f);   // l = n + 2
  EXPECT_EQ(Calc_Slater_Bessel_Integral(-2, 0, 2.0f, 1.0f), 0.0f);
  EXPECT_EQ(Calc_Slater_Bessel_Integral(3, -1, 2.0f, 1.0f), 0.0f);
  EXPECT_EQ(Calc_Slater_Bessel_Integral(3, 2, 0.0f, 0.0f), 0.0f);   // zeta^2 + k^2 = 0
  EXPECT_EQ(Calc_Slater_Bessel_Integral(3, 2, NAN, 1.0f), 0.0f);
}

// l! leaves the 32-bit range at l = 13; the integral is taken in double
// there. For k = zeta, l = n + 1: l! (2k)^l / D^(l+1) with D = 2 zeta^2.
TEST(SlaterBessel, HighOrdersDoNotOverflowTheFactorial) {
  for (int l : {12, 13, 16, 20}) {
    const double zeta = 1.5, d = 2 * zeta * zeta;
    const double want = std::tgamma(l + 1.0) * std::pow(2 * zeta / d, l) / d;
    EXPECT_NEAR(Calc_Slater_Bessel_Integral(l - 1, l, 1.5f, 1.5f) / want, 1.0, 1e-5) << l;
  }
}
