#include "library/peaks/tof_peak_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "library/peaks/peak_shapes_state.h"
#include "peak_test_support.h"
#include "library/core/tests/reference_data.h"

using namespace qv;

using namespace peaks;
using peak_test::simpson;

namespace {

constexpr double per_h2 = 0.18033688011112042;  // σ² = H²/(8 ln 2)

template <int N>
struct Shape {
  float v = 0;
  std::array<float, N> rec{};
};

Shape<6> b2b(float dt, float a, float b, float h, float eta, bool lorentz) {
  Peak_Shapes.Tof_Lorentz_Active = lorentz;
  Shape<6> s;
  Tof_Exp_Pv_Peak(dt, a, b, h, eta, s.v, s.rec);
  return s;
}

Shape<7> moderator(float dt, float lam, float a, float b, float h, float eta, float kappa, bool lorentz) {
  Peak_Shapes.Tof_Lorentz_Active = lorentz;
  Shape<7> s;
  Tof_Moderator_Peak(dt, lam, a, b, h, eta, kappa, 1.0f, s.v, s.rec);
  return s;
}

Shape<5> exp_gauss(float dt, float a, float b, float s2) {
  Shape<5> s;
  Tof_Exp_Gauss_Peak(dt, a, b, s2, s.v, s.rec);
  return s;
}

float sigma2_of(float h) { return static_cast<float>(static_cast<double>(h * h) * per_h2); }

}  // namespace

// tof_peaks.txt, block b2b: scipy quad convolutions of the back-to-back exponential
// pulse with the Gaussian and with the Lorentzian, and central differences of
// them: alpha beta H dt G L dG/d(α β Δt H) dL/d(α β Δt H).
TEST(TofExpPvPeak, AgreesWithDirectConvolutions) {
  const test_data::Reference data("tof_peaks.txt");
  const auto& t = data["b2b"];
  ASSERT_GT(t.rows, 100);
  const peak_test::Peak_Scales<3, 10> scale(t, 5);  // within one peak: same α, β, H
  int checked = 0;
  for (int i = 1; i <= t.rows; ++i) {
    auto r = [&](int j) { return t(i, j + 1); };  // columns from 0 as in the generator
    const float a = r(0), b = r(1), h = r(2), dt = r(3);
    const auto& sc = scale(i);
    const double G = r(4), L = r(5);
    SCOPED_TRACE(testing::Message() << "α " << a << " β " << b << " H " << h << " Δt " << dt);
    const Shape<6> g = b2b(dt, a, b, h, 0, true), l = b2b(dt, a, b, h, 1, true), m = b2b(dt, a, b, h, 0.3f, true);
    const Shape<6> off = b2b(dt, a, b, h, 0.3f, false);
    const Shape<5> eg = exp_gauss(dt, a, b, sigma2_of(h));
    if (G > 1e-6 * sc[0]) {
      EXPECT_NEAR(g.v / G, 1, 1e-5);
      EXPECT_NEAR(eg.v / G, 1, 1e-5);
      EXPECT_EQ(off.v, g.v) << "Lorentzian off: the Gaussian part alone, η ignored";
      ++checked;
    }
    if (L > 1e-6 * sc[1]) {
      EXPECT_NEAR(l.v / L, 1, 1e-5);
    }
    if (G > 1e-6 * sc[0] && L > 1e-6 * sc[1]) {
      EXPECT_NEAR(m.v, 0.7 * G + 0.3 * L, 1e-5 * (0.7 * G + 0.3 * L));
    }

    // Record against central differences of the convolutions. The Gaussian
    // part pairs the approximate erfc with its exact slope; y·T + T'/2
    // cancels to about 1/(2y²) of its terms, so its α and β entries carry up
    // to 2y²·1.2e-7 (6e-4 of their scale at α·σ = 40).
    const int pos[4] = {0, 1, 2, 4};  // α, β, Δt, H
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(g.rec[pos[j]], r(6 + j), 1e-3 * sc[2 + j] + 1e-7 * sc[0]) << "G entry " << pos[j] + 1;
      EXPECT_NEAR(off.rec[pos[j]], r(6 + j), 1e-3 * sc[2 + j] + 1e-7 * sc[0]) << "G entry " << pos[j] + 1;
      EXPECT_NEAR(l.rec[pos[j]], r(10 + j), 1e-5 * sc[6 + j] + 1e-7 * sc[1]) << "L entry " << pos[j] + 1;
    }
    EXPECT_NEAR(g.rec[3], r(9) / (2 * per_h2 * h), 1e-3 * sc[5] / (2 * per_h2 * h)) << "σ² entry";
    EXPECT_NEAR(g.rec[5], L - G, 1e-5 * (sc[0] + sc[1])) << "η entry";
    EXPECT_EQ(off.rec[5], 0.0f);
    // Tof_Exp_Gauss_Peak: α β Δt σ² H.
    EXPECT_NEAR(eg.rec[0], r(6), 1e-3 * sc[2] + 1e-7 * sc[0]);
    EXPECT_NEAR(eg.rec[1], r(7), 1e-3 * sc[3] + 1e-7 * sc[0]);
    EXPECT_NEAR(eg.rec[2], r(8), 1e-3 * sc[4] + 1e-7 * sc[0]);
    EXPECT_NEAR(eg.rec[3], r(9) / (2 * per_h2 * h), 1e-3 * sc[5] / (2 * per_h2 * h) + 1e-7 * sc[0]);
    EXPECT_NEAR(eg.rec[4], r(9), 1e-3 * sc[5] + 1e-7 * sc[0]);
  }
  EXPECT_GT(checked, 90);
}

// Block moderator: the same for the moderator pulse; rows within 2% of
// α of the removable poles β = α(1 - k), α, α(1 + k) are included.
TEST(TofModeratorPeak, AgreesWithDirectConvolutions) {
  const test_data::Reference data("tof_peaks.txt");
  const auto& t = data["moderator"];
  ASSERT_GT(t.rows, 100);
  const peak_test::Peak_Scales<4, 12> scale(t, 7);  // within one peak: same α, β, H, κ
  for (int i = 1; i <= t.rows; ++i) {
    auto r = [&](int j) { return t(i, j + 1); };  // columns from 0 as in the generator
    const float a = r(0), b = r(1), h = r(2), kappa = r(3), lam = r(4), dt = r(5);
    const auto& sc = scale(i);
    const double G = r(6), L = r(7);
    const bool near_pole = std::fabs(b - 0.95 * a) < 0.02 * a || std::fabs(b - a) < 0.02 * a ||
                           std::fabs(b - 1.05 * a) < 0.02 * a;
    SCOPED_TRACE(testing::Message() << "α " << a << " β " << b << " H " << h << " κ " << kappa << " Δt " << dt);
    const Shape<7> g = moderator(dt, lam, a, b, h, 0, kappa, true), l = moderator(dt, lam, a, b, h, 1, kappa, true);
    const Shape<7> off = moderator(dt, lam, a, b, h, 0.4f, kappa, false);
    if (G > 1e-6 * sc[0]) {
      EXPECT_NEAR(g.v / G, 1, 1e-5);
      EXPECT_EQ(off.v, g.v);
    }
    // Next to a pole the Lorentzian terms cancel by some 1e5 and carry E1's
    // 1e-10 error that much larger.
    if (L > 1e-6 * sc[1]) {
      EXPECT_NEAR(l.v / L, 1, near_pole ? 5e-5 : 1e-5);
    }

    // α β Δt H κ. The floor covers entries whose differences of the
    // convolutions fall below quad's resolution (storage terms at R ~ 1e-9).
    const int pos[5] = {0, 1, 2, 4, 6};
    const double par[5] = {a, b, h, h, kappa};
    for (int j = 0; j < 5; ++j) {
      const double floor_g = 1e-9 * sc[0] / par[j], floor_l = 1e-9 * sc[1] / par[j];
      EXPECT_NEAR(g.rec[pos[j]], r(8 + j), 1e-4 * sc[2 + j] + floor_g) << "G entry " << pos[j] + 1;
      EXPECT_NEAR(off.rec[pos[j]], r(8 + j), 1e-4 * sc[2 + j] + floor_g) << "G entry " << pos[j] + 1;
      EXPECT_NEAR(l.rec[pos[j]], r(13 + j), (near_pole ? 1e-3 : 1e-5) * sc[7 + j] + floor_l)
          << "L entry " << pos[j] + 1;
    }
    EXPECT_NEAR(g.rec[3], r(11) / (2 * per_h2 * h), 1e-4 * sc[5] / (2 * per_h2 * h)) << "σ² entry";
    EXPECT_NEAR(g.rec[5], L - G, 1e-5 * (sc[0] + sc[1])) << "η entry";
    EXPECT_EQ(off.rec[5], 0.0f);
  }
}

TEST(TofShapes, HaveUnitArea) {
  // Gaussian parts: the whole mass within the window. Lorentzian parts: the
  // window misses the Lorentzian's tails, 1 - (2/π)·atan(2X/H) beyond ±X.
  const float a = 0.6f, b = 0.08f, h = 5.0f;
  const double lo = -400, hi = 600;
  const double tail = 1 - 2 / M_PI * std::atan(2 * 500.0 / h);  // X ~ 500 either side
  EXPECT_NEAR(simpson([&](double t) { return b2b(float(t), a, b, h, 0, false).v; }, lo, hi, 40000), 1.0, 1e-5);
  EXPECT_NEAR(simpson([&](double t) { return b2b(float(t), a, b, h, 1, true).v; }, lo, hi, 40000) + tail, 1.0,
              2e-4);
  EXPECT_NEAR(simpson([&](double t) { return exp_gauss(float(t), a, b, 3.0f).v; }, lo, hi, 40000), 1.0, 1e-5);
  for (float kappa : {1.0f, 30.0f, 1000.0f}) {  // R from 0 to 0.98
    EXPECT_NEAR(simpson([&](double t) { return moderator(float(t), 2, a, b, h, 0, kappa, false).v; }, lo, hi, 40000),
                1.0, 1e-5)
        << kappa;
  }
}

TEST(TofExpPvPeak, SwappingRiseAndDecayMirrorsTheShape) {
  for (bool lor : {false, true}) {
    for (float dt : {-7.5f, -1.0f, 0.0f, 2.25f, 12.0f}) {
      const Shape<6> p = b2b(dt, 0.7f, 0.09f, 4.0f, 0.4f, lor), q = b2b(-dt, 0.09f, 0.7f, 4.0f, 0.4f, lor);
      EXPECT_NEAR(p.v, q.v, 2e-7 * p.v) << dt;
      EXPECT_NEAR(p.rec[0], q.rec[1], 1e-6 * std::fabs(p.rec[0]) + 1e-9) << dt;  // ∂/∂α ↔ ∂/∂β
      EXPECT_NEAR(p.rec[2], -q.rec[2], 1e-6 * std::fabs(p.rec[2]) + 1e-9) << dt;  // ∂/∂Δt changes sign
      EXPECT_NEAR(p.rec[4], q.rec[4], 1e-6 * std::fabs(p.rec[4]) + 1e-9) << dt;
    }
  }
}

// Mended fault: without a large-y branch e^u·erfc(y) fell to 0 once erfc(y)
// underflowed (α·σ beyond about 38 at the centre); the reference rows above
// reach α·σ = 61. Here the worked case α = 50, σ² = 1, Δt = 10 (u = 1750):
// T1 = 2.5642e-24 and T2 = 3.8449e-24 (mpmath), N = 12.5 for α = β = 50.
TEST(TofExpGaussPeak, KeepsItsValueWhereErfcUnderflows) {
  const Shape<5> s = exp_gauss(10, 50, 50, 1);
  EXPECT_NEAR(s.v / (12.5 * (2.564154339e-24 + 3.844899246e-24)), 1.0, 5e-7);
  // The moderator's asymptotic term for a = 100, σ² = 1, Δt = 0 is 0.0079780;
  // the same product enters here twice: G = 2N·T with N = 25.
  EXPECT_NEAR(exp_gauss(0, 100, 100, 1).v / 50, 0.0079780f, 1e-7f);
  // At the centre, α·σ = 40 and 60: about e^(-Δt²/2σ²)/(sqrt(π)·y) per side.
  for (float as : {40.0f, 60.0f}) {
    const Shape<5> c = exp_gauss(0, as, as, 1);
    const double y = as / std::sqrt(2.0), y2 = y * y;
    const double t = 1 / (std::sqrt(M_PI) * y) * (1 - 1 / (2 * y2) + 3 / (4 * y2 * y2));
    EXPECT_NEAR(c.v / (as / 2 * t), 1.0, 1e-6) << as;
  }
}

// Mended fault: the moderator's coefficients divide by α(1 - k) - β, α - β and
// α(1 + k) - β; at or next to a crossing they gave inf or NaN.
TEST(TofModeratorPeak, IsFiniteAndSmoothAcrossThePoles) {
  const float a = 1.0f, h = 3.0f, kappa = 30.0f;
  for (double p : {0.95, 1.0, 1.05}) {
    for (bool lor : {false, true}) {
      for (float dt : {-2.0f, 1.25f, 9.0f}) {
        std::array<double, 61> v{};
        for (int j = -30; j <= 30; ++j) {
          const float b = static_cast<float>(p * (1 + 1e-3 * j));
          const Shape<7> s = moderator(dt, 2, a, b, h, 0.5f, kappa, lor);
          ASSERT_TRUE(std::isfinite(s.v)) << p << " " << j;
          for (float x : s.rec) ASSERT_TRUE(std::isfinite(x)) << p << " " << j;
          v[j + 30] = s.v;
        }
        // No step at the band edges (1e-2·α) or inside: a jump J shows in
        // the third differences as J; the smooth shape leaves only single
        // rounding there (and E1's error with the Lorentzian).
        for (int j = 1; j < 59; ++j)
          EXPECT_NEAR(v[j + 2] - 3 * v[j + 1] + 3 * v[j] - v[j - 1], 0, (lor ? 2e-5 : 1e-6) * v[j])
              << "pole " << p << " Δt " << dt << " step " << j - 30;
      }
    }
  }
  // Exactly on each pole, against the reference rows 1e-6 away from it.
  EXPECT_NEAR(moderator(0, 2, 1, 0.95f, 3, 0, 30, false).v, moderator(0, 2, 1, 0.95f * (1 + 1e-6f), 3, 0, 30, false).v,
              1e-6);
}

TEST(TofShapes, BadInputGivesZeros) {
  const float nan = NAN, inf = INFINITY;
  struct Case {
    float dt, a, b, h, eta, kappa, lam;
  } cases[] = {
      {1, 0.5f, 0.05f, 0, 0.3f, 30, 2},     {1, 0.5f, 0.05f, -3, 0.3f, 30, 2},    {1, 0.5f, 0.05f, nan, 0.3f, 30, 2},
      {1, 0, 0.05f, 3, 0.3f, 30, 2},        {1, 0.5f, -0.05f, 3, 0.3f, 30, 2},    {1, nan, 0.05f, 3, 0.3f, 30, 2},
      {nan, 0.5f, 0.05f, 3, 0.3f, 30, 2},   {inf, 0.5f, 0.05f, 3, 0.3f, 30, 2},   {1, 0.5f, 0.05f, 3, nan, 30, 2},
      {1, 0.5f, inf, 3, 0.3f, 30, 2},       {1, 0.5f, 0.05f, 1e-25f, 0.3f, 30, 2},
  };
  for (const auto& c : cases) {
    const Shape<6> p = b2b(c.dt, c.a, c.b, c.h, c.eta, true);
    EXPECT_EQ(p.v, 0.0f) << c.dt << " " << c.a << " " << c.b << " " << c.h;
    for (float x : p.rec) EXPECT_EQ(x, 0.0f);
    const Shape<7> m = moderator(c.dt, c.lam, c.a, c.b, c.h, c.eta, c.kappa, true);
    EXPECT_EQ(m.v, 0.0f);
    for (float x : m.rec) EXPECT_EQ(x, 0.0f);
    // σ² = c.h directly: a tiny positive σ² is valid there, η plays no part.
    const Shape<5> g = exp_gauss(c.dt, c.a, c.b, c.h);
    if (!std::isnan(c.eta) && c.h != 1e-25f) {
      EXPECT_EQ(g.v, 0.0f);
      for (float x : g.rec) EXPECT_EQ(x, 0.0f);
    }
  }
  // κ·λ² not positive, in either factor.
  for (auto [kappa, lam] : {std::pair{0.0f, 2.0f}, {-30.0f, 2.0f}, {30.0f, 0.0f}, {nan, 2.0f}}) {
    const Shape<7> m = moderator(1, lam, 0.5f, 0.05f, 3, 0.3f, kappa, true);
    EXPECT_EQ(m.v, 0.0f) << kappa << " " << lam;
  }
  // With the Lorentzian off, a NaN η is ignored like any other η.
  EXPECT_GT(b2b(1, 0.5f, 0.05f, 3, nan, false).v, 0.0f);
  // Results beyond single precision give zeros rather than inf.
  const Shape<6> big = b2b(0, 3e38f, 3e38f, 1e-10f, 0, false);
  EXPECT_TRUE(std::isfinite(big.v));
  for (float x : big.rec) EXPECT_TRUE(std::isfinite(x));
}

TEST(TofShapes, RecordIsOptionalAndNeverOverrun) {
  Peak_Shapes.Tof_Lorentz_Active = true;
  float v_full, v_none, v_short;
  std::array<float, 6> full{};
  Tof_Exp_Pv_Peak(1.5f, 0.5f, 0.05f, 3, 0.3f, v_full, full);
  Tof_Exp_Pv_Peak(1.5f, 0.5f, 0.05f, 3, 0.3f, v_none);
  std::array<float, 4> buf{-1, -1, -1, -1};
  Tof_Exp_Pv_Peak(1.5f, 0.5f, 0.05f, 3, 0.3f, v_short, lib::Vector_View<float>(buf.data(), 3));
  EXPECT_EQ(v_none, v_full);
  EXPECT_EQ(v_short, v_full);
  EXPECT_EQ(buf[2], full[2]);
  EXPECT_EQ(buf[3], -1.0f);
  std::array<float, 7> m{};
  float vm, vm_none;
  Tof_Moderator_Peak(1.5f, 2, 0.5f, 0.05f, 3, 0.3f, 30, 1, vm, m);
  Tof_Moderator_Peak(1.5f, 2, 0.5f, 0.05f, 3, 0.3f, 30, 1, vm_none);
  EXPECT_EQ(vm, vm_none);
}
