#include "refinement/cycle/peak_shapes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "refinement/cycle/gamma_ratio_table.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using namespace qv::cycle;
using qv::test::Capture;
using qv::test::Program_Stopped;

namespace {

constexpr int Pattern = 1;
tables::Profile_Shape_State_Type& S = tables::Profile_Shape_State;
tables::Phase_Pattern_Entry& E() { return tables::Phase_Pattern_Tables(1, Pattern); }

void prepare(int npr, float H, float eta) {
  tables::Reset_Profile_Shape_State();
  S.Shape_Phase = 1;
  S.Shape_Fwhm = H;
  S.Shape_Fwhm_Right = 1.7f * H;  // profile 11: a wider right side
  S.Shape_Weight_Low = 0.2f;
  S.Shape_Weight_High = 0.1f;
  S.Shape_Split = 0.3f * H;
  E().Peak_Shape_Par = eta;
  E().Peak_Shape_Par_Right = 0.3f;
  if (npr == 6) Calc_Pearson_VII(Pattern);
}

// The profile at offset d, as a profile sum calls it.
double value_at(int npr, double d) {
  S.Shape_Delta = static_cast<float>(d);
  float H = S.Shape_Fwhm;
  if (npr == 11 && d > 0) H = S.Shape_Fwhm_Right;
  const float r = static_cast<float>(d) / H;
  return Calc_Profile_Value_Shift(Pattern, npr, r * r, 0.0f);
}

// The integral over the whole line by d = c tan u (heavy tails included).
double integral(int npr, double c) {
  const int n = 400000;
  double sum = 0;
  const double h = M_PI / n;
  for (int k = 0; k < n; ++k) {
    const double u = -M_PI / 2 + (k + 0.5) * h;
    const double cu = std::cos(u);
    sum += value_at(npr, c * std::tan(u)) * c / (cu * cu) * h;
  }
  return sum;
}

}  // namespace

TEST(PeakShapes, UnitAreaAndHalfMaximumAtHalfWidth) {
  const struct {
    int npr;
    float eta;
    double tol;
  } cases[] = {{0, 0.0f, 1e-4}, {1, 0.0f, 1e-4}, {2, 0.0f, 1e-4}, {3, 0.0f, 1e-4},
               {4, 0.4f, 1e-4}, {5, 0.4f, 1e-4}, {6, 1.7f, 1e-3}, {11, 0.6f, 1e-4}};
  const float H = 0.35f;
  for (const auto& c : cases) {
    prepare(c.npr, H, c.eta);
    EXPECT_NEAR(integral(c.npr, H), 1.0, c.tol) << "Npr " << c.npr;
    if (c.npr == 4) continue;  // the side components move its half maximum
    if (c.npr == 11) {
      const double top = value_at(11, 0.0);
      EXPECT_NEAR(value_at(11, -H / 2) / top, 0.5, 1e-5) << "left side";
      // Right side at its own half width, relative to its own top.
      E().Peak_Shape_Par = 0.3f;
      EXPECT_NEAR(value_at(11, 1.7 * H / 2) / value_at(11, -1e-9), 0.5, 1e-5) << "right side";
      continue;
    }
    EXPECT_NEAR(value_at(c.npr, H / 2) / value_at(c.npr, 0.0), 0.5, 1e-5) << "Npr " << c.npr;
  }
}

TEST(PeakShapes, MaximaAtZero) {
  prepare(5, 0.5f, 0.25f);
  EXPECT_FLOAT_EQ(value_at(0, 0.0), 0.93943727f / 0.5f);
  EXPECT_FLOAT_EQ(value_at(1, 0.0), 0.63661975f / 0.5f);
  EXPECT_FLOAT_EQ(value_at(5, 0.0), (0.75f * 0.93943727f + 0.25f * 0.63661975f) / 0.5f);
}

TEST(PeakShapes, DlogIsMinusTheLogDerivative) {
  for (int npr : {0, 1, 2, 3, 4, 5, 6, 11}) {
    prepare(npr, 0.4f, npr == 6 ? 2.3f : 0.45f);
    for (double d : {-0.31, -0.07, 0.12, 0.5}) {
      if (npr == 4) continue;  // profile 4's x moves only the central component
      const double x = (d / 0.4) * (d / 0.4), h = 1e-3 * x + 1e-5;
      S.Shape_Delta = static_cast<float>(d);
      float Hs = npr == 11 && d > 0 ? S.Shape_Fwhm_Right : S.Shape_Fwhm;
      const float xs = static_cast<float>(d) / Hs * static_cast<float>(d) / Hs;
      const double v = Calc_Profile_Value_Shift(Pattern, npr, xs, 0.0f);
      const double dlog = S.Shape_Dlog;
      const double vp = Calc_Profile_Value_Shift(Pattern, npr, static_cast<float>(xs + h), 0.0f);
      const double vm = Calc_Profile_Value_Shift(Pattern, npr, static_cast<float>(xs - h), 0.0f);
      const double fd = -(vp - vm) / (2 * h) / v;
      EXPECT_NEAR(dlog, fd, 1e-3 * std::fabs(fd) + 1e-3) << "Npr " << npr << " d " << d << " x " << x;
    }
  }
}

TEST(PearsonVII, NormAgainstGammaFunctionsAndLimits) {
  prepare(5, 1.0f, 1.0f);
  for (double m = 0.6; m <= 60.0; m += 0.37) {
    E().Peak_Shape_Par = static_cast<float>(m);
    Calc_Pearson_VII(Pattern);
    const double w = std::sqrt(std::pow(2.0, 1.0 / m) - 1.0);
    const double want = 2 * w * std::exp(std::lgamma(m) - std::lgamma(m - 0.5)) / std::sqrt(M_PI);
    EXPECT_NEAR(E().Pvii_Norm, want, 2e-6 * want) << "m " << m;
  }
  // The gamma ratio at the nodes of scipy's table.
  for (int i = 0; i < 52; ++i) {
    const float m = 0.60f + 0.02f * static_cast<float>(i);
    E().Peak_Shape_Par = m;
    Calc_Pearson_VII(Pattern);
    const double G = E().Pvii_Norm * 1.7724538509055159 / (2.0 * E().Pvii_Root);
    const double tabulated = Gamma_Ratio_Table[static_cast<std::size_t>(i)];
    const double x = 0.60 + 0.02 * i;  // the node; m is its nearest float
    const double slope = Gamma_Ratio_Slope_Table[static_cast<std::size_t>(i)];
    EXPECT_NEAR(G, tabulated + slope * (m - x), 3e-7) << "node " << x;
  }
  EXPECT_NEAR(Gamma_Ratio_Table[0], 0.1565345f, 1e-7f);
  EXPECT_NEAR(Gamma_Ratio_Table[20], 1.0 / std::sqrt(M_PI), 1e-7);
  EXPECT_NEAR(Gamma_Ratio_Table[51], 0.9494839f, 1e-7f);
  EXPECT_NEAR(Gamma_Ratio_Slope_Table[0], 1.3905173f, 1e-6f);
  // m = 1 is the Lorentzian.
  prepare(6, 0.3f, 1.0f);
  for (double d : {0.0, 0.1, 0.4}) {
    const double v6 = value_at(6, d), v1 = value_at(1, d);
    EXPECT_NEAR(v6, v1, 1e-5 * v1) << d;
  }
}

// Mended fault: d ln C/dm came from the gamma-ratio table read linearly and
// carried up past 1.6, 2.6, ...; just above those values it was 6 % off
// (0.1723 for 0.1619 at m = 1.61). The profile's m-derivative as the profile
// sums form it, d ln C/dm - ln u + Pvii_Slope_Dm x^2/u, against central
// differences of the profile itself from 0.6 to 30.
TEST(PearsonVII, ExponentDerivativeAgainstFiniteDifferences) {
  const double H = 0.3;
  for (double m : {0.601, 0.61, 0.75, 1.0, 1.3, 1.59, 1.61, 1.85, 2.3, 2.61, 4.0, 7.5, 12.0, 20.0, 30.0}) {
    for (double d : {0.0, 0.12, 0.45}) {
      // Profile 6 at offset d with exponent mm, in double from its float.
      auto ln_value = [&](double mm) {
        prepare(6, static_cast<float>(H), static_cast<float>(mm));
        return std::log(value_at(6, d));
      };
      // Steps that keep m - h in range and, for a large m, the float noise
      // of the profile below the derivative.
      const double h = std::min(m < 2.0 ? 1e-3 : 0.02 * m, m - 0.6);
      const double fd = (ln_value(m + h) - ln_value(m - h)) / (2 * h);
      prepare(6, static_cast<float>(H), static_cast<float>(m));
      const double x2 = (d / H) * (d / H), u = 1.0 + E().Pvii_Slope * x2;
      const double analytic = E().Pvii_Norm_Dlog - std::log(u) + E().Pvii_Slope_Dm * x2 / u;
      EXPECT_NEAR(analytic, fd, 2e-3 * std::fabs(fd) + 2e-6) << "m " << m << " d " << d;
    }
  }
}

TEST(PearsonVII, ExponentBelowTheTableStops) {
  Capture cap;
  prepare(5, 0.3f, 0.59f);
  int status = -1;
  try {
    Calc_Pearson_VII(Pattern);
  } catch (const Program_Stopped& s) {
    status = s.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], " Pearson VII M-value unacceptable!");
  const auto lines = cap.listing();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], " => Unacceptable M value in calculating Pearson VII function  0.59");
}

TEST(PeakShapes, IllegalProfileNumbersStop) {
  for (int npr : {14, -1}) {
    Capture cap;
    prepare(5, 0.3f, 0.5f);
    int status = -1;
    try {
      Calc_Profile_Value_Shift(Pattern, npr, 0.1f, 0.0f);
    } catch (const Program_Stopped& s) {
      status = s.status;
    }
    EXPECT_EQ(status, 1) << npr;
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0], " Illegal profile function request");
  }
}

TEST(PseudoVoigt, DerivativesAgainstCentralDifferences) {
  const double h = 1e-3;
  for (double eta : {0.0, 0.35, 1.0}) {
    for (double x : {0.05, 0.3, 1.2}) {
      const float fe = static_cast<float>(eta);
      const double fdx = -(Calc_pV_Value(fe, static_cast<float>(x + h)) - Calc_pV_Value(fe, static_cast<float>(x - h))) / (2 * h);
      EXPECT_NEAR(Calc_pV_Deriv_X2(fe, static_cast<float>(x)), fdx, 1e-3 * std::fabs(fdx) + 1e-6);
      const double fde = (Calc_pV_Value(static_cast<float>(eta + h), static_cast<float>(x)) -
                          Calc_pV_Value(static_cast<float>(eta - h), static_cast<float>(x))) / (2 * h);
      EXPECT_NEAR(Calc_pV_Deriv_Eta(static_cast<float>(x)), fde, 1e-3 * std::fabs(fde) + 1e-6);
      const double fdu = (Calc_PV_Unnorm(static_cast<float>(eta + h), static_cast<float>(x)) -
                          Calc_PV_Unnorm(static_cast<float>(eta - h), static_cast<float>(x))) / (2 * h);
      EXPECT_NEAR(Calc_PV_Unnorm_Deriv_Eta(static_cast<float>(x)), fdu, 1e-3 * std::fabs(fdu) + 1e-6);
    }
  }
}

// The three pseudo-Voigt terms from one exponential are those of the three
// routines, bit for bit.
TEST(PseudoVoigt, TermsFromOneExponentialKeepTheBits) {
  for (float eta : {0.0f, 1e-6f, 0.3f, 0.77f, 1.0f})
    for (float x : {0.0f, 1e-7f, 0.25f, 1.0f, 9.0f, 64.0f, 400.0f}) {
      const cycle::PV_Terms t = cycle::Calc_pV_Terms(eta, x);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(t.value), std::bit_cast<std::uint32_t>(cycle::Calc_pV_Value(eta, x)));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(t.deriv_x2),
                std::bit_cast<std::uint32_t>(cycle::Calc_pV_Deriv_X2(eta, x)));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(t.deriv_eta), std::bit_cast<std::uint32_t>(cycle::Calc_pV_Deriv_Eta(x)));
    }
}

// The Gaussian far in the tails, where expf rounds to +0 or to a
// subnormal, and asked for in turn at changing and repeated x (the value
// and then the eta slope of one point): the bits of the plain formula.
TEST(PseudoVoigt, GaussianTailsAndRepeatedArgumentsKeepTheBits) {
  const float edge = 103.972084f / 2.7725887f;  // where -4 ln2 x reaches expf's underflow to +0
  std::vector<float> xs = {0.0f, 0.5f, 31.0f, 31.5f, 36.0f, 37.49f, 37.6f, 40.0f, 144.0f, 1e30f};
  float up = edge, down = edge;
  for (int i = 0; i < 40; ++i) {
    up = std::nextafter(up, 100.0f);
    down = std::nextafter(down, 0.0f);
    xs.push_back(up);
    xs.push_back(down);
  }
  // eta 0: the value is the Gaussian alone, so a subnormal shows in its bits.
  const float eta = 0.0f;
  int subnormal = 0, zero = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (float x : xs) {
      const float e = std::exp(-2.7725887f * x);
      subnormal += e != 0.0f && std::fpclassify(e) == FP_SUBNORMAL;
      zero += e == 0.0f;
      const float value = (1.0f - eta) * 0.93943727f * e + eta * 0.63661975f / (1.0f + 4.0f * x);
      const float slope = 0.63661975f / (1.0f + 4.0f * x) - 0.93943727f * e;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(cycle::Calc_pV_Value(eta, x)), std::bit_cast<std::uint32_t>(value)) << x;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(cycle::Calc_pV_Deriv_Eta(x)), std::bit_cast<std::uint32_t>(slope)) << x;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(cycle::Calc_pV_Deriv_Eta(x)), std::bit_cast<std::uint32_t>(slope)) << x;
    }
  EXPECT_GT(subnormal, 0);  // the cases reach both sides of the cut
  EXPECT_GT(zero, 0);
}

TEST(PseudoVoigt, TripletDerivativesAgainstCentralDifferences) {
  const float H = 0.4f;
  prepare(4, H, 0.45f);
  auto bracket = [&](double eta, double a, double b, double s, double d) {
    E().Peak_Shape_Par = static_cast<float>(eta);
    S.Shape_Weight_Low = static_cast<float>(a);
    S.Shape_Weight_High = static_cast<float>(b);
    S.Shape_Split = static_cast<float>(s);
    S.Shape_Delta = static_cast<float>(d);
    const float r = static_cast<float>(d) / H;
    return Calc_Profile_Value_Shift(Pattern, 4, r * r, 0.0f) * H;
  };
  const double p[4] = {0.45, 0.2, 0.1, 0.12};
  for (double d : {-0.2, 0.05, 0.3}) {
    for (int which = 1; which <= 4; ++which) {
      double up[4] = {p[0], p[1], p[2], p[3]}, dn[4] = {p[0], p[1], p[2], p[3]};
      const double h = 1e-3;
      up[which - 1] += h;
      dn[which - 1] -= h;
      const double fd = (bracket(up[0], up[1], up[2], up[3], d) - bracket(dn[0], dn[1], dn[2], dn[3], d)) / (2 * h);
      bracket(p[0], p[1], p[2], p[3], d);
      float r = -99.0f;
      Calc_PV_Triplet_Deriv(Pattern, which, r);
      EXPECT_NEAR(r, fd, 1e-3 * std::fabs(fd) + 1e-4) << which << " " << d;
    }
  }
  float r = -99.0f;
  Calc_PV_Triplet_Deriv(Pattern, 5, r);
  EXPECT_EQ(r, -99.0f);
}

TEST(GaussTerms, Values) {
  float Fa, Fb;
  Calc_Gauss_Deriv_Terms(0.5f, Fa, Fb);
  EXPECT_FLOAT_EQ(Fa, std::exp(-0.25f));
  EXPECT_FLOAT_EQ(Fb, Fa * -2.0f);
}

TEST(PeakShapes, NumericalShapeBlendsAndUsesTheLastShapeAtTheEnd) {
  auto& t = tables::Numerical_Shapes[Pattern];
  t.Numerical_Shape_Count = 2;
  t.Numerical_Point_Count = 3;
  t.Numerical_Shape_Positions[1] = 20.0f;
  t.Numerical_Shape_Positions[2] = 60.0f;
  t.Numerical_Shape_Offsets[1] = -1.0f;
  t.Numerical_Shape_Offsets[2] = 0.0f;
  t.Numerical_Shape_Offsets[3] = 1.0f;
  const float y1[3] = {0.0f, 1.0f, 0.0f}, y2[3] = {0.0f, 2.0f, 0.0f};
  for (int i = 1; i <= 3; ++i) {
    t.Numerical_Shape_Values(i, 1) = y1[i - 1];
    t.Numerical_Shape_Values(i, 2) = y2[i - 1];
  }
  prepare(8, 0.5f, 0.0f);
  S.Shape_Delta = 0.25f;  // t = 0.5
  EXPECT_FLOAT_EQ(Calc_Profile_Value_Shift(Pattern, 8, 0.25f, 40.0f), 0.75f / 0.5f);
  EXPECT_FLOAT_EQ(Calc_Profile_Value_Shift(Pattern, 8, 0.25f, 60.0f), 1.0f / 0.5f);
  EXPECT_FLOAT_EQ(Calc_Profile_Value_Shift(Pattern, 8, 0.25f, 95.0f), 1.0f / 0.5f) << "beyond: last shape";
  EXPECT_FLOAT_EQ(Calc_Profile_Value_Shift(Pattern, 8, 0.25f, 10.0f), 0.375f / 0.5f) << "below: extrapolated";
  S.Shape_Delta = 0.6f;  // t = 1.2, outside
  EXPECT_EQ(Calc_Profile_Value_Shift(Pattern, 8, 0.0f, 40.0f), 0.0f);
  EXPECT_EQ(S.Shape_Dlog, 0.0f);
  t = tables::Numerical_Shapes_Type{};
}

TEST(ShapeState, JobResetClearsTheHalvesSwitchAndKeepsTheTofItems) {
  S.Shape_Asym_Halves = true;
  S.Shape_Tof_Alpha = 3.0f;
  S.Shape_Fwhm = 2.0f;
  tables::Reset_Job_Data();
  EXPECT_FALSE(S.Shape_Asym_Halves);
  EXPECT_EQ(S.Shape_Fwhm, 0.0f);
  EXPECT_EQ(S.Shape_Tof_Alpha, 3.0f);
}
