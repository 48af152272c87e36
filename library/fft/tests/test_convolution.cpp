#include "library/fft/convolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace qv;

namespace {

// Unit-area Gaussian; par = (sigma, centre).
float gauss(float x, lib::Vector_View<const float> par) {
  const double s = par(1), u = (x - par(2)) / s;
  return static_cast<float>(std::exp(-0.5 * u * u) / (s * std::sqrt(2.0 * std::numbers::pi)));
}

double gauss_d(double x, double sigma, double centre) {
  const double u = (x - centre) / sigma;
  return std::exp(-0.5 * u * u) / (sigma * std::sqrt(2.0 * std::numbers::pi));
}

// Largest distance from the analytic Gaussian at the points x0 + i*dx,
// relative to its peak.
double distance_from_gauss(const std::vector<float>& r, double x0, double dx, double sigma, double centre) {
  double worst = 0;
  for (std::size_t i = 0; i < r.size(); ++i)
    worst = std::max(worst, std::abs(r[i] - gauss_d(x0 + static_cast<double>(i) * dx, sigma, centre)));
  return worst / gauss_d(centre, sigma, centre);
}

double area(const std::vector<float>& r, double dx) {
  double s = 0;
  for (const float v : r) s += v;
  return s * dx;
}

}  // namespace

// Gaussians of sigma1 and sigma2 convolve to the Gaussian of
// sigma^2 = sigma1^2 + sigma2^2. In Convolve_Peak_Shapes f is a kernel
// centred on 0: with g on 0 the result is on 0. np = 64 is the transform
// grid itself (b = 64); the half-step average costs (h/sigma)^2/8 of the
// peak and wrap-around exp(-(d/sigma)^2/2), which at 64 points cannot both
// stay below 1e-3 (at best 1.6e-3, d = 3.6 sigma). np = 65 (b = 128) and
// more are interpolated onto the curve within 1e-3 (d = 3.8 sigma).
TEST(Convolution, PeakShapesOfTwoGaussians) {
  const float f_par[] = {0.06f, 0.0f}, g_par[] = {0.08f, 0.0f};
  const double sigma = 0.1;
  const struct {
    int np;
    float d;
    double tol;
  } cases[] = {{64, 0.36f, 2e-3}, {65, 0.38f, 1e-3}, {200, 0.38f, 1e-3}, {1000, 0.38f, 1e-3}};
  for (const auto& c : cases) {
    const float wd = c.d / 0.06f;
    const std::vector<float> r = fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, wd, c.np);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(c.np));
    const double d = 0.06f * wd, dx = 2 * d / (c.np - 1);
    EXPECT_LE(distance_from_gauss(r, -d, dx, sigma, 0.0), c.tol) << "np = " << c.np;
    EXPECT_NEAR(area(r, dx), 1.0, c.np == 64 ? 1e-5 : 1e-4) << "np = " << c.np;
  }
}

// np = 65 and np = 128 share the 128-point grid: each of the 65 values lies
// on the straight line through the two grid values that bracket its
// abscissa (the line through L and L+1, taken below x(L), is off by up to
// three times the interpolation error).
TEST(Convolution, InterpolatesBetweenTheBracketingGridPoints) {
  const float f_par[] = {0.06f, 0.0f}, g_par[] = {0.08f, 0.3f};
  const float wd = 0.5f / 0.06f;
  const std::vector<float> grid = fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, wd, 128);
  const std::vector<float> r = fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, wd, 65);
  ASSERT_EQ(grid.size(), 128u);
  const float peak = *std::max_element(grid.begin(), grid.end());
  ASSERT_EQ(r.size(), 65u);
  const double d = 0.06f * wd, h = 2 * d / 127, dx = 2 * d / 64;
  for (int j = 0; j < 65; ++j) {
    const double x = -d + j * dx;
    const int hi = std::min(127, static_cast<int>(std::ceil((x + d) / h - 1e-6)));
    const int lo = std::max(0, hi - 1);
    const double t = hi == lo ? 0.0 : (x - (-d + lo * h)) / h;
    const double want = grid[static_cast<std::size_t>(lo)] + t * (grid[static_cast<std::size_t>(hi)] - grid[static_cast<std::size_t>(lo)]);
    EXPECT_NEAR(r[static_cast<std::size_t>(j)], want, 1e-5 * peak) << "j = " << j;
  }
}

// In Convolve_On_Grid f is taken relative to the interval's midpoint: f on
// the midpoint puts the result at g's centre, f moved by delta moves it by
// delta; the result has unit area.
TEST(Convolution, OnGridFollowsTheMidpoint) {
  const fft::Sampling_Interval grid{1024, 0.0f, 10.0f};
  const double dx = 10.0 / 1023;
  const double sigma = std::sqrt(0.1 * 0.1 + 0.2 * 0.2);
  const float g_par[] = {0.2f, 3.0f};
  for (const float delta : {0.0f, 0.5f, -1.25f}) {
    const float f_par[] = {0.1f, 5.0f + delta};
    const std::vector<float> r = fft::Convolve_On_Grid(gauss, f_par, gauss, g_par, grid);
    ASSERT_EQ(r.size(), 1024u);
    EXPECT_LE(distance_from_gauss(r, 0.0, dx, sigma, 3.0 + delta), 1e-3) << "delta = " << delta;
    EXPECT_NEAR(area(r, dx), 1.0, 1e-5) << "delta = " << delta;
  }
  // Mass pushed past the upper end comes back at the lower one (period
  // n*step): f 1.5 above the midpoint moves g at 9 to 10.5.
  const float shifted[] = {0.1f, 6.5f}, near_end[] = {0.2f, 9.0f};
  const std::vector<float> r = fft::Convolve_On_Grid(gauss, shifted, gauss, near_end, grid);
  // Point 0 is left out: it keeps c(0), half a step off, as the realignment
  // does not wrap.
  const double period = 1024 * dx;
  double worst = 0;
  for (int i = 1; i < 1024; ++i) {
    const double x = i * dx;
    const double want = gauss_d(x, sigma, 10.5) + gauss_d(x, sigma, 10.5 - period);
    worst = std::max(worst, std::abs(r[static_cast<std::size_t>(i)] - want));
  }
  EXPECT_LE(worst, 1e-3 * gauss_d(0, sigma, 0));
}

// np = 1 gives the value at +d, which is also the last value on the
// two-point grid.
TEST(Convolution, OnePointGivesTheValueAtPlusD) {
  const float f_par[] = {0.5f, 0.0f}, g_par[] = {0.7f, 0.2f};
  const std::vector<float> one = fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, 2.0f, 1);
  const std::vector<float> two = fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, 2.0f, 2);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(one[0], two[1]);
}

namespace {

struct Call {
  char which;
  float x;
};
thread_local std::vector<Call> calls;

float logged_f(float x, lib::Vector_View<const float> par) {
  calls.push_back({'f', x});
  return gauss(x, par);
}
float logged_g(float x, lib::Vector_View<const float> par) {
  calls.push_back({'g', x});
  return gauss(x, par);
}

}  // namespace

// At every abscissa f is called, then g, with the same x.
TEST(Convolution, CallsFBeforeG) {
  const float f_par[] = {0.1f, 0.0f}, g_par[] = {0.2f, 0.0f};
  calls.clear();
  fft::Convolve_Peak_Shapes(logged_f, f_par, logged_g, g_par, 5.0f, 100);
  ASSERT_EQ(calls.size(), 2u * 128u);
  for (std::size_t i = 0; i < calls.size(); i += 2) {
    EXPECT_EQ(calls[i].which, 'f');
    EXPECT_EQ(calls[i + 1].which, 'g');
    EXPECT_EQ(calls[i].x, calls[i + 1].x);
  }
  calls.clear();
  fft::Convolve_On_Grid(logged_f, f_par, logged_g, g_par, {16, -1.0f, 1.0f});
  ASSERT_EQ(calls.size(), 32u);
  for (std::size_t i = 0; i < calls.size(); i += 2) EXPECT_EQ(calls[i].which, 'f');
}

namespace {
float zero(float, lib::Vector_View<const float>) { return 0.0f; }
float not_a_number(float, lib::Vector_View<const float>) { return std::numeric_limits<float>::quiet_NaN(); }
}  // namespace

// What cannot give a unit-area profile is refused with an empty result: a
// zero area (d = 0, an empty interval, f or g zero), a non-finite one, grid
// sizes the transform cannot use, np < 1, no width parameter.
TEST(Convolution, RefusesWhatHasNoArea) {
  const float f_par[] = {0.1f, 0.0f}, g_par[] = {0.2f, 0.0f}, flat[] = {0.0f, 0.0f};
  EXPECT_TRUE(fft::Convolve_Peak_Shapes(gauss, flat, gauss, g_par, 5.0f, 64).empty());
  EXPECT_TRUE(fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, 0.0f, 64).empty());
  EXPECT_TRUE(fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, 5.0f, 0).empty());
  EXPECT_TRUE(fft::Convolve_Peak_Shapes(gauss, f_par, gauss, g_par, 5.0f, -3).empty());
  EXPECT_TRUE(fft::Convolve_Peak_Shapes(gauss, {}, gauss, g_par, 5.0f, 64).empty());
  EXPECT_TRUE(fft::Convolve_Peak_Shapes(zero, f_par, gauss, g_par, 5.0f, 64).empty());
  EXPECT_TRUE(fft::Convolve_Peak_Shapes(gauss, f_par, not_a_number, g_par, 5.0f, 64).empty());
  for (const int n : {0, 1, 3, 1000, 2097152})
    EXPECT_TRUE(fft::Convolve_On_Grid(gauss, f_par, gauss, g_par, {n, -1.0f, 1.0f}).empty()) << n;
  EXPECT_TRUE(fft::Convolve_On_Grid(gauss, f_par, gauss, g_par, {64, 1.0f, 1.0f}).empty());
  EXPECT_TRUE(fft::Convolve_On_Grid(gauss, f_par, gauss, g_par, {64, 1.0f, -1.0f}).empty());
  EXPECT_TRUE(fft::Convolve_On_Grid(zero, f_par, gauss, g_par, {64, -1.0f, 1.0f}).empty());
}
