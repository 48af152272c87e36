// The Thompson-Cox-Hastings widths: the limits of a pure Gaussian and a pure
// Lorentzian, the derivatives against central differences, the mode form,
// and the two branches of the width split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "library/core/tests/reference_data.h"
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
  // Mode 1 with one derivative asked leaves it alone.
  float one = -7;
  peaks::Get_TCH_Parameters(1, static_cast<float>(g), static_cast<float>(l), H0, q, nullptr, &one, nullptr);
  EXPECT_EQ(one, -7.0f);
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

// The committed table (tch_widths.txt) evaluates the published formulas in
// double precision at 200 width pairs from a pure Gaussian to a pure
// Lorentzian; its derivatives are central differences of that evaluation.
// The mismatches of the single-precision routines with a table, each named.
std::string tch_mismatches(const test_data::Block& t) {
  std::string out;
  auto check = [&](int i, const char* what, double got, double ref, double tol) {
    if (!(std::fabs(got - ref) <= tol))
      out += "row " + std::to_string(i) + " " + what + ": " + std::to_string(got) + " against " + std::to_string(ref) + "\n";
  };
  for (int i = 1; i <= t.rows; ++i) {
    const float g = static_cast<float>(t(i, 1)), l = static_cast<float>(t(i, 2));
    float H, q, eta, dHG, dHL, deG, deL, H2;
    peaks::Get_TCH_Parameters(0, g, l, H, q, &eta);
    peaks::Calc_TCH_Derivatives(g, l, H2, dHG, dHL, deG, deL);
    const double rH = t(i, 3), rq = t(i, 4), reta = std::max(t(i, 5), 1e-6);
    check(i, "H", H, rH, 1e-6 * rH);
    check(i, "q", q, rq, 1e-6 * rq);
    check(i, "eta", eta, reta, 1e-6 * reta);
    check(i, "H of the derivative routine", H2, rH, 1e-6 * rH);
    // dH is of order 1, deta of order 1/H.
    check(i, "dH/dHG", dHG, t(i, 6), 1e-4 * std::max(1.0, std::fabs(t(i, 6))));
    check(i, "dH/dHL", dHL, t(i, 7), 1e-4 * std::max(1.0, std::fabs(t(i, 7))));
    check(i, "deta/dHG", deG, t(i, 8), 1e-4 * std::max(1.0 / rH, std::fabs(t(i, 8))));
    check(i, "deta/dHL", deL, t(i, 9), 1e-4 * std::max(1.0 / rH, std::fabs(t(i, 9))));
  }
  return out;
}

TEST(TCH, AgreesWithADoubleEvaluationFromGaussianToLorentzian) {
  const test_data::Reference data("tch_widths.txt");
  const auto& t = data["tch"];
  ASSERT_EQ(t.rows, 200);
  EXPECT_EQ(tch_mismatches(t), "");
  // eta covers the whole range.
  double lo = 1, hi = 0;
  for (int i = 1; i <= t.rows; ++i) lo = std::min(lo, t(i, 5)), hi = std::max(hi, t(i, 5));
  EXPECT_EQ(lo, 0.0);
  EXPECT_NEAR(hi, 1.0, 1e-4);
  // The comparison sees a reference moved by a few parts in a million.
  for (int col : {3, 5, 7, 8}) {
    test_data::Block bent = t;
    bent.v[static_cast<std::size_t>(100 + (col - 1) * t.rows)] *= col <= 5 ? 1 + 5e-6 : 1 + 5e-4;
    EXPECT_NE(tch_mismatches(bent), "") << "column " << col;
  }
}

}  // namespace
}  // namespace qv
