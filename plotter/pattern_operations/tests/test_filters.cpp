// The five-point filter against scipy's Savitzky-Golay filter, the Fourier
// window filter against its numpy transcription and on pure tones, and the
// derivative peak detector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/pattern_operations/smoothing.h"
#include "plotter/plot_state/point_tables.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using qv::lib::Vector_View;

// QV_TEST_DATA_DIR comes from the build as a string literal; wrapping it in std::string makes the
// + operators join text.
std::string data(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

// y and scipy run in parallel: index i is the same point in both, because read_sg5 pushes one
// value to each per pair read.
struct Sg5_Case {
  std::string name;
  std::vector<float> y;
  std::vector<double> scipy;
};

// Parses one leading word, five coefficients, then records of a word, a name, a count n and n
// pairs. The coefficients are appended, so coeffs must arrive empty. If the file cannot be opened
// the expectation is logged, zeros are pushed and no cases come back, which the caller's size
// check then stops on.
std::vector<Sg5_Case> read_sg5(std::vector<double>& coeffs) {
  std::ifstream in(data("sg5.txt"));
  EXPECT_TRUE(in) << "sg5.txt";
  std::vector<Sg5_Case> cases;
  std::string word;
  in >> word;
  for (int k = 0; k < 5; ++k) {
    double c = 0;
    in >> c;
    coeffs.push_back(c);
  }
  while (in >> word) {
    Sg5_Case c;
    int n = 0;
    in >> c.name >> n;
    for (int i = 0; i < n; ++i) {
      // Reading text and converting it with strtof rounds y once, straight to the float the filter
      // sees, while the reference keeps double precision.
      std::string a, b;
      in >> a >> b;
      c.y.push_back(std::strtof(a.c_str(), nullptr));
      c.scipy.push_back(std::strtod(b.c_str(), nullptr));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// Gives 0 for an empty vector. A NaN element is passed over, since std::max keeps m when the
// comparison with NaN is false.
double max_abs(const std::vector<float>& v) {
  double m = 0;
  for (float x : v) m = std::max(m, std::fabs(static_cast<double>(x)));
  return m;
}

// Every interior point within 2e-7 of the largest |y| of scipy's filter,
// the two points at each end unchanged. `perturb` shifts one reference value
// to show that the comparison can fail.
int sg5_mismatches(const Sg5_Case& c, double perturb) {
  // The filter works in place, so it gets a copy and c.y remains as the original for the scale and
  // for the check of the ends.
  std::vector<float> y = c.y;
  po::Smooth_SG5(y);
  std::vector<double> ref = c.scipy;
  // The middle index is an interior point from five values up (5 / 2 = 2), so cases need at least
  // five points for the shift to be noticed.
  ref[ref.size() / 2] += perturb;
  const double tol = 2e-7 * max_abs(c.y);
  const std::size_t n = y.size();
  int bad = 0;
  // Writing i + 2 < n instead of i < n - 2 keeps the unsigned arithmetic from wrapping on very
  // short input.
  for (std::size_t i = 2; i + 2 < n; ++i) bad += std::fabs(y[i] - ref[i]) > tol;
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, n - 2, n - 1}) bad += y[i] != c.y[i];
  return bad;
}

TEST(FivePointFilter, EqualsScipySavgolAtEveryInteriorPoint) {
  std::vector<double> coeffs;
  const auto cases = read_sg5(coeffs);
  ASSERT_EQ(cases.size(), 2u);
  // The integer weights sum to 35, the divisor of the formula, so the coefficients in the file
  // must already be on that scale and not be fractions.
  const double ours[5] = {-3, 12, 17, 12, -3};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(coeffs[static_cast<std::size_t>(k)], ours[k], 1e-9);
  for (const auto& c : cases) {
    EXPECT_EQ(sg5_mismatches(c, 0.0), 0) << c.name;
    // The shift is 50 times the tolerance of 2e-7, so rounding noise cannot hide it; it needs a
    // profile that is not all zero.
    EXPECT_GT(sg5_mismatches(c, 1e-5 * max_abs(c.y)), 0) << c.name << ": a perturbed reference must fail";
  }
}

TEST(FivePointFilter, CubicsPassShortArraysStayStridesSkip) {
  // Polynomials of degree 0 to 3 in the index pass unchanged.
  const double poly[][4] = {{7, 0, 0, 0}, {1, -2.5, 0, 0}, {3, 0.5, -0.25, 0}, {-2, 1, 0.1, -0.02}};
  for (const auto& p : poly) {
    std::vector<float> y(40);
    // Horner's form of the cubic. For the last row at i = 10: 0.1 - 0.2 = -0.1, then 1 - 1 = 0,
    // then -2 + 0 = -2.
    for (int i = 0; i < 40; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(p[0] + i * (p[1] + i * (p[2] + i * p[3])));
    const std::vector<float> before = y;
    po::Smooth_SG5(y);
    for (std::size_t i = 0; i < y.size(); ++i)
      EXPECT_NEAR(y[i], before[i], 1e-6 * std::max(1.0, std::fabs(static_cast<double>(before[i])))) << i;
  }
  // Four values: nothing changes; five: only the middle one.
  std::vector<float> four = {1, 9, -4, 2};
  po::Smooth_SG5(four);
  EXPECT_EQ(four, (std::vector<float>{1, 9, -4, 2}));
  std::vector<float> five = {0, 0, 35, 0, 0};
  po::Smooth_SG5(five);
  // Index 2 alone has two neighbours on each side, and 17 * 35 / 35 gives back the centre weight
  // exactly.
  EXPECT_EQ(five, (std::vector<float>{0, 0, 17, 0, 0}));
  // A stride-2 view smooths every other element and leaves the others.
  std::vector<float> both(20);
  // The odd slots hold 101 to 119 and the even ones 0 to 4, so a filter that ignored the stride
  // would mix in values far too large or overwrite the markers.
  for (int i = 0; i < 20; ++i) both[static_cast<std::size_t>(i)] = (i % 2) ? 100.0f + i : static_cast<float>((i * 7) % 5);
  std::vector<float> even;
  for (int i = 0; i < 20; i += 2) even.push_back(both[static_cast<std::size_t>(i)]);
  std::vector<float> expected = even;
  po::Smooth_SG5(expected);
  // The view has 10 elements at step 2, that is indices 0, 2, ... 18. It must agree bit for bit
  // with the same values smoothed as a contiguous array.
  po::Smooth_SG5(Vector_View<float>(both.data(), 10, 2));
  for (int i = 0; i < 20; ++i) {
    const float want = (i % 2) ? 100.0f + static_cast<float>(i) : expected[static_cast<std::size_t>(i / 2)];
    EXPECT_EQ(both[static_cast<std::size_t>(i)], want) << i;
  }
  // A long array crosses the filter's internal blocks: the same as the
  // formula applied from a copy.
  std::vector<float> longer(5000);
  // The values are integers below 1013 (0, 828, 643, 458, ...), so the weighted sums are exact in
  // float and the division is the single rounding. That is why exact equality can be asked for
  // below.
  for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<float>((i * 7919) % 1013);
  // The formula needs the unsmoothed neighbours; reading them from the filtered array would feed
  // results back into later points.
  const std::vector<float> copy = longer;
  po::Smooth_SG5(longer);
  for (std::size_t i = 2; i + 2 < copy.size(); ++i)
    ASSERT_EQ(longer[i], (-3.0f * copy[i - 2] + 12.0f * copy[i - 1] + 17.0f * copy[i] + 12.0f * copy[i + 1] -
                          3.0f * copy[i + 2]) / 35.0f) << i;
}

TEST(FivePointFilter, NonFiniteValuesReachOnlyTheirNeighbours) {
  std::vector<float> y(30, 10.0f);
  y[15] = std::numeric_limits<float>::quiet_NaN();
  y[3] = std::numeric_limits<float>::infinity();
  po::Smooth_SG5(y);
  for (int i = 0; i < 30; ++i) {
    // The NaN at 15 reaches 13 to 17. The infinity at 3 would reach 1 to 5, but point 1 is an end
    // point and is left unchanged, hence the lower bound 2.
    const bool near = std::abs(i - 15) <= 2 || (i >= 2 && i <= 5);
    EXPECT_EQ(std::isfinite(y[static_cast<std::size_t>(i)]), !near) << i;
  }
}

// One run of the Fourier filter: n is the length of the profile, pts the window width, and points
// holds pairs of a 1-based index and its reference value. max_abs scales the tolerance.
struct Filter_Case {
  int n = 0, pts = 0;
  double max_abs = 0;
  std::vector<std::pair<int, double>> points;
};

// Fills pool with the shared input and returns the cases that use it. Each case filters the first
// n floats of the pool, so n may not exceed 4097. The floats are read as raw bytes and must be in
// the machine's own format.
std::vector<Filter_Case> read_fourier(std::vector<float>& pool) {
  std::ifstream bin(data("fourier_input.f32"), std::ios::binary);
  EXPECT_TRUE(bin) << "fourier_input.f32";
  pool.resize(4097);
  bin.read(reinterpret_cast<char*>(pool.data()), static_cast<std::streamsize>(pool.size() * sizeof(float)));
  std::ifstream in(data("fourier.txt"));
  std::vector<Filter_Case> cases;
  std::string word;
  while (in >> word) {
    Filter_Case c;
    int count = 0;
    in >> c.n >> c.pts >> count >> c.max_abs;
    for (int k = 0; k < count; ++k) {
      int i = 0;
      double v = 0;
      in >> i >> v;
      c.points.emplace_back(i, v);
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

int filter_mismatches(const Filter_Case& c, const std::vector<float>& pool, double perturb) {
  std::vector<float> y(pool.begin(), pool.begin() + c.n);
  po::Fourier_Smoothing_Filter(y, c.n, static_cast<float>(c.pts));
  int bad = 0;
  for (std::size_t k = 0; k < c.points.size(); ++k) {
    const auto& [i, v] = c.points[k];
    // Only the middle listed point is shifted. The caller's 3e-5 is three times the tolerance, so
    // a true error of up to 1e-5 the other way still leaves 2e-5 and a mismatch.
    const double ref = v + (k == c.points.size() / 2 ? perturb : 0.0);
    // The negated <= counts a NaN result as a mismatch, which a plain > would let through. The - 1
    // turns the file's index into a 0-based one.
    bad += !(std::fabs(y[static_cast<std::size_t>(i - 1)] - ref) <= 1e-5 * c.max_abs);
  }
  return bad;
}

TEST(FourierWindowFilter, EqualsTheNumpyFilterOfItsNineSteps) {
  std::vector<float> pool;
  const auto cases = read_fourier(pool);
  ASSERT_EQ(cases.size(), 15u);
  for (const auto& c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " pts " + std::to_string(c.pts));
    EXPECT_EQ(filter_mismatches(c, pool, 0.0), 0);
    EXPECT_GT(filter_mismatches(c, pool, 3e-5 * c.max_abs), 0) << "a perturbed reference must fail";
  }
}

TEST(FourierWindowFilter, ToneIsScaledByTheWindowWeight) {
  // n = 1000: m = 2048, L = 1024. Away from the ends (20 windows) a tone of
  // k cycles per L points comes out times max(0, 1 - (k pts / 2L)^2).
  const int n = 1000, L = 1024;
  const float pts = 5.0f;
  // The weights for these k are about 0.990, 0.762, 0.270 and 0. The last has 450 * 5 / 2048 =
  // 1.099, past the window's zero, and so exercises the clamp.
  for (int k : {40, 200, 350, 450}) {
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * M_PI * k * i / L));
    const std::vector<float> in = y;
    po::Fourier_Smoothing_Filter(y, n, pts);
    const double g = std::max(0.0, 1.0 - std::pow(k * pts / (2.0 * L), 2));
    for (int i = 100; i < n - 100; ++i)
      ASSERT_NEAR(y[static_cast<std::size_t>(i)], g * in[static_cast<std::size_t>(i)], 1e-4) << "k " << k << " i " << i;
  }
}

TEST(FourierWindowFilter, ShortProfilesAndNonFiniteWindows) {
  std::vector<float> one = {5.0f};
  po::Fourier_Smoothing_Filter(one, 1, 5.0f);
  EXPECT_EQ(one[0], 5.0f);
  std::vector<float> two = {3.0f, 8.0f};
  po::Fourier_Smoothing_Filter(two, 2, 5.0f);
  EXPECT_EQ(two, (std::vector<float>{8.0f, 8.0f}));
  std::vector<float> y(50, 1.0f);
  // An infinite window width must leave the profile as it was.
  po::Fourier_Smoothing_Filter(y, 50, std::numeric_limits<float>::infinity());
  EXPECT_EQ(y, std::vector<float>(50, 1.0f));
  // A finite profile stays finite; a NaN spreads only through the transform
  // of its own profile.
  std::vector<float> z(64, 2.0f);
  po::Fourier_Smoothing_Filter(z, 64, 3.0f);
  for (float v : z) EXPECT_TRUE(std::isfinite(v));
}

// ---- Derivative peak detection -------------------------------------------------

ps::Diffraction_Pattern_Type peaks_pattern(int n, const std::vector<double>& centres) {
  ps::Diffraction_Pattern_Type p;
  p.npts = n;
  p.has_x = p.has_y = true;
  for (int i = 0; i < n; ++i) {
    double y = 20.0;
    // Centres and the width of 1.5 are in points, not in x. Centre 50 lies at x = 15, each peak
    // rises 1000 above a background of 20.
    for (double c : centres) y += 1000.0 * std::exp(-0.5 * std::pow((i - c) / 1.5, 2));
    p.x.push_back(10.0f + 0.1f * static_cast<float>(i));
    p.y.push_back(static_cast<float>(y));
  }
  return p;
}

TEST(DerivativePeaks, FindsPeaksAccumulatesAndStopsAtTheTableLimit) {
  // The detector appends to this global list, so it is emptied before any count is checked.
  ps::Selected_Peak_List = ps::Selected_Peak_List_Type{};
  const auto p = peaks_pattern(200, {50.0, 120.4});
  int status = 1;
  std::string message;
  po::Detect_Peaks_Derivative(p, 0.0f, 100.0f, status, message);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(ps::Selected_Peak_List.count, 2);
  EXPECT_FLOAT_EQ(ps::Selected_Peak_List.peak[0].position, p.x[50]);
  EXPECT_FLOAT_EQ(ps::Selected_Peak_List.peak[1].position, p.x[120]);
  // The centre 120.4 falls between samples, and the reported peak is the nearest sample, about 985
  // high, not an interpolated top of 1020.
  EXPECT_FLOAT_EQ(ps::Selected_Peak_List.peak[1].intensity, p.y[120]);
  // A second call adds to the list.
  po::Detect_Peaks_Derivative(p, 0.0f, 100.0f, status, message);
  EXPECT_EQ(ps::Selected_Peak_List.count, 4);

  // The messages of the window.
  struct Row {
    float lo, hi;
    const char* message;
  };
  // x runs from 10 to 29.9, so the first two windows miss it on either side. 12 to 12.85 holds
  // points 20 to 28, which is nine; 12.95 takes in point 29 as the tenth.
  const Row rows[] = {{40.0f, 50.0f, "Zone of peak detection out of range"},
                      {0.0f, 9.0f, "Zone of peak detection out of range"},
                      {12.0f, 12.85f, "Number of points < 10"}};
  for (const Row& r : rows) {
    po::Detect_Peaks_Derivative(p, r.lo, r.hi, status, message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, r.message);
  }
  // Ten points in the window are enough to be looked at.
  po::Detect_Peaks_Derivative(p, 12.0f, 12.95f, status, message);
  EXPECT_EQ(status, 0);

  // 301 peaks: 300 kept, "Max num. peaks".
  ps::Selected_Peak_List = ps::Selected_Peak_List_Type{};
  std::vector<double> many;
  // Peaks 12 points apart are eight widths from each other and stay separate. The last centre is
  // 3610, inside the 3632 points.
  for (int k = 0; k < 301; ++k) many.push_back(10.0 + 12.0 * k);
  const auto q = peaks_pattern(12 * 301 + 20, many);
  po::Detect_Peaks_Derivative(q, 0.0f, 1.0e6f, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Max num. peaks");
  EXPECT_EQ(ps::Selected_Peak_List.count, 300);
  // Entry 299 is the peak at index 3598, so the first 300 in order of x are kept and the one at
  // 3610 is dropped.
  EXPECT_FLOAT_EQ(ps::Selected_Peak_List.peak[299].position, q.x[10 + 12 * 299]);
}

}  // namespace
