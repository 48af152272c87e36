#include "library/math/short_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

namespace {

// |got - want| in units in the last place of want (a double).
double ulps(double got, long double want) {
  const double w = static_cast<double>(want);
  const double ulp = std::nextafter(std::fabs(w), std::numeric_limits<double>::infinity()) - std::fabs(w);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

// Arguments on both sides of every multiple of pi/2 up to 40, a sweep to
// the limit 1e5, and small ones.
std::vector<double> trig_arguments() {
  std::vector<double> xs = {0.0, 1e-300, 1e-12, 1e-6, 0.5, 0.785398, 0.785399, 99999.9, 1e5};
  for (int k = 1; k <= 25; ++k)
    for (double d : {-1e-9, 0.0, 1e-9, 1e-3}) xs.push_back(k * 1.5707963267948966 + d);
  for (double x = 0.0137; x < 1e5; x *= 1.0173) xs.push_back(x);
  const std::size_t n = xs.size();
  for (std::size_t i = 0; i < n; ++i) xs.push_back(-xs[i]);
  return xs;
}

}  // namespace

// Against long double: within 2 ulp, or 2e-16 absolute where the value is
// near a zero (the reduction's rounding of r is absolute).
TEST(ShortMath, SinCosMatchLongDouble) {
  double worst = 0.0;
  for (double x : trig_arguments()) {
    double s, c;
    math::Sin_Cos_Short(x, s, c);
    const long double ws = sinl(static_cast<long double>(x)), wc = cosl(static_cast<long double>(x));
    for (auto [got, want] : {std::pair{s, ws}, std::pair{c, wc}}) {
      const double u = ulps(got, want);
      const double abs_err = static_cast<double>(std::fabs(static_cast<long double>(got) - want));
      if (std::fabs(static_cast<double>(want)) > 1e-3) worst = std::max(worst, u);
      EXPECT_TRUE(u <= 2.0 || abs_err <= 2e-16) << x << ": " << u << " ulp, " << abs_err;
    }
    const double u = ulps(math::Sin_Short(x), ws);
    EXPECT_TRUE(u <= 2.0 || std::fabs(static_cast<long double>(math::Sin_Short(x)) - ws) <= 2e-16L)
        << "sine alone at " << x << ": " << u << " ulp";
  }
  RecordProperty("worst_ulp", std::to_string(worst));
  // Past the limit, and NaN or infinity: the C library's values.
  for (double x : {1.0000001e5, 3e7, -1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
    double s, c;
    math::Sin_Cos_Short(x, s, c);
    if (std::isnan(std::sin(x))) {
      EXPECT_TRUE(std::isnan(s) && std::isnan(c) && std::isnan(math::Sin_Short(x))) << x;
    } else {
      EXPECT_EQ(s, std::sin(x)) << x;
      EXPECT_EQ(c, std::cos(x)) << x;
      EXPECT_EQ(math::Sin_Short(x), std::sin(x)) << x;
    }
  }
}

// Within its bound, 2.6e-16 relative, over [-700, 700], both sides of the table
// steps (k ln2/64) included; beyond, std::exp's values (0, infinity, NaN).
TEST(ShortMath, ExpWithinItsBound) {
  std::vector<double> xs = {0.0, 1e-300, -1e-300, 1e-17, 700.0, -700.0};
  for (double x = -700.0; x <= 700.0; x += 0.0137) xs.push_back(x);
  for (int k = -60000; k <= 60000; k += 997)
    for (double d : {-1e-12, 0.0, 1e-12}) xs.push_back(k * 0.010830424696249145 + d);
  double worst = 0.0;
  for (double x : xs) {
    const double got = math::Exp_Short(x);
    const long double want = expl(static_cast<long double>(x));
    worst = std::max(worst, ulps(got, want));
    EXPECT_LE(static_cast<double>(std::fabs((got - want) / want)), 2.6e-16) << x;
  }
  RecordProperty("worst_ulp", std::to_string(worst));
  for (double x : {-700.5, -745.2, -1e4, 709.7, 710.0, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(math::Exp_Short(x), std::exp(x)) << x;
  EXPECT_TRUE(std::isnan(math::Exp_Short(std::nan(""))));
  // Four at a time: the scalar bits, lane by lane, and a lane out of range
  // does not disturb the others.
  for (std::size_t i = 0; i + 4 <= xs.size(); i += 3) {
    double e[4];
    math::Exp4_Short(xs[i], xs[i + 1], xs[i + 2], xs[i + 3], e);
    for (int l = 0; l < 4; ++l) EXPECT_EQ(e[l], math::Exp_Short(xs[i + l])) << xs[i + l];
  }
  double e[4];
  math::Exp4_Short(-1.5, -800.0, 3.0, std::nan(""), e);
  EXPECT_EQ(e[0], math::Exp_Short(-1.5));
  EXPECT_EQ(e[1], std::exp(-800.0));
  EXPECT_EQ(e[2], math::Exp_Short(3.0));
  EXPECT_TRUE(std::isnan(e[3]));
}

// scipy's j1 over the range of the tube factors, beside the zeros, across
// the switch at 8 and out to 1e5: the 1e-6 of Bessel_J1, and odd.
TEST(ShortMath, BesselJ1AgreesWithScipy) {
  const test_data::Reference ref("short_math.txt");
  const auto& xs = ref["j1.x"].v;
  const auto& want = ref["j1.v"].v;
  double worst = 0.0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double got = math::Bessel_J1_Short(xs[i]);
    worst = std::max(worst, std::fabs(got - want[i]));
    EXPECT_NEAR(got, want[i], 1e-7) << "J1(" << xs[i] << ")";
    EXPECT_EQ(math::Bessel_J1_Short(-xs[i]), -got);
  }
  RecordProperty("worst_abs", testing::PrintToString(worst));
  // Near 0, J1 is x/2 (not the 0 of Bessel_J1 below 1e-5).
  EXPECT_NEAR(math::Bessel_J1_Short(1e-9), 5e-10, 1e-18);
}
