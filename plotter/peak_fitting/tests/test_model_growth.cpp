// The automatic fit's model grown from its residuals: a peak the model
// misses is found where it stands, none in noise alone; the peaks the data
// do not show are named, and two that show as one; a background bend the
// line cannot follow gets a point; a coarse background line gets points in
// the valleys, never on a peak.
#include "plotter/peak_fitting/model_growth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

namespace pf = qv::peak_fitting;

// A case of a routine that names peaks for a step of the growth: the peaks,
// the places tried before, and the indices it names.
struct Naming_Case {
  const char* what;
  std::vector<pf::Growth_Peak> peaks;
  std::vector<float> tried;
  std::vector<int> named;
};

// `lines` with `more` put in before index `at`.
std::vector<pf::Growth_Peak> with(std::vector<pf::Growth_Peak> lines, const std::vector<pf::Growth_Peak>& more,
                                  std::size_t at) {
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
  return lines;
}

// A pseudo-Voigt of height h, FWHM w, mixing 0.5.
double peak(double x, double c, double h, double w) {
  const double u = (x - c) / w;
  return h * (0.5 * std::exp(-2.7725887 * u * u) + 0.5 / (1.0 + 4.0 * u * u));
}

// The points of a window 10 to 30 deg in steps of 0.02 on a background of
// 200 counts, Poisson counts of `truth`, the fit's model `model`.
template <class Truth, class Model>
pf::Fit_Points_Type window(Truth truth, Model model, unsigned seed = 7) {
  std::mt19937 rng(seed);
  pf::Fit_Points_Type FP;
  for (int i = 0; i <= 1000; ++i) {
    const double x = 10.0 + 0.02 * i;
    const double y = std::poisson_distribution<int>(truth(x))(rng);
    FP.Fit_X.push_back(static_cast<float>(x));
    FP.Fit_Y.push_back(static_cast<float>(y));
    FP.Fit_Ycalc.push_back(static_cast<float>(model(x)));
    FP.Fit_Background.push_back(200.0f);
    FP.Fit_Sigma.push_back(static_cast<float>(std::sqrt(std::max(y, 1.0))));
    FP.w.push_back(static_cast<float>(1.0 / std::max(y, 1.0)));
  }
  FP.m = static_cast<int>(FP.Fit_X.size());
  return FP;
}

// The points of a window 10 to 30 deg in steps of 0.02, each of deviation
// `sigma`.
pf::Fit_Points_Type flat_window(float sigma) {
  pf::Fit_Points_Type FP;
  for (int i = 0; i <= 1000; ++i) {
    FP.Fit_X.push_back(10.0f + 0.02f * static_cast<float>(i));
    FP.Fit_Y.push_back(200.0f);
    FP.Fit_Ycalc.push_back(200.0f);
    FP.Fit_Background.push_back(200.0f);
    FP.Fit_Sigma.push_back(sigma);
    FP.w.push_back(1.0f / (sigma * sigma));
  }
  FP.m = static_cast<int>(FP.Fit_X.size());
  return FP;
}

const std::vector<pf::Growth_Peak> fitted = {{14.0f, 800.0f, 8.0f, 0.3f, 0.5f}, {22.0f, 500.0f, 8.0f, 0.3f, 0.5f}};

// The measure at each point is the weighted fit of a unit pseudo-Voigt of
// the FWHM near it to the residuals within 2 FWHM, summed here point by
// point (peaks of four widths, so that the FWHM near a point changes along
// the window, on points of uneven spacing): the same numbers bit for bit.
TEST(ModelGrowth, TheResidualMeasureIsTheShapesFitAtEachPoint) {
  std::vector<pf::Growth_Peak> peaks;
  for (int k = 0; k < 9; ++k)
    peaks.push_back({11.0f + 2.1f * static_cast<float>(k), 800.0f, 8.0f, 0.15f + 0.11f * static_cast<float>(k % 4), 0.5f});
  pf::Fit_Points_Type FP = window([](double x) { return 200.0 + peak(x, 18.3, 90.0, 0.4); },
                                  [](double) { return 200.0; });
  for (std::size_t i = 0; i < FP.Fit_X.size(); ++i) FP.Fit_X[i] += 0.004f * static_cast<float>(i % 3);
  const pf::Residual_Measure measure = pf::Measure_Residual(peaks, FP);
  ASSERT_EQ(measure.z.size(), FP.Fit_X.size());
  for (std::size_t k = 0; k < FP.Fit_X.size(); ++k) {
    const float x0 = FP.Fit_X[k], w = pf::Width_Near(peaks, x0);
    double s_tr = 0, s_tt = 0;
    for (std::size_t j = 0; j < FP.Fit_X.size(); ++j) {
      if (FP.Fit_X[j] < x0 - 2 * w || FP.Fit_X[j] > x0 + 2 * w) continue;
      const double u = double(FP.Fit_X[j] - x0) / w;
      const double t = 0.5 * std::exp(-2.7725887 * u * u) + 0.5 / (1.0 + 4.0 * u * u);
      s_tr += t * (double(FP.Fit_Y[j]) - FP.Fit_Ycalc[j]) * FP.w[j];
      s_tt += t * t * FP.w[j];
    }
    EXPECT_EQ(measure.z[k], s_tr / std::sqrt(s_tt)) << x0;
    EXPECT_EQ(measure.amp[k], s_tr / s_tt) << x0;
    EXPECT_EQ(measure.width[k], double(w)) << x0;
  }
}

TEST(ModelGrowth, APeakTheModelMissesIsFoundWhereItStands) {
  // The model has the peaks at 14 and 22; the data have one more at 18.37,
  // 60 counts high (about four deviations a point, many more over its
  // width), and one at 25.5 only 8 counts high (half a deviation: none).
  auto model = [](double x) { return 200.0 + peak(x, 14.0, 2000.0, 0.3) + peak(x, 22.0, 1200.0, 0.3); };
  auto truth = [&](double x) { return model(x) + peak(x, 18.37, 60.0, 0.3) + peak(x, 25.5, 8.0, 0.3); };
  const pf::Fit_Points_Type FP = window(truth, model);
  const pf::Residual_Measure measure = pf::Measure_Residual(fitted, FP);
  const auto add = pf::Peaks_In_Residual(fitted, FP, measure, 10);
  ASSERT_EQ(add.size(), 1u);
  EXPECT_NEAR(add[0].x, 18.37f, 0.05f);
  EXPECT_NEAR(add[0].height, 60.0f, 15.0f);
  EXPECT_FLOAT_EQ(add[0].fwhm, 0.3f);
  // Not where a peak was taken out before.
  EXPECT_TRUE(pf::Peaks_In_Residual(fitted, FP, measure, 10, {18.4f}).empty());
  // Noise alone: nothing.
  const pf::Fit_Points_Type noise = window(model, model, 11);
  EXPECT_TRUE(pf::Peaks_In_Residual(fitted, noise, pf::Measure_Residual(fitted, noise), 10).empty());
}

TEST(ModelGrowth, AShoulderThatAPeakHasTakenInIsNamedBesideIt) {
  // A line 60 counts high 0.3 deg above one of 2,000 (a FWHM apart): the
  // best single peak (20.0039, 1986.9 high, FWHM 0.3107) widens and moves
  // over it, and what is left stands about four deviations out, short of
  // the five of a peak in the residual, where a second peak lowers the
  // weighted sum of squares by about 33.
  auto model = [](double x) { return 200.0 + peak(x, 20.0039, 1986.9, 0.3107); };
  auto truth = [](double x) { return 200.0 + peak(x, 20.0, 2000.0, 0.3) + peak(x, 20.3, 60.0, 0.3); };
  const pf::Fit_Points_Type FP = window(truth, model);
  const float area = 1986.9f * 0.3107f * 1.3176317f;
  const std::vector<pf::Growth_Peak> strong = {{20.0039f, area, 8.0f, 0.3107f, 0.5f}};
  const pf::Residual_Measure measure = pf::Measure_Residual(strong, FP);
  EXPECT_TRUE(pf::Peaks_In_Residual(strong, FP, measure, 10).empty());
  const auto beside = pf::Shoulders_In_Residual(strong, FP, measure, {});
  ASSERT_FALSE(beside.empty());
  EXPECT_NEAR(beside.front().x, 20.35f, 0.06f);
  EXPECT_GT(beside.front().height, 20.0f);
  // Each place is tried once; beside a peak the fit ties loosely (its area
  // under ten deviations) none; in noise alone none.
  EXPECT_TRUE(pf::Shoulders_In_Residual(strong, FP, measure, {beside.front().x}).empty());
  const std::vector<pf::Growth_Peak> loose = {{20.0039f, area, area / 8, 0.3107f, 0.5f}};
  EXPECT_TRUE(pf::Shoulders_In_Residual(loose, FP, pf::Measure_Residual(loose, FP), {}).empty());
  const pf::Fit_Points_Type noise = window(model, model, 11);
  EXPECT_TRUE(pf::Shoulders_In_Residual(strong, noise, pf::Measure_Residual(strong, noise), {}).empty());
}

TEST(ModelGrowth, PeaksTheDataDoNotShowAreNamed) {
  auto model = [](double x) { return 200.0 + 0.0 * x; };
  const pf::Fit_Points_Type FP = window(model, model);
  // The noise is 14 counts at the top: a peak of area 100 and FWHM 0.3
  // stands about 76 counts (5 deviations), one of area 10 about 8 (under 3),
  // one of area -5 none. In steps of 0.02, a peak of FWHM 0.008 between
  // two points, however high its top, is one point's noise; one of 0.03
  // is told by its points.
  const std::vector<pf::Growth_Peak> peaks = {{12.0f, 100.0f, 5.0f, 0.3f, 0.5f}, {16.0f, 10.0f, 5.0f, 0.3f, 0.5f},
                                              {20.0f, -5.0f, 5.0f, 0.3f, 0.5f},  {24.011f, 4.0f, 1.0f, 0.008f, 1.0f},
                                              {26.01f, 4.0f, 1.0f, 0.03f, 0.5f}};
  EXPECT_NEAR(pf::Peak_Height(peaks[0]), 100.0f / (0.3f * 1.3176317f), 0.1f);
  EXPECT_GT(pf::Peak_Height(peaks[3]), 300.0f);
  EXPECT_EQ(pf::Peaks_Not_Shown(peaks, FP), (std::vector<int>{1, 2, 3}));
}

TEST(ModelGrowth, APeakFarBroaderThanItsNeighboursIsNamedForASplit) {
  // Narrow lines of FWHM 0.4 to 0.5; position, area, its deviation, FWHM.
  const std::vector<pf::Growth_Peak> lines = {{20.0f, 500.0f, 10.0f, 0.40f, 0.3f},
                                              {22.0f, 300.0f, 10.0f, 0.42f, 0.3f},
                                              {24.0f, 800.0f, 20.0f, 0.44f, 0.3f},
                                              {26.0f, 400.0f, 10.0f, 0.46f, 0.3f},
                                              {28.0f, 600.0f, 10.0f, 0.50f, 0.3f}};
  auto with_lines = [&](const std::vector<pf::Growth_Peak>& more) { return with(lines, more, lines.size()); };
  const std::vector<Naming_Case> cases = {
      {"lines of the resolution alone", lines, {}, {}},
      {"a peak 2.6 times as broad", with_lines({{25.0f, 900.0f, 60.0f, 1.15f, 0.0f}}), {}, {5}},
      {"its area 8 deviations out", with_lines({{25.0f, 480.0f, 60.0f, 1.15f, 0.0f}}), {}, {5}},
      {"its area 4 deviations out", with_lines({{25.0f, 240.0f, 60.0f, 1.15f, 0.0f}}), {}, {}},
      {"1.8 times as broad", with_lines({{25.0f, 900.0f, 60.0f, 0.80f, 0.0f}}), {}, {}},
      {"split before", with_lines({{25.0f, 900.0f, 60.0f, 1.15f, 0.0f}}), {25.1f}, {}},
      {"split before elsewhere", with_lines({{25.0f, 900.0f, 60.0f, 1.15f, 0.0f}}), {27.0f}, {5}},
      // The peak's own width does not count among its neighbours'; the
      // broadest against them first.
      {"two broad peaks", with_lines({{21.0f, 900.0f, 60.0f, 1.0f, 0.0f}, {25.0f, 900.0f, 60.0f, 1.3f, 0.0f}}), {},
       {6, 5}},
      // Broad lines among broad lines (a nanocrystalline sample): none.
      {"all broad", {{20.0f, 500.0f, 10.0f, 1.4f, 0.3f}, {22.0f, 500.0f, 10.0f, 1.5f, 0.3f},
                     {24.0f, 500.0f, 10.0f, 1.6f, 0.3f}, {26.0f, 500.0f, 10.0f, 1.5f, 0.3f}}, {}, {}},
  };
  // Points whose noise is 50 counts: the tops of these broad peaks (196
  // counts for the one of area 240) stand under 5 deviations of it.
  const pf::Fit_Points_Type noisy = flat_window(50.0f);
  for (const Naming_Case& c : cases) EXPECT_EQ(pf::Peaks_Too_Broad(c.peaks, noisy, c.tried), c.named) << c.what;
  // A broad peak that stands out of noise of 14 counts (a top of 196) is
  // named for a split however loosely the fit ties its area: a line fitted
  // over two, its area shared with theirs, is told by its height.
  const std::vector<pf::Growth_Peak> loose = with_lines({{25.0f, 240.0f, 60.0f, 1.15f, 0.0f}});
  EXPECT_EQ(pf::Peaks_Too_Broad(loose, flat_window(14.0f), {}), (std::vector<int>{5}));
  EXPECT_TRUE(pf::Peaks_Too_Broad(loose, flat_window(45.0f), {}).empty());
}

TEST(ModelGrowth, TwoPeaksWhoseSumShowsNoDipAreNamedAsOne) {
  // Lines of the resolution (FWHM 0.4) two degrees apart, and pairs put
  // among them at 25 deg: position, area, its deviation, FWHM, mixing.
  const std::vector<pf::Growth_Peak> lines = {{20.0f, 500.0f, 10.0f, 0.40f, 0.3f},
                                              {22.0f, 300.0f, 10.0f, 0.40f, 0.3f},
                                              {28.0f, 600.0f, 10.0f, 0.40f, 0.3f},
                                              {30.0f, 400.0f, 10.0f, 0.40f, 0.3f}};
  auto with_lines = [&](const std::vector<pf::Growth_Peak>& more) { return with(lines, more, 2); };
  // A broadened line read as two tops: the halves 0.2 apart, each 0.5 wide.
  const pf::Growth_Peak lo{24.9f, 400.0f, 10.0f, 0.5f, 0.3f}, hi{25.1f, 400.0f, 10.0f, 0.5f, 0.3f};
  const std::vector<Naming_Case> cases = {
      {"lines of the resolution alone", lines, {}, {}},
      {"two halves of one line", with_lines({lo, hi}), {}, {2}},
      {"two lines with a dip between",
       with_lines({{24.75f, 400.0f, 10.0f, 0.4f, 0.3f}, {25.25f, 400.0f, 10.0f, 0.4f, 0.3f}}), {}, {}},
      // A weak line on the flank of a strong one shows no dip: the criterion
      // judges whether it pays.
      {"a shoulder", with_lines({{25.0f, 800.0f, 10.0f, 0.4f, 0.3f}, {25.35f, 80.0f, 10.0f, 0.4f, 0.3f}}), {}, {2}},
      {"tried before", with_lines({lo, hi}), {25.05f}, {}},
      {"tried before elsewhere", with_lines({lo, hi}), {27.0f}, {2}},
      {"an area of 0", with_lines({lo, {25.1f, 0.0f, 10.0f, 0.5f, 0.3f}}), {}, {}},
      // The closest against the FWHM near them first.
      {"two pairs",
       with_lines({{24.0f, 400.0f, 10.0f, 0.5f, 0.3f}, {24.25f, 400.0f, 10.0f, 0.5f, 0.3f},
                   {25.9f, 400.0f, 10.0f, 0.5f, 0.3f}, {26.0f, 400.0f, 10.0f, 0.5f, 0.3f}}),
       {}, {4, 2}},
  };
  for (const Naming_Case& c : cases) EXPECT_EQ(pf::Peaks_Unresolved(c.peaks, c.tried), c.named) << c.what;
}

TEST(ModelGrowth, ABendOfTheBackgroundGetsAPointAndAFlatOneNone) {
  // Background points at 10 and 30 only; the background has a hump of 40
  // counts about 20 (three deviations a point, tens over the stretch).
  auto model = [](double x) { return 200.0 + peak(x, 14.0, 2000.0, 0.3) + 0.0 * x; };
  auto hump = [&](double x) { return model(x) + 40.0 * std::exp(-std::pow((x - 20.0) / 3.0, 2.0)); };
  const std::vector<pf::Growth_Peak> one = {{14.0f, 800.0f, 8.0f, 0.3f, 0.5f}};
  const auto knots = pf::Background_In_Residual({10.0f, 30.0f}, one, window(hump, model));
  ASSERT_EQ(knots.size(), 1u);
  EXPECT_NEAR(knots[0].x, 20.0f, 2.6f);
  EXPECT_GT(knots[0].height, 215.0f);
  EXPECT_TRUE(pf::Background_In_Residual({10.0f, 30.0f}, one, window(model, model)).empty());
}

TEST(ModelGrowth, ACoarseBackgroundLineGetsPointsOffThePeaks) {
  auto model = [](double x) { return 200.0 + peak(x, 14.0, 2000.0, 0.3) + peak(x, 22.0, 1200.0, 0.3); };
  const pf::Fit_Points_Type FP = window(model, model);
  const auto add = pf::Background_For_Gaps({10.0f, 30.0f}, {200.0f, 200.0f}, fitted, FP, 4.0f);
  ASSERT_EQ(add.size(), 4u);  // a point each 4 deg at most
  for (const auto& a : add) {
    EXPECT_GT(std::fabs(a.x - 14.0f), 0.6f) << a.x;  // outside every core (2 FWHM)
    EXPECT_GT(std::fabs(a.x - 22.0f), 0.6f) << a.x;
    EXPECT_FLOAT_EQ(a.height, 200.0f);
  }
  EXPECT_TRUE(pf::Background_For_Gaps({10.0f, 30.0f}, {200.0f, 200.0f}, fitted, FP, 25.0f).empty());
}

}  // namespace
