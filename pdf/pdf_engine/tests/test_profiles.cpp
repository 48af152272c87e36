// The Gaussian peak, the size envelope with its derivative and the units of
// processor times.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pdf/pdf_engine/profiles.h"

namespace qv::pdf_engine {
namespace {

TEST(Profiles, GaussianOfUnitAreaOnAnyStride) {
  const float h = 0.3f;
  std::vector<float> x{0.0f, 99.0f, h / 2, 99.0f, -h / 2, 99.0f};
  const std::vector<float> g = Calc_Gaussian_Profile(lib::Vector_View<const float>(x.data(), 3, 2), h);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_FLOAT_EQ(g[0], 0.93943727f / h);
  EXPECT_FLOAT_EQ(g[1], 0.5f * 0.93943727f / h);
  EXPECT_EQ(g[1], g[2]);
  EXPECT_TRUE(Calc_Gaussian_Profile(lib::Vector_View<const float>(), h).empty());
  // Against the double-precision formula over the window of a peak and
  // beyond, and the sum times the step is the unit area.
  std::vector<float> xs;
  for (int k = -300; k <= 300; ++k) xs.push_back(0.0037f * static_cast<float>(k));
  const std::vector<float> v = Calc_Gaussian_Profile(xs, h);
  double area = 0;
  for (std::size_t k = 0; k < xs.size(); ++k) {
    const double arg = 2.7725887 * xs[k] * xs[k] / (h * h);
    const double want = 0.93943727 / h * std::exp(-arg);
    // The single-precision argument carries a relative error of its size.
    EXPECT_NEAR(v[k], want, (3e-7 + 2e-7 * arg) * want) << xs[k];
    area += v[k] * 0.0037;
  }
  EXPECT_NEAR(area, 1.0, 1e-6);
  // The peak added into a sum gives the same values.
  std::vector<float> acc(xs.size(), 1.0f);
  std::vector<float> zero(xs.size(), 0.0f);
  Add_Gaussian_Peak(xs.data(), zero.data(), 0, static_cast<int>(xs.size()) - 1, 0.0f, h, 1.0f);
  for (std::size_t k = 0; k < xs.size(); ++k) EXPECT_EQ(zero[k], v[k]);
  Add_Gaussian_Peak(xs.data(), acc.data(), 5, 9, 0.0f, h, 2.0f);
  EXPECT_EQ(acc[4], 1.0f);
  EXPECT_EQ(acc[5], 1.0f + 2.0f * v[5]);
  EXPECT_EQ(acc[10], 1.0f);
}

TEST(Profiles, QueuedPointsGetTheSameValues) {
  // Windows of 1 to 20 points side by side: whole groups at once, the rest
  // queued, every point the value of the profile.
  std::vector<float> r;
  for (int k = 0; k < 400; ++k) r.push_back(0.01f * static_cast<float>(k));
  std::vector<float> acc(r.size(), 0.0f), want(r.size(), 0.0f);
  {
    Peak_Sum sum(r.data(), acc.data());
    int lo = 0;
    for (int len = 1; len <= 20 && lo + len <= 400; lo += len, ++len) {
      const float d = r[static_cast<std::size_t>(lo)] + 0.003f * static_cast<float>(len), h = 0.05f + 0.01f * len;
      sum.add(lo, lo + len - 1, d, h, 0.5f);
      std::vector<float> x;
      for (int k = lo; k < lo + len; ++k) x.push_back(r[static_cast<std::size_t>(k)] - d);
      const std::vector<float> g = Calc_Gaussian_Profile(x, h);
      for (int k = 0; k < len; ++k) want[static_cast<std::size_t>(lo + k)] = 0.5f * g[static_cast<std::size_t>(k)];
    }
  }  // the last points go out with the sum
  EXPECT_EQ(acc, want);
}

TEST(Profiles, SizeEnvelopeAndItsDerivative) {
  const float d = 20.0f;
  std::vector<float> r{0.0f, 5.0f, 20.0f, 37.0f};
  std::vector<float> env(6, 9.0f), denv(6, 9.0f);
  Calc_Size_Envelope(r, d, 3, env, lib::Vector_View<float>(denv));
  EXPECT_EQ(env[0], 1.0f);
  for (std::size_t k = 0; k < r.size(); ++k) {
    const double x = r[k] / d;
    EXPECT_NEAR(env[k], (1 + 0.5 * x) * std::exp(-x), 1e-6);
  }
  EXPECT_NEAR(denv[2], std::exp(-1.0) / d, 1e-7);
  // Beyond the grid both stay 0.
  EXPECT_EQ(env[4], 0.0f);
  EXPECT_EQ(env[5], 0.0f);
  EXPECT_EQ(denv[5], 0.0f);
  // The derivative against central differences for every order.
  for (int n = 3; n <= 8; ++n) {
    std::vector<float> e(4), de(4), ep(4), em(4);
    Calc_Size_Envelope(r, d, n, e, lib::Vector_View<float>(de));
    const float hstep = 0.01f;
    Calc_Size_Envelope(r, d + hstep, n, ep);
    Calc_Size_Envelope(r, d - hstep, n, em);
    for (std::size_t k = 1; k < r.size(); ++k) {
      const double fd = (static_cast<double>(ep[k]) - em[k]) / (2 * hstep);
      EXPECT_NEAR(de[k], fd, 2e-5 + 1e-3 * std::fabs(fd)) << "n = " << n << ", r = " << r[k];
    }
  }
  // Order 2: c_0 = 1, so env = e^-x and the derivative x e^-x / D.
  std::vector<float> e2(4), de2(4);
  Calc_Size_Envelope(r, d, 2, e2, lib::Vector_View<float>(de2));
  for (std::size_t k = 0; k < r.size(); ++k) {
    const double x = r[k] / d;
    EXPECT_NEAR(e2[k], std::exp(-x), 1e-6);
    EXPECT_NEAR(de2[k], x * std::exp(-x) / d, 1e-7);
  }
}

TEST(Profiles, ElapsedTimeUnits) {
  const struct {
    float t;
    float factor;
    const char* unit;
  } cases[] = {
      {59.4f, 1.0f, " seconds"},         {59.5f, 0.016666668f, " minutes"},  {3600.4f, 0.016666668f, " minutes"},
      {3600.5f, 0.00027777778f, " hours"}, {-5.0f, 1.0f, " seconds"},       {1e30f, 0.00027777778f, " hours"},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, " seconds"},
  };
  for (const auto& c : cases) {
    float f = 0;
    runtime::Fixed_Text<8> unit;
    Write_Elapsed_Time(c.t, f, unit);
    EXPECT_EQ(f, c.factor) << c.t;
    EXPECT_EQ(unit.str(), (std::string(c.unit) + "        ").substr(0, 8)) << c.t;
  }
}

}  // namespace
}  // namespace qv::pdf_engine
