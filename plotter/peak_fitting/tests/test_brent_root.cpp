// The split of a pseudo-Voigt width into its Gaussian and Lorentzian parts
// for the resolution file, against scipy.optimize.brentq on the same two
// equations (xtol 1e-12):
//   q = brentq(lambda q: 1.36603*q - 0.47719*q*q + 0.11116*q**3 - eta, 0, 1)
//   hg = brentq(lambda g: (g**5 + 2.69269*g**4*hl + ... + hl**5)**0.2 - H, 0, H)
#include <gtest/gtest.h>

#include "plotter/peak_fitting/brent_root.h"

namespace {

namespace pf = qv::peak_fitting;

TEST(BrentRoot, SplitsWidthsAsScipy) {
  const struct { double h, eta, hg, hl; } cases[] = {
      {0.2, 0.3, 0.173846853, 0.047671911},
      {0.25, 0.5, 0.188334785, 0.105539460},
      {0.1, 0.95, 0.025149686, 0.093378649},
  };
  for (const auto& c : cases) {
    bool bracketed = false;
    const double q = pf::Brent_Root([&](double x) { return pf::Eta_Ratio_Equation(x, c.eta); }, 0, 1, 1e-6, bracketed);
    EXPECT_TRUE(bracketed);
    const double hl = q * c.h;
    const double hg = pf::Brent_Root([&](double x) { return pf::TCH_Width_Equation(x, hl, c.h); }, 0, c.h, 1e-6, bracketed);
    EXPECT_TRUE(bracketed);
    EXPECT_NEAR(hl, c.hl, 1e-6) << c.eta;
    EXPECT_NEAR(hg, c.hg, 1e-6) << c.eta;
  }
  // No sign change: the flag says so and the iteration still ends.
  bool bracketed = true;
  pf::Brent_Root([](double x) { return x * x + 1; }, 0, 1, 1e-6, bracketed);
  EXPECT_FALSE(bracketed);
}

}  // namespace
