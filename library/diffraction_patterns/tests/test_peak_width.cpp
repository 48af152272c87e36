/*
 * Compares Calc_Peak_FWHM with profiles whose width at half height is known from their formula,
 * then feeds it input that has no width. The records come from sampled(), which evaluates a
 * function on an even grid. The optional last argument limits how far from the peak the search
 * goes, so one triangle can give 0.8 or 0. A failure returns -1 and leaves its reason in
 * Pattern_Error_State.
 */
#include "library/diffraction_patterns/peak_width.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

Diffraction_Pattern_Type sampled(float x0, float step, int n, const std::function<double(double)>& f) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, n);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Computed from the index and not by repeated addition, so rounding errors don't build up over
    // 2001 points.
    p.x[k] = x0 + step * static_cast<float>(i);
    p.y[k] = static_cast<float>(f(p.x[k]));
  }
  return p;
}

// 100 at 30.0, falling linearly to 0 at 29.2 and 30.8, on points 0.1 apart.
Diffraction_Pattern_Type triangle() {
  return sampled(29.0f, 0.1f, 21, [](double x) { return std::max(0.0, 100.0 * (1.0 - std::fabs(x - 30.0) / 0.8)); });
}

}  // namespace

TEST(PeakWidth, TriangleGivesItsWidthAtHalfHeight) {
  const Diffraction_Pattern_Type p = triangle();
  // Half of 100 is reached at 29.6 and 30.4, since 100 (1 - 0.4/0.8) = 50.
  EXPECT_NEAR(Calc_Peak_FWHM(p, 30.0f, 100.0f, 0.0f), 0.8f, 1e-5f);
  EXPECT_FALSE(Pattern_Error_State.flag) << message();
  // From the point at 29.9 the five points to the right end at 30.4, where
  // the profile equals the half level: a search of six finds the crossing.
  EXPECT_NEAR(Calc_Peak_FWHM(p, 29.95f, 100.0f, 0.0f, 0.6f), 0.8f, 1e-5f);
  // A window of 0.3 searches three points each side, none of them below the
  // half level: both crossings are interpolated next to the peak point.
  EXPECT_NEAR(Calc_Peak_FWHM(p, 30.0f, 100.0f, 0.0f, 0.3f), 0.0f, 1e-5f);
  // Five points each side reach 29.5 and 30.5, where the profile is 37.5, below the half level of
  // 50.
  EXPECT_NEAR(Calc_Peak_FWHM(p, 30.0f, 100.0f, 0.0f, 0.5f), 0.8f, 1e-5f);
}

TEST(PeakWidth, GaussiansWithinOneStep) {
  const double fwhm_per_sigma = 2.0 * std::sqrt(2.0 * std::log(2.0));
  for (int k = 5; k <= 50; ++k) {
    const double s = 0.01 * k;
    const Diffraction_Pattern_Type p =
        sampled(10.0f, 0.01f, 2001, [s](double x) { return 10.0 + 1000.0 * std::exp(-(x - 20.0) * (x - 20.0) / (2 * s * s)); });
    // The height includes the background of 10, so the true half level is 510. It lies 1.18 sigma
    // from the centre, well inside the window of 3 sigma.
    const float w = Calc_Peak_FWHM(p, 20.0f, 1010.0f, 10.0f, static_cast<float>(3 * s));
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_NEAR(w, fwhm_per_sigma * s, 0.01) << "sigma " << s;
  }
}

TEST(PeakWidth, DegenerateInputIsRefused) {
  Diffraction_Pattern_Type one = triangle();
  // The arrays keep their 21 points: the refusal must follow npts, not the vector size.
  one.npts = 1;
  Diffraction_Pattern_Type twin = triangle();
  twin.x[1] = twin.x[0];
  // With height 100 the half level of 50 is never met, and interpolating between two equal
  // intensities would divide by zero.
  Diffraction_Pattern_Type flat = sampled(0.0f, 1.0f, 11, [](double) { return 10.0; });
  const Diffraction_Pattern_Type tri = triangle();
  const Diffraction_Pattern_Type edge = sampled(0.0f, 1.0f, 11, [](double x) { return 100.0 - 10.0 * x; });
  const struct {
    const char* what;
    // A reference avoids copies; the temporary in the first row lives as long as the table because
    // brace initialisation binds it directly.
    const Diffraction_Pattern_Type& p;
    float position, height;
    const char* message;
  } cases[] = {
      {"no points", Diffraction_Pattern_Type{}, 1.0f, 1.0f, "The index for X(i1) <= x < X(i1+1) was zero!"},
      {"one point", one, 29.0f, 100.0f, "The peak width needs at least two points!"},
      {"equal first abscissae", twin, 30.0f, 100.0f, "The first two abscissae are equal: no step for the peak search!"},
      {"position at X(1)", tri, 29.0f, 100.0f, "The peak position lies at or below X(1)!"},
      {"position below X(1)", tri, 20.0f, 100.0f, "The peak position lies at or below X(1)!"},
      {"peak at the last point", edge, 10.0f, 100.0f, "The half level is crossed beyond the first or last point!"},
      {"peak next to the first point", tri, 29.05f, 100.0f, "The half level is crossed beyond the first or last point!"},
      {"height above a flat pattern", flat, 5.0f, 100.0f, "Equal intensities bracket the half level: no crossing!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Calc_Peak_FWHM(c.p, c.position, c.height, 0.0f), -1.0f) << c.what;
    EXPECT_TRUE(Pattern_Error_State.flag) << c.what;
    EXPECT_EQ(message(), c.message) << c.what;
  }
}
