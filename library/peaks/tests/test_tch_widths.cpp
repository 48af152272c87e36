// The Thompson-Cox-Hastings widths: the limits of a pure Gaussian and a pure
// Lorentzian, the derivatives against central differences, the mode form,
// and the two branches of the width split.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "library/peaks/tch_widths.h"

namespace qv {
namespace {

TEST(TCH, LimitsAndDerivatives) {
  float H, eta;
  peaks::Calc_TCH_Fwhm_Eta(0.3f, 0.0f, H, eta);
  EXPECT_FLOAT_EQ(H, 0.3f);
  EXPECT_EQ(eta, 1e-6f);
  peaks::Calc_TCH_Fwhm_Eta(0.0f, 0.3f, H, eta);
  EXPECT_FLOAT_EQ(H, 0.3f);
  EXPECT_NEAR(eta, 1.0f, 1e-6f);

  const double g = 0.21, l = 0.13, h = 1e-3;
  float dHG, dHL, deG, deL;
  peaks::Calc_TCH_Derivatives(static_cast<float>(g), static_cast<float>(l), H, dHG, dHL, deG, deL);
  auto HH = [](double a, double b) {
    float Hx, ex;
    peaks::Calc_TCH_Fwhm_Eta(static_cast<float>(a), static_cast<float>(b), Hx, ex);
    return std::pair<double, double>(Hx, ex);
  };
  const double fHG = (HH(g + h, l).first - HH(g - h, l).first) / (2 * h);
  const double fHL = (HH(g, l + h).first - HH(g, l - h).first) / (2 * h);
  const double feG = (HH(g + h, l).second - HH(g - h, l).second) / (2 * h);
  const double feL = (HH(g, l + h).second - HH(g, l - h).second) / (2 * h);
  EXPECT_NEAR(dHG, fHG, 1e-3 * std::fabs(fHG));
  EXPECT_NEAR(dHL, fHL, 1e-3 * std::fabs(fHL));
  EXPECT_NEAR(deG, feG, 1e-3 * std::fabs(feG));
  EXPECT_NEAR(deL, feL, 1e-3 * std::fabs(feL));

  // The mode form gives the same numbers.
  float H0, q, e0, a1, a2, dq;
  peaks::Get_TCH_Parameters(0, static_cast<float>(g), static_cast<float>(l), H0, q, &e0);
  peaks::Get_TCH_Parameters(1, static_cast<float>(g), static_cast<float>(l), H0, q, nullptr, &a1, &a2);
  peaks::Get_TCH_Parameters(2, 0, 0, H0, q, nullptr, nullptr, nullptr, &dq);
  EXPECT_FLOAT_EQ(H0, H);
  EXPECT_FLOAT_EQ(a1, dHG);
  EXPECT_FLOAT_EQ(a2, dHL);
  EXPECT_NEAR(deG, -dq * q * a1 / H0, 1e-6);
}

TEST(TCH, APeakWithoutWidthGivesNoNaN) {
  float H = -1, q = -1, eta = -1, a = -1, b = -1;
  peaks::Get_TCH_Parameters(0, 0.0f, 0.0f, H, q, &eta);
  EXPECT_EQ(H, 0.0f);
  EXPECT_EQ(q, 0.0f);
  EXPECT_EQ(eta, 1e-6f);
  peaks::Get_TCH_Parameters(1, 0.0f, 0.0f, H, q, nullptr, &a, &b);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  float dHG = -1, dHL = -1, deG = -1, deL = -1;
  peaks::Calc_TCH_Derivatives(0.0f, 0.0f, H, dHG, dHL, deG, deL);
  EXPECT_EQ(H, 0.0f);
  for (float d : {dHG, dHL, deG, deL}) EXPECT_EQ(d, 0.0f);
  peaks::Calc_TCH_Fwhm_Eta(0.0f, 0.0f, H, eta);
  EXPECT_EQ(H, 0.0f);
  EXPECT_EQ(eta, 1e-6f);
  // Widths whose polynomial is negative give no NaN either.
  peaks::Calc_TCH_Derivatives(-0.3f, 0.0f, H, dHG, dHL, deG, deL);
  for (float d : {H, dHG, dHL, deG, deL}) EXPECT_EQ(d, 0.0f);
}

TEST(BreadthSplit, Branches) {
  float HG, HL;
  peaks::Split_Breadth_GL(0.3f, 1.1f, HG, HL);
  EXPECT_EQ(HL, 0.0f);
  EXPECT_GT(HG, 0.0f);
  peaks::Split_Breadth_GL(0.3f, 1.0f, HG, HL);  // φ = 2/π: the polynomial branch
  const float beta = 0.3f / 0.63661975f;
  EXPECT_LT(HG, 0.0f);
  EXPECT_GT(HG, -0.01f);
  EXPECT_LT(HL, 0.63661975f * beta);
  EXPECT_GT(HL, 0.6f * beta);
}

}  // namespace
}  // namespace qv
