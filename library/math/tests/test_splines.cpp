#include "library/math/splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using V = std::vector<float>;

// Clamped, natural and end-interval-slope splines against scipy's CubicSpline
// on committed float data, at the knots and in between, extrapolation at both
// ends included.
TEST(Splines, AgreeWithScipyCubicSpline) {
  const test_data::Reference ref("splines.txt");
  const V x = ref["x"].floats(), y = ref["y"].floats(), xv = ref["xv"].floats();
  const int n = static_cast<int>(x.size());
  const float s1 = static_cast<float>(ref["s"].v[0]), sn = static_cast<float>(ref["s"].v[1]);
  for (const char* kind : {"clamped", "natural", "auto"}) {
    V y2(x.size());
    const std::string k = kind;
    if (k == "clamped")
      math::Spline_Second_Derivatives(x, y, n, s1, sn, y2);
    else if (k == "natural")
      math::Spline_Second_Derivatives(x, y, n, 1e31f, 2e30f, y2);
    else
      math::Spline_Second_Derivatives_Auto(x, y, n, y2);
    const auto& want_y2 = ref[k + ".y2"].v;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(y2[i], want_y2[i], 2e-4 * (1 + std::fabs(want_y2[i]))) << kind << " y2 " << i;
    const auto& want = ref[k + ".yv"].v;
    for (std::size_t i = 0; i < xv.size(); ++i) {
      float yv = 0;
      math::Spline_Interpolate(x, y, y2, n, xv[i], yv);
      EXPECT_NEAR(yv, want[i], 2e-5 * (1 + std::fabs(want[i]))) << kind << " at " << xv[i];
    }
    // Slopes: the central difference of the same spline over each knot's step.
    V dy(x.size());
    math::Spline_First_Derivative(x, y, n, y2, dy);
    const auto& want_dy = ref[k + ".dy"].v;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(dy[i], want_dy[i], 2e-4 * (1 + std::fabs(want_dy[i]))) << kind << " dy " << i;
  }
}

TEST(Splines, ReproduceCubicsAndLines) {
  // f = x^3 - 2x^2 + 0.5x + 1 with its exact end slopes is reproduced.
  auto f = [](float t) { return ((t - 2.0f) * t + 0.5f) * t + 1.0f; };
  auto df = [](float t) { return (3.0f * t - 4.0f) * t + 0.5f; };
  const V x = {-1.0f, -0.25f, 0.5f, 1.0f, 2.0f, 2.5f, 4.0f};
  V y, y2(x.size());
  for (float t : x) y.push_back(f(t));
  const int n = static_cast<int>(x.size());
  math::Spline_Second_Derivatives(x, y, n, df(x.front()), df(x.back()), y2);
  for (float t = -1.0f; t <= 4.0f; t += 0.125f) {
    float v = 0;
    math::Spline_Interpolate(x, y, y2, n, t, v);
    EXPECT_NEAR(v, f(t), 2e-5f * (1 + std::fabs(f(t)))) << t;
  }
  // A straight line: slope everywhere, y2 zero, interpolation exact at knots.
  V yl, y2l(x.size()), dy(x.size());
  for (float t : x) yl.push_back(1.5f * t + 2.5f);
  math::Spline_Second_Derivatives_Auto(x, yl, n, y2l);
  math::Spline_First_Derivative(x, yl, n, y2l, dy);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(y2l[i], 0.0f, 1e-5f);
    EXPECT_NEAR(dy[i], 1.5f, 1e-5f);
    float v = 0;
    math::Spline_Interpolate(x, yl, y2l, n, x[i], v);
    EXPECT_FLOAT_EQ(v, yl[i]);
  }
}

// Fewer than two points or abscissas that are not strictly increasing have no
// spline: y2 and dy come back zero, interpolation never divides by zero.
TEST(Splines, DegenerateTables) {
  V x1 = {2}, y1 = {5}, z1 = {9};
  math::Spline_Second_Derivatives(x1, y1, 1, 0, 0, z1);
  EXPECT_EQ(z1[0], 0.0f);
  float v = -1;
  math::Spline_Interpolate(x1, y1, z1, 1, 3.0f, v);
  EXPECT_EQ(v, 5.0f);
  math::Spline_Interpolate(x1, y1, z1, 0, 3.0f, v);
  EXPECT_EQ(v, 0.0f);
  V x2 = {1, 2}, y2v = {3, 5}, z2(2, 9.0f);
  math::Spline_Second_Derivatives_Auto(x2, y2v, 2, z2);  // n = 2: linear
  EXPECT_EQ(z2, (V{0, 0}));
  math::Spline_Interpolate(x2, y2v, z2, 2, 1.25f, v);
  EXPECT_FLOAT_EQ(v, 3.5f);
  V xr = {0, 1, 1, 2}, yr = {0, 1, 3, 4}, zr(4, 9.0f), dr(4, 9.0f);
  math::Spline_Second_Derivatives(xr, yr, 4, 0, 0, zr);
  EXPECT_EQ(zr, (V{0, 0, 0, 0}));
  math::Spline_First_Derivative(xr, yr, 4, zr, dr);
  EXPECT_EQ(dr, (V{0, 0, 0, 0}));
  V xs = {1, 1}, ys = {3, 7}, zs = {0, 0};
  math::Spline_Interpolate(xs, ys, zs, 2, 1.0f, v);
  EXPECT_TRUE(std::isfinite(v));
}

TEST(Splines, Smoothing) {
  // A constant stays constant, for n = 6 (end formulas only) and longer.
  for (int n : {6, 7, 20}) {
    V p(static_cast<std::size_t>(n), 2.5f);
    math::Smooth_Profile_Points(p, n, 3);
    for (float v : p) EXPECT_FLOAT_EQ(v, 2.5f) << n;
  }
  // A spike: the point itself carries no weight; hand-computed first pass.
  V p = {0, 0, 0, 0, 32, 0, 0, 0, 0, 0}, q(p.size());
  math::Smooth_Profile_Points(lib::Vector_View<const float>(p), 10, 1, q);
  EXPECT_EQ(p[4], 32.0f);  // p unchanged with q given
  const V want = {0, 32.0f / 26, 160.0f / 31, 10, 0, 10, 5, 32.0f / 31, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(q[i], want[i]) << i;
  // Two passes into q equal two passes in place on a copy.
  V copy = p, q2(p.size());
  math::Smooth_Profile_Points(lib::Vector_View<const float>(p), 10, 2, q2);
  math::Smooth_Profile_Points(copy, 10, 2);
  EXPECT_EQ(q2, copy);
  // Too few points, or no pass: nothing changes.
  V short_p = {1, 9, 1, 9, 1};
  math::Smooth_Profile_Points(short_p, 5, 2);
  EXPECT_EQ(short_p, (V{1, 9, 1, 9, 1}));
  V keep = {1, 2, 3, 4, 5, 6};
  math::Smooth_Profile_Points(keep, 6, 0);
  EXPECT_EQ(keep, (V{1, 2, 3, 4, 5, 6}));
}
