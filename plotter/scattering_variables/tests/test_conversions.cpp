// The conversions of one profile against numpy's float64 formulas, their
// round trips, the excluded regions and reflection positions that follow
// the points, and the values that no formula can serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/guikit_session/harness.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"
#include "plotter/scattering_variables/conversions.h"
#include "plotter/scattering_variables/resources.h"
#include "plotter/scattering_variables/xspace.h"

namespace {

namespace ps = qv::plot_state;
namespace sv = qv::scattering_variables;
using sv::Conversion_Step;
using Step = sv::Conversion_Step;
using qv::guikit_session::test::Harness;

std::vector<float> read_rows(const std::string& name, int columns, int& rows) {
  std::ifstream in(std::string(QV_DATA_DIR) + "/" + name, std::ios::binary);
  std::vector<float> v;
  float f = 0;
  while (in.read(reinterpret_cast<char*>(&f), sizeof f)) v.push_back(f);
  rows = static_cast<int>(v.size()) / columns;
  return v;
}

// A profile of the given abscissae with intensities 1, 2, 3, ...
ps::Diffraction_Pattern_Type profile(const std::vector<float>& x, float c1 = 0, float c2 = 0) {
  ps::Diffraction_Pattern_Type p;
  p.npts = static_cast<int>(x.size());
  p.x = x;
  p.has_x = p.has_y = true;
  for (std::size_t i = 0; i < x.size(); ++i) p.y.push_back(static_cast<float>(i + 1));
  p.wave[0] = c1;
  p.wave[1] = c2;
  return p;
}

// One value through one routine, as a profile of one point.
float convert_one(Step step, float v, float c1, float c2 = 0) {
  auto p = profile({v}, c1, c2);
  ps::Profile_Info_Type info;
  sv::Apply_Step(step, p, info);
  return p.x[0];
}

struct Case {
  const char* what;
  Step step;
  int input, c1, c2, want;  // columns of the row; c2 < 0 for none
};

// Rows whose routine differs from the reference by more than `tol`, relative.
int mismatches(const std::vector<float>& rows, int columns, const Case& c, double tol, double perturb = 0) {
  int bad = 0;
  const int n = static_cast<int>(rows.size()) / columns;
  for (int i = 0; i < n; ++i) {
    const float* r = &rows[static_cast<std::size_t>(i * columns)];
    const float got = convert_one(c.step, r[c.input], c.c1 < 0 ? 0 : r[c.c1], c.c2 < 0 ? 0 : r[c.c2]);
    const double want = static_cast<double>(r[c.want]) * (1 + perturb);
    if (!(std::fabs(got - want) <= tol * std::fabs(want))) {
      if (perturb == 0 && bad < 3)
        ADD_FAILURE() << c.what << " row " << i << ": " << r[c.input] << " gives " << got << ", numpy " << want;
      ++bad;
    }
  }
  return bad;
}

TEST(Conversions, AgreeWithNumpyFloat64Formulas) {
  int na = 0, nt = 0;
  const auto angle = read_rows("angle_reference.f32", 6, na);
  const auto tof = read_rows("tof_reference.f32", 5, nt);
  ASSERT_EQ(na, 10000);
  ASSERT_EQ(nt, 10000);
  // angle rows: 2theta, lambda, d, Q, s, 2theta(d); tof rows: t, dtt1, dtt2, d, t(d)
  const Case angle_cases[] = {
      {"TwoTheta_To_D", Step::TwoTheta_To_D, 0, 1, -1, 2}, {"D_To_TwoTheta", Step::D_To_TwoTheta, 2, 1, -1, 5},
      {"D_To_Q", Step::D_To_Q, 2, -1, -1, 3},              {"D_To_S", Step::D_To_S, 2, -1, -1, 4},
      {"Q_To_D", Step::Q_To_D, 3, -1, -1, 2},              {"S_To_D", Step::S_To_D, 4, -1, -1, 2},
      {"S_To_Q", Step::S_To_Q, 4, -1, -1, 3},              {"Q_To_S", Step::Q_To_S, 3, -1, -1, 4},
  };
  for (const Case& c : angle_cases) {
    EXPECT_EQ(mismatches(angle, 6, c, 3e-6), 0) << c.what;
    // The comparison sees a reference moved by 1e-5.
    EXPECT_GT(mismatches(angle, 6, c, 3e-6, 1e-5), 9000) << c.what;
  }
  const Case tof_cases[] = {{"TOF_To_D", Step::TOF_To_D, 0, 1, 2, 3}, {"D_To_TOF", Step::D_To_TOF, 3, 1, 2, 4}};
  for (const Case& c : tof_cases) {
    EXPECT_EQ(mismatches(tof, 5, c, 3e-6), 0) << c.what;
    EXPECT_GT(mismatches(tof, 5, c, 3e-6, 1e-5), 9000) << c.what;
  }
}

TEST(Conversions, HandValuesAndShortcuts) {
  // 1.5406 / (2 sin 15) = 2.97620
  EXPECT_NEAR(sv::TwoTheta_Value_To_D(30.0f, 1.5406f), 2.9762f, 5e-5f);
  // A d below lambda / 2 has no angle: 180.
  EXPECT_EQ(sv::D_Value_To_TwoTheta(0.5f, 1.54f), 180.0f);
  // dtt2 = 0: d = t / dtt1 exactly, no root taken.
  EXPECT_EQ(sv::TOF_Value_To_D(12345.0f, 5000.0f, 0.0f), 12345.0f / 5000.0f);
  // A dtt2 whose quadratic term is far from negligible (S = 8e-7 per
  // microsecond, S t = 0.16): the root, not t / dtt1.
  const float d = sv::TOF_Value_To_D(2.0e5f, 5000.0f, 20.0f);
  EXPECT_NEAR(5000.0 * d + 20.0 * d * d, 2.0e5, 0.05);
  // Constants of 0 after a conversion back: every time and angle 0 or 180.
  EXPECT_EQ(sv::D_Value_To_TOF(3.0f, 0.0f, 0.0f), 0.0f);
}

TEST(Conversions, RoundTripsReturnTheInputInItsOrder) {
  std::vector<float> tt;
  for (int i = 0; i < 200; ++i) tt.push_back(5.0f + 0.8f * static_cast<float>(i));
  auto p = profile(tt, 1.5406f);
  p.has_sigma = true;
  p.sigma = p.y;  // variance i + 1 on point i
  ps::Profile_Info_Type info;
  const auto increasing = [](const std::vector<float>& x) {
    for (std::size_t i = 1; i < x.size(); ++i)
      if (!(x[i] > x[i - 1])) return false;
    return true;
  };
  sv::TwoTheta_To_D(p, info);
  EXPECT_TRUE(increasing(p.x));
  // y and its variance stayed on their point: the last 2theta is the first d.
  EXPECT_EQ(p.y.front(), 200.0f);
  EXPECT_EQ(p.sigma.front(), 200.0f);
  EXPECT_EQ(p.xmin, p.x.front());
  EXPECT_EQ(p.xmax, p.x.back());
  sv::D_To_Q(p, info);
  EXPECT_TRUE(increasing(p.x));
  sv::Q_To_D(p, info);
  sv::D_To_TwoTheta(p, info);
  for (std::size_t i = 0; i < tt.size(); ++i) EXPECT_NEAR(p.x[i], tt[i], 1e-5 * tt[i]) << i;
  EXPECT_EQ(p.y.front(), 1.0f);

  std::vector<float> t;
  for (int i = 0; i < 200; ++i) t.push_back(2000.0f + 900.0f * static_cast<float>(i));
  auto q = profile(t, 5000.0f, 7.5f);
  sv::TOF_To_D(q, info);
  // Four points at a time give the bits of the one-point routine.
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(q.x[i], sv::TOF_Value_To_D(t[i], 5000.0f, 7.5f)) << i;
  EXPECT_TRUE(increasing(q.x));
  sv::D_To_S(q, info);
  EXPECT_TRUE(increasing(q.x));
  sv::S_To_D(q, info);
  sv::D_To_TOF(q, info);
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(q.x[i], t[i], 1e-5 * t[i]) << i;
}

TEST(Conversions, PointsAtOrBelowZeroTakeANeighbour) {
  ps::Profile_Info_Type info;
  auto p = profile({0.0f, 0.0f, 20.0f, 40.0f}, 1.54f);
  sv::TwoTheta_To_D(p, info);
  const float d20 = sv::TwoTheta_Value_To_D(20.0f, 1.54f);
  // Reversed: d(40), d(20), then the two zeros with the value of 20.
  EXPECT_EQ(p.x[1], d20);
  EXPECT_EQ(p.x[2], d20);
  EXPECT_EQ(p.x[3], d20);
  // A last point of 0 mirrors the rule: the nearest point before it.
  auto q = profile({10.0f, 30.0f, 0.0f}, 1.54f);
  sv::TwoTheta_To_D(q, info);
  EXPECT_EQ(q.x[0], sv::TwoTheta_Value_To_D(30.0f, 1.54f));
  EXPECT_TRUE(std::isfinite(q.xmin) && std::isfinite(q.xmax));
  // No point: the ranges of an empty array.
  auto e = profile({}, 1.54f);
  sv::TwoTheta_To_D(e, info);
  EXPECT_EQ(e.xmin, 3.4028235e38f);
  EXPECT_EQ(e.xmax, -3.4028235e38f);
}

// The ranges are the point-by-point minimum and maximum from +-3.4028235e38:
// NaN passed over, and of +0 and -0 the one met first kept.
TEST(Conversions, RangesAsThePointByPointLoop) {
  const float nan = std::nanf("");
  const std::vector<std::vector<float>> cases = {
      {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2},
      {0.0f, -0.0f, 1, 2, 3, 4, 5, 6, 7, 8, -0.0f, 0.0f},
      {-0.0f, 0.0f, -1, -2, -3, -4, -5, -6, -7, -8, 0.0f},
      {nan, 5, nan, 1, 2, 3, 4, 5, 6, 7, 8, 9, nan},
      {nan, nan, nan, nan, nan, nan, nan, nan, nan},
      {1, 2, 3, 4, 5, 6, 7, -1e38f, 8, 9, 3e38f, 1, 2, 3, 4, 5},
  };
  for (const auto& v : cases) {
    ps::Diffraction_Pattern_Type p;
    p.x = v;
    p.y = v;
    std::reverse(p.y.begin(), p.y.end());
    p.npts = static_cast<int>(v.size());
    sv::Update_Profile_Ranges(p);
    float lo = 3.4028235e38f, hi = -3.4028235e38f, ylo = lo, yhi = hi;
    for (std::size_t i = 0; i < v.size(); ++i) {
      lo = std::min(lo, p.x[i]);
      hi = std::max(hi, p.x[i]);
      ylo = std::min(ylo, p.y[i]);
      yhi = std::max(yhi, p.y[i]);
    }
    for (const auto& [got, want] : {std::pair{p.xmin, lo}, {p.xmax, hi}, {p.ymin, ylo}, {p.ymax, yhi}})
      EXPECT_EQ(std::signbit(got), std::signbit(want)) << got << " " << want;
    EXPECT_EQ(p.xmin, lo);
    EXPECT_EQ(p.xmax, hi);
    EXPECT_EQ(p.ymin, ylo);
    EXPECT_EQ(p.ymax, yhi);
  }
}

TEST(Conversions, RegionsAndReflectionsFollowThePoints) {
  Harness h(scattering_variables_resources());
  auto p = profile({5.0f, 15.0f, 25.0f}, 1.5406f);
  ps::Profile_Info_Type info;
  info.profile_file = "rutile.dat";
  info.n_excl = 2;
  info.excl_low[0] = 10.0f;
  info.excl_high[0] = 20.0f;
  info.excl_low[1] = 0.0f;
  info.excl_high[1] = 5.0f;
  info.refl_pos = {12.0f, 27.5f};
  h.script()
      .expect_box("Error Message",
                  "The excluded region No.   2 of\rrutile.dat contains an invalid value.\rThis excluded region will be deleted")
      .answer_box(1);
  sv::TwoTheta_To_D(p, info);
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(info.n_excl, 1);
  EXPECT_EQ(info.excl_low[0], sv::TwoTheta_Value_To_D(20.0f, 1.5406f));
  EXPECT_EQ(info.excl_high[0], sv::TwoTheta_Value_To_D(10.0f, 1.5406f));
  EXPECT_LT(info.excl_low[0], info.excl_high[0]);
  EXPECT_EQ(info.refl_pos[0], sv::TwoTheta_Value_To_D(12.0f, 1.5406f));
  // In Q the regions swap again and stay ordered.
  sv::D_To_Q(p, info);
  EXPECT_LT(info.excl_low[0], info.excl_high[0]);
  EXPECT_FLOAT_EQ(info.refl_pos[1], static_cast<float>(sv::Two_Pi / sv::TwoTheta_Value_To_D(27.5f, 1.5406f)));
}

// Values that would come out infinite or not a number refuse the whole
// conversion before any profile is touched.
TEST(Conversions, ValuesWithoutFiniteResultsRefuseTheConversion) {
  Harness h(scattering_variables_resources());
  ps::Reset_Plot_State();
  ps::nperfiles = 2;
  ps::Profile_Pattern(1) = profile({1.0f, 2.0f}, 1.54f);
  ps::Profile_Info(1).profile_file = "good.dat";
  ps::Profile_Pattern(2) = profile({0.0f, 1.0f, 2.0f}, 1.54f);
  ps::Profile_Info(2).profile_file = "zero.dat";
  ps::Present_XSpace = "d-space";
  bool failed = false;
  std::string message;
  sv::Convert_XSpace("q-space", failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "Conversion to q-space not possible for zero.dat:\rpoint 1 (x = 0.00000) gives no finite value");
  EXPECT_EQ(ps::Profile_Pattern(1).x[0], 1.0f);
  EXPECT_EQ(std::string(ps::Present_XSpace.trimmed()), "d-space");

  // TOF with dtt2 < 0: 1 + 4 S t < 0 beyond t = dtt1^2 / (4 |dtt2|) = 62500.
  ps::Profile_Pattern(2) = profile({1000.0f, 70000.0f}, 5000.0f, -100.0f);
  ps::Present_XSpace = "TOF";
  ps::Profile_Pattern(1).wave = {5000.0f, 0.0f};
  sv::Convert_XSpace("d-space", failed, message);
  EXPECT_TRUE(failed);
  EXPECT_NE(message.find("zero.dat:\rpoint 2"), std::string::npos) << message;
  EXPECT_EQ(ps::Profile_Pattern(2).x[0], 1000.0f);
  // A reflection at 2theta = 0 has no d.
  ps::Profile_Pattern(2) = profile({10.0f, 20.0f}, 1.54f);
  ps::Profile_Info(2).refl_pos = {15.0f, 0.0f};
  ps::Profile_Pattern(1).wave = {1.54f, 0.0f};
  ps::Present_XSpace = "2theta";
  sv::Convert_XSpace("d-space", failed, message);
  EXPECT_TRUE(failed);
  EXPECT_NE(message.find("reflection 2"), std::string::npos) << message;
  EXPECT_EQ(ps::Profile_Pattern(1).x[0], 1.0f);
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
