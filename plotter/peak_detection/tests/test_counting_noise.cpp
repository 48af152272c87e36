// The noise of a pattern without sigmas: the gain of its counting noise from
// the scatter of Poisson counts scaled to other units, why a peak's top is
// kept out of it (or taken out by a model), and the variances it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "plotter/peak_detection/counting_noise.h"

namespace {

namespace pd = qv::peak_detection;

// Poisson counts of a sloped background 100 to 300 over 2000 points, with a
// narrow peak 50,000 high (FWHM 5 points) at point 1000 when asked; the
// noise-free profile in `model`.
std::vector<float> counts(bool peak, std::vector<float>* model = nullptr) {
  std::mt19937 rng(20270101);
  std::vector<float> y;
  for (int i = 0; i < 2000; ++i) {
    double m = 100.0 + 0.1 * i;
    if (peak) m += 50000.0 * std::exp(-2.7725887 * (i - 1000) * (i - 1000) / 25.0);
    if (model) model->push_back(static_cast<float>(m));
    y.push_back(static_cast<float>(std::poisson_distribution<int>(m)(rng)));
  }
  return y;
}

// The points Dropout_Points flags, by index.
std::vector<int> flagged(const std::vector<float>& v, const std::vector<float>& var) {
  const std::vector<char> f = pd::Dropout_Points(v, var);
  std::vector<int> at;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i]) at.push_back(static_cast<int>(i));
  return at;
}

std::vector<float> times(std::vector<float> y, float c) {
  for (float& v : y) v *= c;
  return y;
}

TEST(CountingNoise, CountsInOtherUnitsGiveTheirGain) {
  const std::vector<float> y = counts(false);
  for (float c : {1.0f, 1000.0f, 0.001f, 1.0f / 3000.0f}) {
    SCOPED_TRACE(c);
    int triples = 0;
    const float g = pd::Counting_Gain(times(y, c), {}, &triples);
    EXPECT_GE(triples, 1990);  // all but the few beyond 3.5 deviations
    // Within three of its deviations, 2 / sqrt(1998) = 4.5 %.
    EXPECT_NEAR(g / c, 1.0f, 0.134f);
    EXPECT_EQ(pd::Gain_Rescales(g, triples), c != 1.0f);
  }
  EXPECT_EQ(pd::Counting_Gain(std::vector<float>(11, 5.0f), {}), 0.0f);  // nine triples: not told
  // Far from 1 the gain rescales, however few differences told it; near 1
  // only when they tell it apart from 1 (three of its deviations, 2 /
  // sqrt(triples) of it).
  const struct {
    float gain;
    int triples;
    bool rescales;
  } gains[] = {{0.0f, 1000, false}, {-3.0f, 1000, false}, {1.2f, 100000, false}, {0.82f, 100000, false},
               {1.3f, 100, false},   {1.3f, 1000, true},  {1.8f, 1000, true},   {0.75f, 1000, true},
               {1.6f, 50, false},    {0.49f, 10, true},   {2.01f, 10, true},    {1.9f, 0, false}};
  for (const auto& c : gains) EXPECT_EQ(pd::Gain_Rescales(c.gain, c.triples), c.rescales) << c.gain << " " << c.triples;
}

// The top of a strong narrow peak curves more between three points than the
// noise scatters: the points outside the peak, or the residuals of its
// model at every point, tell the gain of the background's counts.
TEST(CountingNoise, PointsOutsideAPeakOrItsResidualsTellTheGain) {
  std::vector<float> model;
  const std::vector<float> y = times(counts(true, &model), 1000.0f);
  std::vector<char> use(y.size(), 1);
  for (int i = 985; i <= 1015; ++i) use[static_cast<std::size_t>(i)] = 0;
  EXPECT_NEAR(pd::Counting_Gain(y, use) / 1000.0f, 1.0f, 0.14f);
  std::vector<float> residuals(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) residuals[i] = y[i] - 1000.0f * model[i];
  int triples = 0;
  EXPECT_NEAR(pd::Counting_Gain(y, {}, &triples, &residuals) / 1000.0f, 1.0f, 0.134f);
  EXPECT_GE(triples, 1990);
}

TEST(CountingNoise, VariancesThatAreTheCountsAndThoseOfAGain) {
  const std::vector<float> y = {0.0f, 12.0f, -3.0f, 1e6f};
  EXPECT_TRUE(pd::Variances_Are_Counts(y, {0.0f, 12.0f, 3.0f, 1e6f}));
  EXPECT_FALSE(pd::Variances_Are_Counts(y, {0.0f, 12.0f, 3.0f, 1.0001e6f}));  // a sigma column
  EXPECT_FALSE(pd::Variances_Are_Counts(y, {0.0f, 12.0f, 3.0f}));
  EXPECT_FALSE(pd::Variances_Are_Counts({}, {}));
  // g |y|, and a point of no counts has the variance of one count, g^2.
  EXPECT_FLOAT_EQ(pd::Counting_Variance(2500.0f, 1000.0f), 2.5e6f);
  EXPECT_FLOAT_EQ(pd::Counting_Variance(-0.004f, 0.001f), 4e-6f);
  EXPECT_FLOAT_EQ(pd::Counting_Variance(0.0f, 0.001f), 1e-6f);
}

}  // namespace

namespace {

// Poisson counts of a constant level over n points.
std::vector<float> flat_counts(int n, double level, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<float> y;
  for (int i = 0; i < n; ++i) y.push_back(static_cast<float>(std::poisson_distribution<int>(level)(rng)));
  return y;
}

}  // namespace

// The forms other programs hand a pattern over: counts as they are (a gain
// of 1, nothing rescaled); less a background of 400 counts (values about 0,
// their variance the background's: an offset a of about 400); a 3-point
// moving average (each point a third of the variance, and neighbours
// sharing their counts: the variance of a mean of points as that of the
// counts, kappa g about 1 on the points' own scale); a pattern interpolated
// onto half its step (every other point the mean of its neighbours: kappa 2
// on the counts' gain). The correlation is told on flagged points only.
TEST(CountingNoise, TheFormsOfAPatternGiveTheNoiseOfItsCounts) {
  const std::vector<float> y = flat_counts(4000, 400.0, 20270102);
  const std::vector<char> all(y.size(), 1);
  pd::Noise_Model m = pd::Measure_Noise(y, all);
  EXPECT_NEAR(m.gain, 1.0f, 0.1f);
  EXPECT_EQ(m.offset, 0.0f);
  EXPECT_EQ(m.correlation, 1.0f);
  EXPECT_FALSE(pd::Noise_Rescales(m, y));

  std::vector<float> less(y);
  for (float& v : less) v -= 400.0f;
  m = pd::Measure_Noise(less, all);
  EXPECT_NEAR(m.offset + m.gain * 0.0f, 400.0f, 60.0f);
  EXPECT_TRUE(pd::Noise_Rescales(m, less));
  EXPECT_NEAR(m.variance(0.0f), 400.0f, 60.0f);

  std::vector<float> smooth(y);
  for (std::size_t i = 1; i + 1 < y.size(); ++i) smooth[i] = (y[i - 1] + y[i] + y[i + 1]) / 3.0f;
  m = pd::Measure_Noise(smooth, all);
  EXPECT_NEAR(m.gain, 1.0f / 13.5f, 0.02f);  // the second differences of a mean of three
  EXPECT_NEAR(m.variance(400.0f) / 400.0f, 1.0f, 0.3f);
  EXPECT_TRUE(pd::Noise_Rescales(m, smooth));
  // Without flags the peaks' curvature would take the place of the
  // correlation: it is not told.
  EXPECT_EQ(pd::Measure_Noise(smooth, {}).correlation, 1.0f);

  std::vector<float> half;
  for (std::size_t i = 0; i + 1 < y.size(); ++i) {
    half.push_back(y[i]);
    half.push_back(0.5f * (y[i] + y[i + 1]));
  }
  m = pd::Measure_Noise(half, {});
  EXPECT_NEAR(m.gain, 1.0f, 0.1f);
  EXPECT_EQ(m.correlation, 2.0f);
  EXPECT_TRUE(pd::Noise_Rescales(m, half));
  // The same in other units with the peaks' stretches left out, as the
  // fitter and the detection leave them: gaps of odd and even lengths do
  // not hide which points are the pattern's own.
  std::vector<float> scaled(half);
  for (float& v : scaled) v *= 0.01f;
  std::vector<char> off_peaks(half.size(), 1);
  for (std::size_t start = 300, len = 17; start + len < half.size(); start += 611, len = len == 17 ? 24 : 17)
    std::fill_n(off_peaks.begin() + static_cast<std::ptrdiff_t>(start), len, 0);
  m = pd::Measure_Noise(scaled, off_peaks);
  EXPECT_NEAR(m.gain, 0.01f, 0.001f);
  EXPECT_GE(m.correlation, 2.0f);
  EXPECT_TRUE(pd::Noise_Rescales(m, scaled));
  EXPECT_NEAR(m.variance(4.0f) / 4.0f, 0.02f, 0.004f);  // twice a count's, as the counts' own
}

// Dead channels and dropouts: points that stand far below every point
// around them, alone or in runs of up to three, wherever they fall (on the
// background or on a peak), and longer stretches of next to nothing, inside
// (a gap between a detector's modules) or at the ends. A valley between two
// peaks, however sharp, never falls below the background beside them.
TEST(CountingNoise, DropoutsAreThePointsNoCountGives) {
  std::vector<float> y = counts(true);
  // Two sharp lines 4 points apart (FWHM 2.5 points, 20,000 high): the
  // point between them is thousands of counts under its neighbours.
  for (int i = 1190; i <= 1215; ++i)
    for (int c : {1200, 1204})
      y[static_cast<std::size_t>(i)] += 20000.0f * std::exp(-2.7725887f * float((i - c) * (i - c)) / 6.25f);
  ASSERT_GT(std::min(y[1201], y[1203]) - y[1202], 4000.0f);
  EXPECT_EQ(flagged(y, {}), std::vector<int>{});

  struct Case {
    const char* what;
    std::vector<int> zeros;  // the points set to 0
    std::vector<int> found;
  };
  const Case cases[] = {
      {"one dead channel", {400}, {400}},
      {"a run of three", {700, 701, 702}, {700, 701, 702}},
      {"a gap of twelve between a detector's modules", {1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1511},
       {1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1511}},
      {"the peak's top", {1000}, {1000}},
      {"two five points apart", {1600, 1605}, {1600, 1605}},
      {"a single point at either end", {0, 1999}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> d = y;
    for (int i : c.zeros) d[static_cast<std::size_t>(i)] = 0.0f;
    EXPECT_EQ(flagged(d, {}), c.found);
    // In other units with the variances of their gain, the same points.
    std::vector<float> var;
    for (float& v : d) {
      v *= 1000.0f;
      var.push_back(1000.0f * std::max(v, 1000.0f));
    }
    EXPECT_EQ(flagged(d, var), c.found);
  }
  // A row of twelve sharp lines 5 points apart (FWHM 2 points), on no
  // background the stretch shows: their valleys are no dropouts.
  std::vector<float> comb = y;
  for (int i = 1300; i < 1380; ++i)
    for (int c = 1310; c < 1370; c += 5)
      comb[static_cast<std::size_t>(i)] += 20000.0f * std::exp(-2.7725887f * float((i - c) * (i - c)) / 4.0f);
  EXPECT_EQ(flagged(comb, {}), std::vector<int>{});

  // A range padded with zeros at either end is no measurement; the first
  // points on a rising background, or on a peak's foot, are.
  {
    std::vector<float> d = y;
    std::fill_n(d.begin(), 30, 0.0f);
    std::fill_n(d.end() - 5, 5, 0.0f);
    std::vector<int> ends;
    for (int i = 0; i < 30; ++i) ends.push_back(i);
    for (int i = 1995; i < 2000; ++i) ends.push_back(i);
    EXPECT_EQ(flagged(d, {}), ends);
    // A pattern that starts on the foot of a broad line 100,000 high (FWHM
    // 40 points, its centre 60 points in), and one that starts on a narrow
    // line's flank, where the counts grow sevenfold in five points.
    std::vector<float> broad(400), narrow(y.begin() + 996, y.end());
    for (int i = 0; i < 400; ++i)
      broad[static_cast<std::size_t>(i)] = 200.0f + 100000.0f * std::exp(-2.7725887f * float((i - 60) * (i - 60)) / 1600.0f);
    EXPECT_EQ(flagged(broad, {}), std::vector<int>{});
    EXPECT_EQ(flagged(narrow, {}), std::vector<int>{});
  }

  // Four points at 40 % of the background are not nothing: kept.
  {
    std::vector<float> d = y;
    for (int i = 1500; i < 1504; ++i) d[static_cast<std::size_t>(i)] *= 0.4f;
    EXPECT_EQ(flagged(d, {}), std::vector<int>{});
  }

  // A drop to 40 % on the peak's flank stands above the background: kept.
  std::vector<float> d = y;
  d[1003] *= 0.4f;
  EXPECT_EQ(flagged(d, {}), std::vector<int>{});

  // Values about a subtracted background, of variance 900: a point at -500
  // is a dropout, one at -90 is noise.
  std::vector<float> flat(500), var(500, 900.0f);
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 30.0f);
  for (float& v : flat) v = noise(rng);
  flat[200] = -500.0f;
  flat[300] = -90.0f;
  // Beside two broad lines that rise from it in one step, a stretch of
  // such values below 0 is their valley.
  for (int i = 350; i < 450; ++i)
    if (i < 395 || i > 399) flat[static_cast<std::size_t>(i)] += 2000.0f;
  EXPECT_EQ(flagged(flat, var), std::vector<int>{200});

  // Patterns too short to tell anything, and values or variances that are
  // no numbers: nothing flagged, as many flags as values.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(pd::Dropout_Points({500.0f, 0.0f, 500.0f}, {}), (std::vector<char>{0, 1, 0}));
  for (const std::vector<float>& v : {std::vector<float>{}, {0.0f}, {500.0f, 0.0f}, {500.0f, nan, 500.0f, 500.0f},
                                      {nan, nan, nan, nan, nan}}) {
    EXPECT_EQ(pd::Dropout_Points(v, {}), std::vector<char>(v.size(), 0));
    EXPECT_EQ(pd::Dropout_Points(v, std::vector<float>(v.size(), nan)), std::vector<char>(v.size(), 0));
  }
}

// Among few counts a dead channel reads 0 where the counts about it stand
// fewer than 8 deviations high: it is told by the chance that a channel
// that counts reads nothing there, which only counts of a few tens make
// too small. Zeros that counts of a few give are the pattern's own.
TEST(CountingNoise, NothingReadAmongFewCountsIsADeadChannel) {
  // Poisson counts of a background `level` over 2000 points, with a line
  // `height` high of FWHM `fwhm` points at point 1000.
  auto drawn = [](double level, double height, double fwhm) {
    std::mt19937 rng(20270103);
    std::vector<float> y;
    for (int i = 0; i < 2000; ++i) {
      const double m = level + height * std::exp(-2.7725887 * (i - 1000) * (i - 1000) / (fwhm * fwhm));
      y.push_back(m > 0 ? static_cast<float>(std::poisson_distribution<int>(m)(rng)) : 0.0f);
    }
    return y;
  };
  auto span = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
  };
  const std::vector<float> thirty = drawn(30, 3000, 8);
  ASSERT_EQ(flagged(thirty, {}), std::vector<int>{});
  struct Case {
    const char* what;
    std::vector<int> zeros;
    std::vector<int> found;
  };
  const Case cases[] = {
      {"one dead channel", {400}, {400}},
      {"a run of three", {700, 701, 702}, {700, 701, 702}},
      {"a gap of twelve", span(1500, 1512), span(1500, 1512)},
      {"the first 30 points", span(0, 30), span(0, 30)},
      {"a dead channel on the line", {1003}, {1003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> d = thirty;
    for (int i : c.zeros) d[static_cast<std::size_t>(i)] = 0.0f;
    EXPECT_EQ(flagged(d, {}), c.found);
    // The sigma column of sqrt(counts), and counts in other units with the
    // variances of their gain: the same points.
    std::vector<float> var, scaled;
    for (float v : d) {
      var.push_back(v);
      scaled.push_back(1000.0f * v);
    }
    EXPECT_EQ(flagged(d, var), c.found);
    for (float& v : var) v = 1000.0f * std::max(1000.0f * v, 1000.0f);
    EXPECT_EQ(flagged(scaled, var), c.found);
  }

  // Five counts a point: a zero is once in 150 points, three in a row once
  // in 3 million; neither is taken. Nor are the zeros of one or two counts a
  // point, with a line among them.
  {
    std::vector<float> five = drawn(5, 500, 8);
    for (int i : {400, 700, 701, 702}) five[static_cast<std::size_t>(i)] = 0.0f;
    EXPECT_EQ(flagged(five, {}), std::vector<int>{});
    EXPECT_EQ(flagged(drawn(1.5, 200, 8), {}), std::vector<int>{});
  }
  // No background at all: the zeros before a strong broad line (FWHM 20
  // points), whose foot rises from them over a few points, are its own.
  EXPECT_EQ(flagged(drawn(0, 100000, 20), {}), std::vector<int>{});
  // Two sharp lines (FWHM 2 points) 4 points apart on a background of 3:
  // the point between them that reads 0 lies on that background.
  {
    std::vector<float> pair(400, 3.0f);
    for (int i = 190; i <= 214; ++i)
      for (int c : {200, 204})
        pair[static_cast<std::size_t>(i)] += std::round(2000.0f * std::exp(-2.7725887f * float((i - c) * (i - c)) / 4.0f));
    pair[202] = 0.0f;
    EXPECT_EQ(flagged(pair, {}), std::vector<int>{});
  }
}
