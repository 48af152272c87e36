#include "library/math/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library/math/special_function_tables.h"
#include "library/core/tests/reference_data.h"

using namespace qv;

namespace {
const double two_pi = 6.283185307179586;
}

// scipy.special.jv at float arguments on both sides of the switch at 8, for
// orders through both recurrences, negative arguments included.
TEST(SpecialFunctions, BesselAgreesWithScipy) {
  const test_data::Reference ref("special_functions.txt");
  const auto& xs = ref["bessel.x"].v;
  const auto& ns = ref["bessel.n"].v;
  const auto& j = ref["bessel.j"];
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t k = 0; k < ns.size(); ++k) {
      const int n = static_cast<int>(ns[k]);
      const float x = static_cast<float>(xs[i]);
      const double want = j(static_cast<int>(i) + 1, static_cast<int>(k) + 1);
      const float got = n == 0 ? math::Bessel_J0(x) : n == 1 ? math::Bessel_J1(x) : math::Bessel_Jn(n, x);
      // J1 is 0 below |x| = 1e-5 by definition of the routine (J1 ~ x/2
      // there, so the difference stays below 5e-6).
      const double tol = (n == 1 && std::fabs(x) < 1e-5f) ? 5e-6 : 1e-6;
      EXPECT_NEAR(got, want, tol) << "J" << n << "(" << x << ")";
      // A negative order: J_-n = (-1)^n J_n.
      EXPECT_NEAR(math::Bessel_Jn(-n, x), (n % 2 ? -want : want), tol) << "J-" << n << "(" << x << ")";
    }
  EXPECT_EQ(math::Bessel_J0(0.0f), 1.0f);
  EXPECT_EQ(math::Bessel_J0(9.9e-6f), 1.0f);
  EXPECT_EQ(math::Bessel_J1(9.9e-6f), 0.0f);
  EXPECT_EQ(math::Bessel_Jn(2, 0.0f), 0.0f);
  // Orders far beyond the argument underflow at once instead of recurring
  // (or overflowing for tiny x).
  EXPECT_EQ(math::Bessel_Jn(2, 1e-30f), 0.0f);
  EXPECT_EQ(math::Bessel_Jn(std::numeric_limits<int>::max(), 3.0f), 0.0f);
  EXPECT_EQ(math::Bessel_Jn(std::numeric_limits<int>::min(), 3.0f), 0.0f);
}

// Debye functions against mpmath quadrature: orders 1-4 over [0, 1000], and
// every order over [-2 pi, 2 pi] (where a 12-term series used out to 2 pi
// would give D_5(6) = -0.0083 instead of 0.0441).
TEST(SpecialFunctions, DebyeAgreesWithMpmath) {
  const test_data::Reference ref("special_functions.txt");
  math::Reset_Math_Error();
  const auto& x14 = ref["debye14.x"].v;
  const auto& d14 = ref["debye14.d"];
  double (*const fixed[4])(double) = {math::DEBYE1, math::DEBYE2, math::DEBYE3, math::DEBYE4};
  for (std::size_t i = 0; i < x14.size(); ++i)
    for (int k = 1; k <= 4; ++k) {
      const double want = d14(static_cast<int>(i) + 1, k);
      EXPECT_NEAR(fixed[k - 1](x14[i]), want, 1e-12 * want) << "DEBYE" << k << "(" << x14[i] << ")";
      EXPECT_NEAR(math::Debye(k, x14[i]), want, 1e-12 * want) << "Debye(" << k << ", " << x14[i] << ")";
    }
  const auto& xn = ref["debyen.x"].v;
  const auto& ns = ref["debyen.n"].v;
  const auto& dn = ref["debyen.d"];
  for (std::size_t i = 0; i < xn.size(); ++i)
    for (std::size_t k = 0; k < ns.size(); ++k) {
      const int n = static_cast<int>(ns[k]);
      const double want = dn(static_cast<int>(i) + 1, static_cast<int>(k) + 1);
      EXPECT_NEAR(math::DEBYEN(n, xn[i]), want, 1e-12 * want) << "DEBYEN(" << n << ", " << xn[i] << ")";
      if (n >= 5 || xn[i] < 0) {
        EXPECT_NEAR(math::Debye(n, xn[i]), want, 1e-12 * want) << "Debye(" << n << ", " << xn[i] << ")";
      }
      // The single form is the double result rounded (2 pi itself rounds to
      // a float just outside the domain).
      if (std::fabs(xn[i]) < two_pi) {
        EXPECT_EQ(math::Debye(n, static_cast<float>(xn[i])),
                  static_cast<float>(math::Debye(n, static_cast<double>(static_cast<float>(xn[i])))));
      }
    }
  EXPECT_FALSE(math::Math_Error_State.flag);
  EXPECT_EQ(math::DEBYE1(0.0), 1.0);
  EXPECT_EQ(math::DEBYE1(800.0), 1.0 / (0.6079271018540267 * 800.0));
  // The single form rounds the double result.
  EXPECT_EQ(math::Debye(3, 2.5f), static_cast<float>(math::Debye(3, 2.5)));
  EXPECT_EQ(math::Debye(7, -3.0f), static_cast<float>(math::Debye(7, -3.0)));
}

TEST(SpecialFunctions, DebyeFailuresKeepTheFlag) {
  const struct {
    double (*call)();
    const char* message;
  } cases[] = {
      {[] { return math::DEBYE3(-1.0); }, "DEBYE3 doesn't work with negative Argument"},
      {[] { return math::DEBYE1(-1e-300); }, "DEBYE1 doesn't work with negative Argument"},
      {[] { return math::Debye(0, 1.0); }, "The order for Debye function was ZERO!"},
      {[] { return math::Debye(-2, 1.0); }, "The order for Debye function was ZERO!"},
      {[] { return math::Debye(2, -6.5); }, "The argument is negative and less than 2Pi"},
      {[] { return math::Debye(5, 7.0); }, "The argument was greater then 2Pi and the order >= 5!"},
      {[] { return math::DEBYEN(3, two_pi + 1e-9); }, "The absolute value of argument for DEBYEN was greater than 2PI "},
      {[] { return math::DEBYEN(0, 1.0); }, "The order for Debye function was ZERO!"},
      {[] { return static_cast<double>(math::Debye(0, 1.0f)); }, "The order for Debye function was ZERO!"},
  };
  for (const auto& c : cases) {
    math::Reset_Math_Error();
    EXPECT_EQ(c.call(), 0.0) << c.message;
    EXPECT_TRUE(math::Math_Error_State.flag) << c.message;
    EXPECT_EQ(math::Math_Error_State.message.view().substr(0, std::string_view(c.message).size()), c.message);
    EXPECT_EQ(math::Math_Error_State.message.trimmed(), runtime::Trim_Right(c.message));
    // A later success does not clear the state.
    EXPECT_GT(math::Debye(2, 100.0), 0.0);
    EXPECT_TRUE(math::Math_Error_State.flag) << c.message;
  }
  math::Reset_Math_Error();
}

TEST(SpecialFunctions, ChebyshevSeriesAndTables) {
  // T0/2 + T1 + T2 + T3 at t through all three recurrences.
  const std::vector<double> a = {1, 1, 1, 1};
  for (double t : {-0.9, -0.6, -0.3, 0.0, 0.59, 0.6, 0.95}) {
    const double want = 0.5 + t + (2 * t * t - 1) + (4 * t * t * t - 3 * t);
    EXPECT_NEAR(math::Chebyshev_Series_Value(3, a, t), want, 1e-15) << t;
  }
  EXPECT_EQ(math::Chebyshev_Series_Value(-1, a, 0.3), 0.0);
  // The Bernoulli table holds the nearest doubles of B_2 .. B_24.
  const double bern[12][2] = {{1, 6},        {-1, 30},     {1, 42},          {-1, 30},
                              {5, 66},       {-691, 2730}, {7, 6},           {-3617, 510},
                              {43867, 798},  {-174611, 330}, {854513, 138},  {-236364091, 2730}};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(math::Debye_Bernoulli_Table[k], bern[k][0] / bern[k][1]) << "B_" << 2 * k + 2;
  // The number of terms used: 15 for orders 1 and 2, 16 for 3 and 4.
  const int top[4] = {15, 15, 16, 16};
  for (int k = 0; k < 4; ++k) {
    int t = 18;
    while (!(std::fabs(math::Debye_Chebyshev_Table[k][t]) > 2.220446049250313e-18)) --t;
    EXPECT_EQ(t, top[k]);
  }
}

TEST(SpecialFunctions, ErfAndFactorials) {
  const test_data::Reference ref("special_functions.txt");
  const auto& xs = ref["erf.x"].v;
  const auto& ys = ref["erf.y"].v;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const float x = static_cast<float>(xs[i]);
    EXPECT_NEAR(math::Erf_Approx(x), ys[i], 2e-7) << x;
    EXPECT_EQ(math::Erf_Approx(-x), -math::Erf_Approx(x)) << x;
  }
  EXPECT_EQ(math::Erf_Approx(5.8f), 1.0f);
  EXPECT_EQ(math::Erf_Approx(-9.0f), -1.0f);
  EXPECT_TRUE(std::isnan(math::Erf_Approx(NAN)));

  EXPECT_EQ(math::Factorial_Int(12), 479001600);
  EXPECT_EQ(math::Factorial_Int(13), 0);
  EXPECT_EQ(math::Factorial_Int(-3), 1);
  EXPECT_EQ(math::Factorial_Double(20), 2432902008176640000.0);
  EXPECT_EQ(math::Factorial_Double(0), 1.0);
  EXPECT_EQ(math::Factorial_Real(10), 3628800.0f);
  EXPECT_TRUE(std::isinf(math::Factorial_Real(35)));
  EXPECT_FALSE(std::isinf(math::Factorial_Real(34)));
  EXPECT_TRUE(std::isinf(math::Factorial_Double(171)));
  EXPECT_TRUE(std::isinf(math::Factorial_Double(std::numeric_limits<int>::max())));
}
