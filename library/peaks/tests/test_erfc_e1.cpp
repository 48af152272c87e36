#include "library/peaks/erfc_e1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "library/core/tests/reference_data.h"

using namespace qv;

using namespace peaks;

TEST(ErfcApprox, DoubleIsWithinTheStatedErrorOfMpmath) {
  const test_data::Reference data("erfc_e1.txt");
  const auto& t = data["erfc"];
  ASSERT_GT(t.rows, 100);
  double worst = 0;
  for (int i = 1; i <= t.rows; ++i) {
    const double x = t(i, 1), ref = t(i, 2);
    const double rel = std::fabs(Erfc_Approx(x) - ref) / ref;
    worst = std::max(worst, rel);
    EXPECT_LT(rel, 1.2e-7) << "x = " << x;
  }
  EXPECT_GT(worst, 1e-8);  // the fixed approximation, not a library erfc
}

TEST(ErfcApprox, SingleFollowsTheDoubleWithinSingleRounding) {
  const test_data::Reference data("erfc_e1.txt");
  const auto& t = data["erfc"];
  for (int i = 1; i <= t.rows; ++i) {
    const double x = t(i, 1), ref = t(i, 2);
    if (ref < 1e-35) continue;  // single precision underflows
    // The exponent -x² - 1.27 + ... carries a single rounding, which exp
    // turns into a relative error of about x²·6e-8.
    const double tol = 1.2e-7 + 1.2e-7 * (x * x + 1.3);
    EXPECT_LT(std::fabs(Erfc_Approx(static_cast<float>(x)) - ref) / ref, tol) << "x = " << x;
  }
}

// The bounds stated for the float member, over a dense sweep against the C
// library's erfc in double precision. (The header once claimed 1.2e-7 for
// every x; from about x = 1 the float member exceeds it, by 60 times at 8.3.)
TEST(ErfcApprox, SingleIsWithinItsStatedBounds) {
  const struct {
    double to, bound;
  } bands[] = {{1, 6e-7}, {3, 1.5e-6}, {5, 2.5e-6}, {9.2, 8e-6}};
  double from = 0, worst_last = 0;
  for (const auto& b : bands) {
    double worst = 0;
    for (double x = from; x < b.to; x += 1e-4) {
      for (const float xf : {static_cast<float>(x), -static_cast<float>(x)}) {
        const double ref = std::erfc(static_cast<double>(xf));
        worst = std::max(worst, std::fabs(Erfc_Approx(xf) - ref) / ref);
      }
    }
    EXPECT_LT(worst, b.bound) << "|x| in [" << from << ", " << b.to << ")";
    from = b.to;
    worst_last = worst;
  }
  EXPECT_GT(worst_last, 4e-6);  // the rounding of x² is there to see
}

TEST(ErfcApprox, NamedValues) {
  EXPECT_NEAR(Erfc_Approx(0.0), 1.00000003, 5e-9);
  EXPECT_NEAR(Erfc_Approx(0.0f), 1.00000003f, 1e-7f);
  EXPECT_NEAR(Erfc_Approx(-1.0f), 1.8427008f, 2e-7f);
  EXPECT_NEAR(Erfc_Approx(-1.0), 1.8427008, 1e-7);
  EXPECT_NEAR(Erfc_Approx(10.0) / 2.0884878e-45, 1.0, 1e-7);
  EXPECT_EQ(Erfc_Approx(-INFINITY), 2.0f);
  EXPECT_TRUE(std::isnan(Erfc_Approx(NAN)));
  EXPECT_DOUBLE_EQ(Erfc_Slope(0.0), -1.128379167096);
  EXPECT_FLOAT_EQ(Erfc_Slope(0.0f), -1.1283792f);
}

TEST(ErfcSlope, MatchesCentralDifferencesOfTheExactErfc) {
  for (double x : {-3.0, -0.7, 0.0, 0.3, 1.5, 4.0}) {
    const double h = 1e-5;
    const double fd = (std::erfc(x + h) - std::erfc(x - h)) / (2 * h);
    EXPECT_NEAR(Erfc_Slope(x), fd, 1e-9 * std::max(1.0, std::fabs(fd))) << x;
    EXPECT_NEAR(Erfc_Slope(static_cast<float>(x)), fd, 2e-7 * std::max(1.0, std::fabs(fd))) << x;
  }
}

TEST(ComplexExpIntegral, AgreesWithMpmathAcrossBothBranches) {
  const test_data::Reference data("erfc_e1.txt");
  const auto& t = data["e1"];
  ASSERT_GT(t.rows, 100);
  for (int i = 1; i <= t.rows; ++i) {
    const std::complex<double> z(t(i, 1), t(i, 2)), ref(t(i, 3), t(i, 4));
    const bool named = t(i, 5) == 1;
    std::complex<double> f;
    Complex_Exp_Integral(f, z);
    const double err = std::abs(f - ref) / std::abs(ref);
    // The continued fraction is slowest next to the negative real axis at
    // |z| just above 20 (5e-7 there); the series loses most to cancellation
    // on the positive axis just inside |z| = 10 (1.3e-8).
    const bool near_cut = z.real() < 0 && std::fabs(std::arg(z)) > 3.0 && std::abs(z) > 19;
    EXPECT_LT(err, named ? 1e-9 : (near_cut ? 1e-6 : 5e-8)) << "z = " << z;
  }
}

TEST(ComplexExpIntegral, NamedPointsAndTheCut) {
  std::complex<double> f;
  Complex_Exp_Integral(f, {0.5, 0});
  EXPECT_NEAR(f.real(), 0.92291063, 1e-8);
  Complex_Exp_Integral(f, {15, 0});
  EXPECT_NEAR(f.real(), 0.0627203, 1e-7);
  // On the negative axis the imaginary part is -π·e^z from either branch:
  // series at |z| = 15, continued fraction less iπ·e^z at |z| = 25.
  Complex_Exp_Integral(f, {-15, 0});
  EXPECT_NEAR(f.imag(), -9.6102e-7, 1e-11);
  Complex_Exp_Integral(f, {-25, 0});
  EXPECT_NEAR(f.imag(), -4.363e-11, 1e-14);
  Complex_Exp_Integral(f, {0, 0});
  EXPECT_EQ(f, std::complex<double>(1.0e300, 0));
}

TEST(ComplexExpIntegral, IsContinuousAcrossTheBranchBoundaries) {
  // |z| = 10 (right half-plane) and |z| = 20 (left) switch method.
  for (double a : {0.3, 1.2, 1.9, 2.6, 3.0}) {
    for (double r : {10.0, 20.0}) {
      if (r == 10.0 && std::cos(a) <= 0) continue;
      std::complex<double> lo, hi;
      Complex_Exp_Integral(lo, std::polar(r * (1 - 1e-12), a));
      Complex_Exp_Integral(hi, std::polar(r * (1 + 1e-12), a));
      EXPECT_LT(std::abs(lo - hi) / std::abs(lo), 1e-6) << r << " " << a;
    }
  }
}

TEST(ComplexExpIntegral, NaNGivesNaNWithoutHanging) {
  std::complex<double> f;
  Complex_Exp_Integral(f, {NAN, 1.0});
  EXPECT_TRUE(std::isnan(f.real()));
}

// e1_regions.txt: mpmath values over the arguments of the time-of-flight
// Lorentzian terms (Re z from -70 to 160, Im z up to 40, the cut itself),
// the corners of the expansion lattice, both sides of every seam between
// the series, the expansion and the fraction, and the lower half-plane.
TEST(ComplexExpIntegral, IsWithinTwoTenTrillionthsOfMpmathEverywhere) {
  const test_data::Reference data("e1_regions.txt");
  const auto& t = data["e1"];
  ASSERT_GT(t.rows, 2000);
  double worst = 0;
  for (int i = 1; i <= t.rows; ++i) {
    const std::complex<double> z(t(i, 1), t(i, 2)), ref(t(i, 3), t(i, 4));
    std::complex<double> f;
    Complex_Exp_Integral(f, z);
    const double err = std::abs(f - ref) / std::abs(ref);
    worst = std::max(worst, err);
    EXPECT_LT(err, 2e-13) << "z = " << z;
    if (z.imag() == 0 && z.real() < 0) {
      EXPECT_NEAR(f.imag(), -std::numbers::pi * std::exp(z.real()), 1e-12 * std::exp(z.real())) << "z = " << z;
    }
  }
  EXPECT_GT(worst, 1e-16);  // the comparison sees the rounding
}

TEST(ComplexExpIntegral, TheCutTakesTheUpperSideForEitherZeroAndMirrorsBelow) {
  for (double x : {-0.7, -3.0, -15.0, -39.9, -40.1, -60.0}) {
    std::complex<double> up, neg, below;
    Complex_Exp_Integral(up, {x, 0.0});
    Complex_Exp_Integral(neg, {x, -0.0});
    Complex_Exp_Integral(below, {x, -1e-300});
    EXPECT_EQ(up, neg) << x;
    EXPECT_LT(up.imag(), 0) << x;
    EXPECT_LT(std::abs(below - std::conj(up)), 1e-13 * std::abs(up)) << x;
  }
  for (std::complex<double> z : {std::complex<double>(-12.3, 0.4), {3.1, 7.7}, {-55, 2}, {0.6, 1.1}}) {
    std::complex<double> f, g;
    Complex_Exp_Integral(f, z);
    Complex_Exp_Integral(g, std::conj(z));
    EXPECT_EQ(g, std::conj(f)) << z;
  }
}

TEST(ComplexExpIntegral, NonFiniteAndHugeArguments) {
  std::complex<double> f;
  for (std::complex<double> z : {std::complex<double>(INFINITY, 0), {0, -INFINITY}, {NAN, NAN}, {2, NAN}}) {
    Complex_Exp_Integral(f, z);
    EXPECT_TRUE(std::isnan(f.real()) && std::isnan(f.imag())) << z;
  }
  // Far out f = 1/z·(1 - 1/z + ...), without overflow in |z|².
  for (std::complex<double> z : {std::complex<double>(1e200, 1e200), {-3e250, 1.0}, {2e9, -5e8}}) {
    Complex_Exp_Integral(f, z);
    const std::complex<double> ref = 1.0 / z;
    EXPECT_LT(std::abs(f - ref) / std::abs(ref), 1e-8) << z;
  }
}
