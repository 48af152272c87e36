// The noise of a pattern without sigmas: the gain of its counting noise from
// the scatter of Poisson counts scaled to other units, why a peak's top is
// kept out of it (or taken out by a model), and the variances it gives.
#include <gtest/gtest.h>

#include <cmath>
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
    EXPECT_EQ(pd::Gain_Rescales(g), c != 1.0f);
  }
  EXPECT_EQ(pd::Counting_Gain(std::vector<float>(11, 5.0f), {}), 0.0f);  // nine triples: not told
  for (float g : {0.0f, -3.0f, 0.5f, 2.0f}) EXPECT_FALSE(pd::Gain_Rescales(g)) << g;
  for (float g : {0.49f, 2.01f}) EXPECT_TRUE(pd::Gain_Rescales(g)) << g;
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
