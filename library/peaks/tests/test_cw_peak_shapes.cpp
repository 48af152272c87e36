#include "library/peaks/cw_peak_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "library/peaks/asym_quadrature.h"
#include "library/peaks/peak_shapes_state.h"
#include "peak_test_support.h"
#include "library/core/tests/reference_data.h"

using namespace qv;

using namespace peaks;
using peak_test::simpson;

namespace {

struct Out {
  float d_tth0, d_h, d_eta, d_s, d_d, p;
};

Out peak(float eta, float h, float s, float d, float tth, float tth0, bool asym = true, bool sum_diff = false) {
  Out o;
  Asym_PV_Peak(eta, h, s, d, tth, tth0, o.d_tth0, o.d_h, o.d_eta, o.d_s, o.d_d, o.p, asym, sum_diff);
  return o;
}

void forget_setup() { Peak_Shapes.Asym_Setup_Cache = Asym_Setup(); }

}  // namespace

// The committed table (cw_peaks.txt) integrates the divergence weight, written from the
// sample/detector overlap geometry, against the pseudo-Voigt with scipy quad;
// its derivatives are central differences of that integral.
TEST(AsymPVPeak, AgreesWithIndependentIntegrationAtAllAngles) {
  const test_data::Reference data("cw_peaks.txt");
  const auto& t = data["cw"];
  ASSERT_EQ(t.rows, 576);
  // Scale of each column within one peak (same tth0, H, eta, S, D).
  const peak_test::Peak_Scales<5, 7> scale(t, 7);
  for (int i = 1; i <= t.rows; ++i) {
    auto r = [&](int j) { return t(i, j + 1); };  // columns from 0 as in the generator
    const float tth0 = r(0), h = r(1), eta = r(2), S = r(3), D = r(4), tth = r(5);
    const auto& sc = scale(i);
    const Out o = peak(eta, h, S, D, tth, tth0);
    const double ref = r(6), peak_p = sc[0];
    SCOPED_TRACE(testing::Message() << "2θ0 " << tth0 << " H " << h << " η " << eta << " S " << S << " D " << D
                                    << " 2θ " << tth);
    EXPECT_LE(std::fabs(o.p - ref), 2e-4 * std::max(ref, 1e-3 * peak_p)) << "P " << o.p << " ref " << ref;
    // ∂P/∂2θ0 is the true one, the rigid shift -∂P/∂2θ with the change of
    // the divergence shape with angle (a few percent of it at 5°); H and η
    // enter only the pseudo-Voigt. All within 1e-5 of their scale (the
    // largest deviation over the table is 2e-7).
    EXPECT_NEAR(o.d_tth0, r(8), 1e-5 * sc[2]);
    EXPECT_NEAR(o.d_h, r(9), 1e-5 * sc[3]);
    EXPECT_NEAR(o.d_eta, r(10), 1e-5 * sc[4]);
    // The asymmetry derivatives are weighted sums of the changes of the
    // profile across the nodes; near 90° they fall to 1e-4 of P/S and still
    // hold to 1e-5 of their own scale (largest deviation 9e-7). Summed in
    // single precision they were up to 6e-4 off there, 2e-5 at 5° and 20°.
    EXPECT_NEAR(o.d_s, r(11), 1e-5 * sc[5]);
    EXPECT_NEAR(o.d_d, r(12), 1e-5 * sc[6]);
  }
}

// Mended fault: with one height 0 (or at most 1e-6) the inflection angle was
// put at 2θ0, where the limit puts it at 2φmin, and the whole range took the
// weight of the region between them: at S_L = 0 (2θ0 = 30°, H 0.1, D_L 0.03)
// the profile was off by up to 28%. The table holds the quadrature at
// heights 0, 1e-7, 1e-6 and 1e-4, S first, then D; a D below 1e-6 is given
// in the sum/difference form (the plain form reads it as S = D).
TEST(AsymPVPeak, ContinuousAsOneHeightGoesToZero) {
  const test_data::Reference data("cw_peaks.txt");
  const auto& t = data["cw_one_height"];
  ASSERT_EQ(t.rows, 64);
  for (int i = 1; i <= t.rows; ++i) {
    auto r = [&](int j) { return t(i, j + 1); };
    const float tth0 = r(0), h = r(1), eta = r(2), S = r(3), D = r(4), tth = r(5);
    forget_setup();
    const bool sum_diff = D < 1e-6f;
    const Out o = sum_diff ? peak(eta, h, S + D, D - S, tth, tth0, true, true) : peak(eta, h, S, D, tth, tth0);
    SCOPED_TRACE(testing::Message() << "S " << S << " D " << D << " 2θ " << tth);
    // The peak height is about 6 (1/H): 2e-4 of it, or of the value.
    EXPECT_NEAR(o.p, r(6), 2e-4 * std::max(r(6), 1.0));
    EXPECT_NEAR(o.d_tth0, r(8), 1e-3 * std::max(std::fabs(r(8)), 10.0));
  }
}

TEST(AsymPVPeak, HasUnitArea) {
  const struct {
    float tth0, h, eta, s, d;
  } cases[] = {{5, 0.05f, 0, 0.01f, 0.03f}, {20, 0.1f, 0, 0.02f, 0.02f}, {45, 0.08f, 0.5f, 0.03f, 0.01f},
               {150, 0.1f, 0, 0.01f, 0.03f}, {100, 0.2f, 0.5f, 0.005f, 0.012f}};
  for (const auto& c : cases) {
    forget_setup();
    const float tth_min = (peak(c.eta, c.h, c.s, c.d, c.tth0, c.tth0), Peak_Shapes.Asym_Setup_Cache.tth_min);
    const double lo = std::min(c.tth0, tth_min) - 30 * c.h, hi = std::max(c.tth0, tth_min) + 30 * c.h;
    const double area = simpson([&](double x) { return peak(c.eta, c.h, c.s, c.d, float(x), c.tth0).p; }, lo, hi,
                                20000);
    // The Lorentzian beyond ±X holds η·(1 - (2/π)·atan(2X/H)) of the area.
    const double x = 30 * c.h;
    const double tail = c.eta * (1 - 2 / M_PI * std::atan(2 * x / c.h));
    EXPECT_NEAR(area + tail, 1.0, 1e-3) << c.tth0;
  }
}

TEST(AsymPVPeak, SetUpForThePartsCase) {
  forget_setup();
  peak(0.5f, 0.05f, 0.01f, 0.03f, 20, 20);
  const Asym_Setup& su = Peak_Shapes.Asym_Setup_Cache;
  EXPECT_NEAR(su.tth_min, 19.8737f, 5e-5f);
  EXPECT_EQ(std::trunc((20 - su.tth_min) * 1000), 126);
  EXPECT_EQ(su.n, 150);
  EXPECT_EQ(su.offset, 158);
  // The range is split at the inflection angle (20 - 0.0315044°); each side
  // takes the rule that its own width in millidegrees calls for.
  EXPECT_NEAR(20 - su.tth_infl, 0.0315044f, 4e-6f);
  EXPECT_EQ(su.n_outer, 40);
  EXPECT_EQ(su.n_inner, 100);
  EXPECT_EQ(su.n_nodes, 140);
}

TEST(AsymPVPeak, PlainFormsAndTheNinetyDegreeWindow) {
  const float eta = 0.3f, h = 0.1f;
  struct Case {
    float tth0;
    bool asym;
    bool plain;
  } cases[] = {{90.3f, true, true}, {89.7f, true, true}, {90.4f, true, false}, {20, false, true}};
  for (const auto& c : cases) {
    forget_setup();
    const float tth = c.tth0 + 0.02f;
    const Out o = peak(eta, h, 0.02f, 0.03f, tth, c.tth0, c.asym);
    float dx0, dh, deta, pv;
    PV_Value_Derivs(tth, c.tth0, eta, h, dx0, dh, deta, pv);
    if (c.plain) {
      EXPECT_EQ(o.p, pv) << c.tth0;
      EXPECT_EQ(o.d_tth0, dx0);
      EXPECT_EQ(o.d_h, dh);
      EXPECT_EQ(o.d_eta, deta);
      EXPECT_EQ(o.d_s, 0.0f);
      EXPECT_EQ(o.d_d, 0.0f);
      EXPECT_FALSE(Peak_Shapes.Asym_Setup_Cache.valid) << "plain form leaves the cache alone";
    } else {
      EXPECT_NE(o.p, pv) << c.tth0;
      EXPECT_TRUE(Peak_Shapes.Asym_Setup_Cache.valid);
      EXPECT_NE(o.d_s, 0.0f);
    }
  }
  // Beyond 6 FWHM only the Lorentzian part is left.
  const Out far = peak(eta, h, 0.02f, 0.03f, 20.7f, 20, false);
  float l, dl, dlh;
  Lorentz_Value_Derivs(20.7f, 20, h, dl, dlh, l);
  EXPECT_FLOAT_EQ(far.p, eta * l);
}

TEST(AsymPVPeak, SetUpIsKeptWithinOneMillionthAndRemadeBeyond) {
  forget_setup();
  peak(0.5f, 0.05f, 0.01f, 0.03f, 20, 20);
  const Asym_Setup& su = Peak_Shapes.Asym_Setup_Cache;
  ASSERT_EQ(su.key_a3, 0.01f);
  peak(0.5f, 0.05f, 0.01f + 5e-7f, 0.03f, 20, 20);
  EXPECT_EQ(su.key_a3, 0.01f) << "reused";
  peak(0.5f, 0.05f, 0.01f + 2e-6f, 0.03f, 20, 20);
  EXPECT_EQ(su.key_a3, 0.01f + 2e-6f) << "recomputed";
  peak(0.5f, 0.05f, 0.01f + 2e-6f, 0.03f, 20, 20.00001f);
  EXPECT_EQ(su.key_tth0, 20.00001f) << "recomputed for a new position";
}

// A set-up the caller keeps for each line: peaks met in turn at each point
// (a line and its K-alpha2, a neighbour 0.3 deg off, the sum/difference
// form) give the bits of the shared cache evaluated peak by peak; a kept
// set-up is remade for any change of its inputs, one the shared cache would
// reuse included.
TEST(AsymPVPeak, KeptSetUpsGiveTheBitsOfOnePeakAtATime) {
  struct Line {
    float tth0, s, d;
    bool sum_diff;
  };
  const Line lines[] = {{20.0f, 0.01f, 0.03f, false}, {20.05f, 0.01f, 0.03f, false}, {20.3f, 0.01f, 0.03f, false},
                        {20.3f, 0.04f, 0.02f, true}, {140.0f, 0.02f, 0.0f, false}};
  std::vector<float> xs;
  for (int i = 0; i < 60; ++i) xs.push_back(19.7f + 0.02f * static_cast<float>(i));
  for (int i = 0; i < 20; ++i) xs.push_back(139.5f + 0.05f * static_cast<float>(i));
  auto same = [](const Out& a, const Out& b) {
    return std::bit_cast<std::array<std::uint32_t, 6>>(a) == std::bit_cast<std::array<std::uint32_t, 6>>(b);
  };
  std::vector<std::vector<Out>> alone;
  for (const Line& l : lines) {
    forget_setup();
    alone.emplace_back();
    for (float x : xs) alone.back().push_back(peak(0.4f, 0.06f, l.s, l.d, x, l.tth0, true, l.sum_diff));
  }
  std::vector<Asym_Setup> kept(std::size(lines));
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t k = 0; k < std::size(lines); ++k) {
      const Line& l = lines[k];
      Out o;
      Asym_PV_Peak_Point(kept[k], 0.4f, 0.06f, l.s, l.d, xs[i], l.tth0, o.d_tth0, o.d_h, o.d_eta, o.d_s, o.d_d, o.p,
                         true, l.sum_diff);
      EXPECT_TRUE(same(o, alone[k][i])) << "line " << k << " at " << xs[i];
    }
  // S moved by 5e-7, within the shared cache's tolerance: the kept set-up
  // is remade and gives what a fresh set-up gives.
  const float s2 = 0.01f + 5e-7f;
  forget_setup();
  const Out fresh = peak(0.4f, 0.06f, s2, 0.03f, 19.98f, 20.0f);
  Out o;
  Asym_PV_Peak_Point(kept[0], 0.4f, 0.06f, s2, 0.03f, 19.98f, 20.0f, o.d_tth0, o.d_h, o.d_eta, o.d_s, o.d_d, o.p,
                     true, false);
  EXPECT_EQ(kept[0].key_a3, s2);
  EXPECT_TRUE(same(o, fresh));
}

TEST(AsymPVPeak, EqualHeightsMatchTheGeneralBranchNearby) {
  forget_setup();
  const Out eq = peak(0.5f, 0.05f, 0.02f, 0.02f, 19.97f, 20);
  const Asym_Setup e = Peak_Shapes.Asym_Setup_Cache;
  EXPECT_EQ(e.tth_infl, e.tth_min + (20 - e.tth_min)) << "inflection on 2θ0";
  EXPECT_EQ(e.n_outer, 0);
  const Out gen = peak(0.5f, 0.05f, 0.02f, 0.02002f, 19.97f, 20);
  const Asym_Setup g = Peak_Shapes.Asym_Setup_Cache;
  EXPECT_GT(g.n_outer, 0);
  // Within the change of D_L (2e-5) times the derivative.
  EXPECT_NEAR(gen.p, eq.p, 2e-5 * std::fabs(eq.d_d) * 1.5 + 1e-6);
  EXPECT_NEAR(g.A, e.A, 2e-5 * std::fabs(e.A_D) * 1.5 + 1e-7);
  // S and D enter symmetrically: at equal heights both derivatives agree.
  EXPECT_NEAR(eq.d_s, eq.d_d, 1e-4 * std::fabs(eq.d_d));
}

TEST(AsymPVPeak, SumDifferenceDerivativesMatchCentralDifferences) {
  // Arguments 3 and 4 are S_L + D_L and D_L - S_L; argument 4 = 0 means
  // S = D. Central differences in each of the two arguments.
  const struct {
    float a3, a4, tth;
    bool sum_diff;
  } cases[] = {{0.04f, 0.0f, 19.95f, true}, {0.04f, 0.02f, 19.9f, true}, {0.03f, 0.0f, 44.98f, false}};
  for (const auto& c : cases) {
    forget_setup();
    const Out o = peak(0.4f, 0.06f, c.a3, c.a4, c.tth, std::round(c.tth), true, c.sum_diff);
    const float e = 2e-4f;
    auto p_at = [&](float a3, float a4) { return peak(0.4f, 0.06f, a3, a4, c.tth, std::round(c.tth), true, true).p; };
    const double fd3 = (p_at(c.a3 + e, c.a4) - p_at(c.a3 - e, c.a4)) / (2 * e);
    const double fd4 = (p_at(c.a3, c.a4 + e) - p_at(c.a3, c.a4 - e)) / (2 * e);
    const double scale = o.p / c.a3;
    EXPECT_NEAR(o.d_s, fd3, 3e-3 * scale) << c.a3 << " " << c.a4;
    EXPECT_NEAR(o.d_d, fd4, 3e-3 * scale) << c.a3 << " " << c.a4;
  }
}

// Mended fault: above 90° the range in millidegrees is negative and always
// chose the 6-node rule, however wide the range.
TEST(AsymPVPeak, WideRangesAboveNinetyDegreesTakeMoreNodes) {
  for (float tth0 : {150.0f, 120.0f}) {
    forget_setup();
    peak(0.5f, 0.05f, 0.01f, 0.03f, tth0, tth0);
    const Asym_Setup& su = Peak_Shapes.Asym_Setup_Cache;
    EXPECT_GT(su.tth_min, tth0);
    const int m = static_cast<int>((su.tth_min - tth0) * 1000);
    EXPECT_GT(m, 6);
    EXPECT_GE(su.n, m) << tth0;
    EXPECT_GT(su.n, 6) << tth0;
  }
}

// Mended fault: the sum/difference mode was not part of the set-up key, so
// interleaved calls of the two evaluators with D_L in [1e-6, 1e-5) (one
// converts, the other does not) reused each other's S and D.
TEST(AsymPVPeak, InterleavedEvaluatorsWithSmallDAgreeWithSeparateCalls) {
  const float tth0 = 30, eta = 0.3f, h = 0.05f, s = 0.03f, d = 5e-6f;
  std::vector<float> x = {29.9f, 29.95f, 29.98f, 30.0f, 30.02f}, y_alone(5), y_mixed(5);
  forget_setup();
  Asym_PV_Profile(x, y_alone, tth0, eta, h, s, d);
  std::vector<float> p_alone;
  forget_setup();
  for (float xi : x) p_alone.push_back(peak(eta, h, s, d, xi, tth0).p);
  forget_setup();
  for (int i = 0; i < 5; ++i) {
    const Out o = peak(eta, h, s, d, x[i], tth0);
    EXPECT_EQ(o.p, p_alone[i]) << i;
    std::vector<float> one = {x[i]}, yi(1);
    Asym_PV_Profile(one, yi, tth0, eta, h, s, d);
    EXPECT_EQ(yi[0], y_alone[i]) << i;
  }
  EXPECT_NE(p_alone[1], y_alone[1]) << "the two modes do give different shapes";
}

// Mended fault: without Set_Asym_Quadrature the tables were zero and every
// asymmetric value 0, with no error.
TEST(AsymPVPeak, FillsTheTablesOnFirstUse) {
  Peak_Shapes = Peak_Shapes_State();
  ASSERT_FALSE(Peak_Shapes.Asym_Quadrature_Set);
  const Out o = peak(0.5f, 0.05f, 0.01f, 0.03f, 19.95f, 20);
  EXPECT_TRUE(Peak_Shapes.Asym_Quadrature_Set);
  Set_Asym_Quadrature();
  forget_setup();
  EXPECT_EQ(peak(0.5f, 0.05f, 0.01f, 0.03f, 19.95f, 20).p, o.p);
  EXPECT_GT(o.p, 1.0f);
}

TEST(AsymPVProfile, MatchesThePointEvaluatorAndStaysInsideY) {
  const float tth0 = 20, eta = 0.2f, h = 0.05f;
  std::vector<float> x;
  for (int i = 0; i < 41; ++i) x.push_back(19.7f + 0.01f * i);
  for (auto [s, d] : {std::pair{0.01f, 0.03f}, {0.02f, 0.0f}, {3e-6f, 3e-6f}}) {
    std::vector<float> y(x.size());
    forget_setup();
    Asym_PV_Profile(x, y, tth0, eta, h, s, d);
    for (size_t i = 0; i < x.size(); ++i) {
      const bool plain = std::fabs(s) + std::fabs(d) < 1e-5f;
      // Asym_PV_Peak converts only below 1e-6, the profile below 1e-5; for
      // these inputs both convert alike.
      const Out o = peak(eta, h, s, d, x[i], tth0, !plain, false);
      EXPECT_FLOAT_EQ(y[i], o.p) << s << " " << d << " " << x[i];
    }
  }
  // A y shorter than x gets only its own length; an empty x leaves y alone.
  std::vector<float> y3(3, -1.0f);
  Asym_PV_Profile(x, y3, tth0, eta, h, 0.01f, 0.03f);
  EXPECT_GT(y3[2], 0.0f);
  std::vector<float> none, y1(1, -1.0f);
  Asym_PV_Profile(none, y1, tth0, eta, h, 0.01f, 0.03f);
  EXPECT_EQ(y1[0], -1.0f);
}

TEST(AsymPVPeak, BadInputGivesZerosNotTraps) {
  const float nan = NAN, inf = INFINITY;
  const struct {
    float eta, h, s, d, tth, tth0;
    bool zero;
  } cases[] = {
      {0.5f, 0.0f, 0.01f, 0.03f, 20, 20, true},   {0.5f, -0.1f, 0.01f, 0.03f, 20, 20, true},
      {0.5f, nan, 0.01f, 0.03f, 20, 20, true},    {0.5f, inf, 0.01f, 0.03f, 20, 20, true},
      {nan, 0.1f, 0.01f, 0.03f, 20, 20, true},    {0.5f, 0.1f, nan, 0.03f, 20, 20, true},
      {0.5f, 0.1f, 0.01f, 0.03f, nan, 20, true},  {0.5f, 0.1f, 0.01f, 0.03f, 20, inf, true},
      // Finite but absurd: defined and finite, whatever they are.
      {0.5f, 0.1f, 0.01f, 0.03f, 20, 1e30f, false}, {0.5f, 0.1f, 50.0f, 0.03f, 20, 20, false},
      {0.5f, 0.1f, -0.01f, 0.03f, 20, 20, false},  {0.5f, 0.1f, 0.02f, -0.02f, 20, 20, false},
      {0.5f, 0.1f, 0.0f, 0.0f, 20, 20, false},     {0.5f, 1e-30f, 0.01f, 0.03f, 20, 20, false},
      {0.5f, 0.1f, 3e38f, 1e-3f, 20, 20, false},   {0.5f, 0.1f, 0.01f, 0.03f, 3e38f, 3.4e38f, false},
  };
  for (const auto& c : cases) {
    forget_setup();
    for (bool sd : {false, true}) {
      const Out o = peak(c.eta, c.h, c.s, c.d, c.tth, c.tth0, true, sd);
      for (float v : {o.p, o.d_tth0, o.d_h, o.d_eta, o.d_s, o.d_d}) {
        EXPECT_TRUE(std::isfinite(v)) << c.h << " " << c.s << " " << c.tth0;
        if (c.zero) {
          EXPECT_EQ(v, 0.0f);
        }
      }
    }
    std::vector<float> x = {c.tth, c.tth + 0.01f}, y(2, -1.0f);
    Asym_PV_Profile(x, y, c.tth0, c.eta, c.h, c.s, c.d);
    for (float v : y) EXPECT_TRUE(std::isfinite(v));
  }
  // A range wider than 0.8° takes the 1000-node rule; 2φmin stops at 0 or 180.
  forget_setup();
  peak(0.5f, 0.1f, 5.0f, 5.0f, 20, 20);
  EXPECT_EQ(Peak_Shapes.Asym_Setup_Cache.n, 1000);
  EXPECT_EQ(Peak_Shapes.Asym_Setup_Cache.tth_min, 0.0f);
}

// The two-step plain peak gives the bits of the plain Asym_PV_Peak, and its
// Lorentzian those of Lorentz_Value_Derivs, at every offset (inside and
// beyond the 6-FWHM Gaussian cut) and on bad input.
TEST(PVPeakPoint, GivesTheBitsOfThePlainPeak) {
  const float nan = NAN, inf = INFINITY;
  const struct {
    float eta, h, tth0;
  } peaks_[] = {{0.3f, 0.41f, 20.0f}, {0.0f, 0.05f, 60.0f}, {1.0f, 0.2f, 30.0f}, {1e-6f, 1e-3f, 12.5f},
                {0.5f, 0.0f, 20.0f},  {0.5f, -0.1f, 20.0f}, {0.5f, nan, 20.0f},  {nan, 0.1f, 20.0f},
                {0.5f, inf, 20.0f},   {0.5f, 1e-30f, 20.0f}, {0.5f, 0.1f, inf},  {0.5f, 0.1f, 3.4e38f}};
  for (const auto& c : peaks_) {
    const PV_Peak_Constants pk = Make_PV_Peak(c.eta, c.h);
    for (float r : {0.0f, 0.1f, -0.5f, 1.0f, 5.99f, -6.01f, 7.9f, 40.0f}) {
      const float tth = std::isfinite(c.h) ? c.tth0 + r * c.h : c.tth0 + r;
      const Out o = peak(c.eta, c.h, 0.01f, 0.03f, tth, c.tth0, false);
      Out t{};
      PV_Peak_Point(pk, tth, c.tth0, t.d_tth0, t.d_h, t.d_eta, t.p);
      // The Lorentzian alone, as the tail beyond the full shape's reach.
      Out l{}, lt{};
      Lorentz_Value_Derivs(tth, c.tth0, c.h, l.d_tth0, l.d_h, l.p);
      Lorentz_Peak_Point(pk, tth, c.tth0, lt.d_tth0, lt.d_h, lt.p);
      for (auto [a, b] : {std::pair{o.p, t.p}, {o.d_tth0, t.d_tth0}, {o.d_h, t.d_h}, {o.d_eta, t.d_eta},
                          {l.p, lt.p}, {l.d_tth0, lt.d_tth0}, {l.d_h, lt.d_h}}) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b))
            << c.eta << " " << c.h << " " << c.tth0 << " r " << r;
      }
    }
    Out t{};
    PV_Peak_Point(pk, nan, c.tth0, t.d_tth0, t.d_h, t.d_eta, t.p);
    EXPECT_EQ(t.p, 0.0f);
  }
}

TEST(PeakShapeParts, DerivativesMatchCentralDifferences) {
  const float h = 0.2f, x0 = 10;
  for (float x : {9.7f, 9.93f, 10.0f, 10.05f, 10.4f}) {
    for (float eta : {0.0f, 0.35f, 1.0f}) {
      float d0, dh, de, p;
      PV_Value_Derivs(x, x0, eta, h, d0, dh, de, p);
      auto pv = [&](float xx0, float hh, float ee) {
        float a, b, c, v;
        PV_Value_Derivs(x, xx0, ee, hh, a, b, c, v);
        return double(v);
      };
      const float e = 1e-3f;
      const double scale = 1.0 / (h * h);
      EXPECT_NEAR(d0, (pv(x0 + e, h, eta) - pv(x0 - e, h, eta)) / (2 * e), 2e-3 * scale) << x << " " << eta;
      EXPECT_NEAR(dh, (pv(x0, h + e, eta) - pv(x0, h - e, eta)) / (2 * e), 2e-3 * scale) << x << " " << eta;
      EXPECT_NEAR(de, pv(x0, h, 1) - pv(x0, h, 0), 1e-6 * scale);
    }
  }
  // Heights at the centre, and the Gaussian's 6-FWHM cut.
  float a, b, g, l;
  Gauss_Value_Derivs(1, 1, 0.5f, a, b, g);
  EXPECT_EQ(g, 0.93943727f / 0.5f);
  Lorentz_Value_Derivs(1, 1, 0.5f, a, b, l);
  EXPECT_EQ(l, 0.63661975f / 0.5f);
  Gauss_Value_Derivs(1 + 3.01f, 1, 0.5f, a, b, g);
  EXPECT_EQ(g, 0.0f);
  EXPECT_EQ(a, 0.0f);
  Gauss_Value_Derivs(1 + 2.99f, 1, 0.5f, a, b, g);
  EXPECT_GT(g, 0.0f);
}

TEST(PeakShapeParts, AntiderivativesDifferentiateToTheirIntegrands) {
  const float r0 = 0.6f;  // 2θ0 = 34.4°
  const double c0 = std::cos(double(r0));
  for (float a : {0.3f, 0.45f, 0.55f, 0.58f}) {
    const float e = 1e-3f;
    const double fd1 = (Asym_Weight_Antiderivative(a + e, r0) - Asym_Weight_Antiderivative(a - e, r0)) / (2 * e);
    const double f = std::fabs(c0) / std::sqrt(std::cos(a) * std::cos(a) - c0 * c0) / std::fabs(std::cos(a));
    EXPECT_NEAR(std::fabs(fd1), f, 2e-3 * f + 2e-4) << a;
    const double fd2 = (Asym_Secant_Antiderivative(a + e) - Asym_Secant_Antiderivative(a - e)) / (2 * e);
    EXPECT_NEAR(fd2, 0.5 / std::cos(a), 1e-3) << a;
  }
  EXPECT_EQ(Asym_Weight_Antiderivative(r0, r0), 1.5707964f);
}

// The derivatives are those of the value as computed: the quadrature nodes
// and weights move with 2θ0, S and D (the range, its split at the inflection
// angle), and the derivatives follow them. Checked against central
// differences of the evaluator itself, Richardson-extrapolated over steps of
// h and h/2 (powers of two, exact in single precision: a rounded step at
// 2θ0 = 150 is 1e-3 of itself off), h = H/50 for 2θ0 and 1/40 of the height
// for S and D. Truncation is then below 1e-7 and what is left is the
// single-precision rounding of the returned P and of the node tables as the
// nodes move: over the step, under 1e-5 of the peak's largest derivative for
// 2θ0 and under 3e-4 for S and D (whose step is a smaller part of the peak's
// scale; the largest measured is 1.5e-4). With the quadrature summed in
// single precision these were 7e-5 and 8e-4.
// Before, ∂P/∂2θ0 kept the nodes where they were: 1e-3 of the scale off at
// 24° and 5e-3 at 5°.
TEST(AsymPVPeak, DerivativesAreThoseOfTheComputedValue) {
  const struct {
    float tth0, h, eta, a3, a4;
    bool sum_diff;
  } cases[] = {
      {24, 0.06f, 0.3f, 0.02f, 0.03f, false},  {5, 0.05f, 0.0f, 0.01f, 0.03f, false},
      {45, 0.08f, 0.6f, 0.03f, 0.01f, false},  {20, 0.05f, 0.5f, 0.02f, 0.02f, false},
      {150, 0.1f, 0.2f, 0.01f, 0.03f, false},  {30, 0.07f, 0.4f, 0.05f, 0.01f, true},
      {60, 0.09f, 0.1f, 0.04f, 0.0f, true},
  };
  auto pow2 = [](double v) { return std::exp2(std::round(std::log2(v))); };
  auto richardson = [](auto f, double h) {
    const double d1 = (f(h) - f(-h)) / (2 * h), d2 = (f(h / 2) - f(-h / 2)) / h;
    return (4 * d2 - d1) / 3;
  };
  for (const auto& c : cases) {
    forget_setup();
    peak(c.eta, c.h, c.a3, c.a4, c.tth0, c.tth0, true, c.sum_diff);
    const float span = Peak_Shapes.Asym_Setup_Cache.tth_min - c.tth0;
    const float dir = span < 0 ? -1.0f : 1.0f;
    std::vector<float> xs;
    for (float f : {-2.0f, -0.5f, 0.0f}) xs.push_back(c.tth0 + f * c.h * dir);
    for (float f : {0.3f, 0.7f, 1.0f}) xs.push_back(c.tth0 + f * span);
    xs.push_back(c.tth0 + span + 2 * c.h * dir);
    auto value = [&](float tth, float tth0, float a3, float a4) {
      return double(peak(c.eta, c.h, a3, a4, tth, tth0, true, c.sum_diff).p);
    };
    const double ht = pow2(c.h / 50.0), hs = pow2(std::max(c.a3, 0.01f) / 40.0),
                 hd = pow2(std::max(c.a4, 0.01f) / 40.0);
    std::vector<std::array<double, 6>> rows;  // analytic (2θ0, S, D), then the differences
    std::array<double, 3> scale{};
    for (float tth : xs) {
      forget_setup();
      const Out o = peak(c.eta, c.h, c.a3, c.a4, tth, c.tth0, true, c.sum_diff);
      rows.push_back({o.d_tth0, o.d_s, o.d_d,
                      richardson([&](double e) { return value(tth, float(c.tth0 + e), c.a3, c.a4); }, ht),
                      richardson([&](double e) { return value(tth, c.tth0, float(c.a3 + e), c.a4); }, hs),
                      richardson([&](double e) { return value(tth, c.tth0, c.a3, float(c.a4 + e)); }, hd)});
      for (int k = 0; k < 3; ++k) scale[k] = std::max({scale[k], std::fabs(rows.back()[k]), std::fabs(rows.back()[k + 3])});
    }
    const char* names[] = {"2θ0", "argument 3", "argument 4"};
    for (size_t i = 0; i < xs.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(rows[i][k], rows[i][k + 3], (k == 0 ? 1e-5 : 3e-4) * scale[k] + 1e-30)
            << "2θ0 " << c.tth0 << " 2θ " << xs[i] << " ∂P/∂" << names[k];
      }
    }
  }
}
