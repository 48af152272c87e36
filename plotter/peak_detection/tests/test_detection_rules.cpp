// The detection's rules on small hand-made cases: the window, the segments,
// the tests against the background and the K-alpha2 companions, the
// satellites profile, the files and their failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "library/math/splines.h"
#include "plotter/peak_detection/peak_detection.h"

namespace {

using namespace qv;
namespace pd = qv::peak_detection;
namespace fs = std::filesystem;
using Pattern = diffraction_patterns::Diffraction_Pattern_Type;

constexpr const char* Too_Low = " The number of determined background points is too low, peak search impossible!";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Two Gaussian peaks on a flat background of 100, 0.02 steps from 10 to 30.
Pattern two_peaks() {
  Pattern p;
  for (int i = 0; i <= 1000; ++i) {
    const float x = 10.0f + 0.02f * static_cast<float>(i);
    const float y = 100.0f + 1000.0f * std::exp(-std::pow((x - 15.0f) / 0.06f, 2.0f)) +
                    400.0f * std::exp(-std::pow((x - 24.0f) / 0.06f, 2.0f));
    p.x.push_back(x);
    p.y.push_back(y);
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = true;
  p.file_name = "two_peaks.dat   ";
  p.instrument = "XYDATA";
  return p;
}

class Rules : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = old_ / ("scratch_detection_rules_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    pd::Detection_Settings = pd::Detection_Conditions{};
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    pd::Detection_Settings = pd::Detection_Conditions{};
    pd::Detection_Work.clear();
  }
  fs::path old_, dir_;
};

TEST_F(Rules, TooFewPointsOrNoUsableValuesAreRefused) {
  const Pattern good = two_peaks();
  struct Case {
    const char* what;
    Pattern p;
    float xmin, xmax;
  };
  Pattern three = good, nan = good, inf = good, falling = good, constant = good, zeros = good;
  nan.y[300] = std::numeric_limits<float>::quiet_NaN();
  inf.y[10] = std::numeric_limits<float>::infinity();
  falling.x[400] = falling.x[398];
  constant.y.assign(constant.y.size(), 120.0f);
  zeros.y.assign(zeros.y.size(), 0.0f);
  const std::string too_low = std::string(Too_Low) + " File: two_peaks.dat";
  const std::string same =
      " The counts are the same at every point of the window: no background or peak can be told! File: two_peaks.dat";
  struct Refusal {
    Case c;
    std::string message;
  };
  const std::vector<Refusal> cases = {
      {{"three points", three, 10.0f, 10.05f}, too_low},
      {{"nine points", three, 10.0f, 10.17f}, too_low},
      {{"no point", three, 40.0f, 10.0f}, too_low},
      {{"NaN intensity", nan, 10.0f, 30.0f}, too_low},
      {{"infinite intensity", inf, 10.0f, 30.0f}, too_low},
      {{"abscissae falling", falling, 10.0f, 30.0f}, too_low},
      {{"constant counts", constant, 10.0f, 30.0f}, same},
      {{"zeros", zeros, 10.0f, 30.0f}, same},
  };
  for (const auto& [c, message] : cases) {
    for (const char* mode : {"", "background"}) {
      pd::Detection_Result r;
      r.count = 42;
      pd::Detect_Background_Peaks(c.p, c.xmin, c.xmax, mode, r);
      EXPECT_TRUE(pd::Detection_Error) << c.what;
      EXPECT_EQ(pd::Detection_Message.trimmed(), message) << c.what;
      EXPECT_EQ(r.count, 42) << c.what;
      EXPECT_TRUE(r.positions.empty()) << c.what;
    }
  }
  EXPECT_FALSE(fs::exists("peak.aps"));
  EXPECT_FALSE(fs::exists("background.xy"));
}

TEST_F(Rules, WindowBeyondThePatternStartsAtItsFirstPoint) {
  const Pattern p = two_peaks();
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 50.0f, 20.0f, "", r);
  ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.positions[0], 15.0f, 0.005f);
}

TEST_F(Rules, PeaksAndFilesOfACleanPattern) {
  const Pattern p = two_peaks();
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 10.0f, 30.0f, "  ", r);
  ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  ASSERT_EQ(r.count, 2);
  ASSERT_EQ(r.backgrounds.size(), 2u);
  EXPECT_NEAR(r.positions[0], 15.0f, 0.002f);
  EXPECT_NEAR(r.positions[1], 24.0f, 0.002f);
  EXPECT_NEAR(r.values[0], 1100.0f, 5.0f);
  EXPECT_NEAR(r.backgrounds[1], 100.0f, 1.0f);
  char line[64];
  std::string expected = "! Data file: two_peaks.dat\n! Format:    XYDATA\n! peak_position   peak_intensity   background\n";
  for (int i = 0; i < r.count; ++i) {
    std::snprintf(line, sizeof line, "%15.5f%15.5f%15.5f\n", r.positions[i], r.values[i], r.backgrounds[i]);
    expected += line;
  }
  EXPECT_EQ(read_file("peak.aps"), expected);
  EXPECT_TRUE(pd::Detection_Work.peak_x.empty());  // freed after a peak run

  pd::Detection_Result b;
  pd::Detect_Background_Peaks(p, 10.0f, 30.0f, "background", b);
  ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  // No point inside a peak's extent (on this noise-free pattern, the floor
  // of 2.5 FWHM of 0.1 each side), and the window covered: a flat
  // background calls for its two ends and one between, no two points
  // farther apart than half the window, the ends within a segment (20
  // degrees over 31) of the window's.
  ASSERT_GE(b.count, 3);
  EXPECT_LT(b.positions.front(), 10.0f + 20.0f / 31.0f);
  EXPECT_GT(b.positions.back(), 30.0f - 20.0f / 31.0f);
  for (int i = 1; i < b.count; ++i) EXPECT_LE(b.positions[i] - b.positions[i - 1], 10.0f);
  for (float x : b.positions) {
    EXPECT_GT(std::fabs(x - 15.0f), 0.25f) << x;
    EXPECT_GT(std::fabs(x - 24.0f), 0.25f) << x;
  }
  expected = "! Data file: two_peaks.dat\n! Format:    XYDATA\n! position      background_value\n";
  for (int i = 0; i < b.count; ++i) {
    EXPECT_NEAR(b.values[i], 100.0f, 0.01f);
    std::snprintf(line, sizeof line, "%15.5f%15.5f\n", b.positions[i], b.values[i]);
    expected += line;
  }
  EXPECT_EQ(read_file("background.xy"), expected);
  EXPECT_EQ(std::adjacent_find(b.positions.begin(), b.positions.end(), std::greater_equal<float>()),
            b.positions.end());  // ascending, no abscissa twice
  EXPECT_EQ(pd::Detection_Work.n_background, b.count);  // kept after a background run
}

TEST_F(Rules, IterationsZeroLeavesTheDerivativeUnsmoothed) {
  std::vector<float> xw, yw;
  for (int i = 0; i < 40; ++i) {
    xw.push_back(static_cast<float>(i));
    yw.push_back(i % 2 ? 10.0f : 0.0f);
  }
  std::vector<float> xg, yg, d2, dy0, dy3;
  pd::Detection_Settings.Iterations = 0;
  ASSERT_TRUE(pd::Window_Derivatives(xw, yw, xg, yg, d2, dy0));
  pd::Detection_Settings.Iterations = 3;
  ASSERT_TRUE(pd::Window_Derivatives(xw, yw, xg, yg, d2, dy3));
  ASSERT_EQ(dy0.size(), 78u);
  ASSERT_EQ(xg.size(), 79u);
  EXPECT_FLOAT_EQ(xg[2], 1.0f);  // grid point 2i - 1 on window point i
  EXPECT_FLOAT_EQ(yg[2], 10.0f);
  // The zig-zag's slope is large unsmoothed and small after three passes.
  EXPECT_GT(std::fabs(dy0[21]), 5.0f);
  EXPECT_LT(std::fabs(dy3[21]), 0.5f * std::fabs(dy0[21]));
}

TEST_F(Rules, GridAndDerivativeAreTheLibrarySplinesBitForBit) {
  // Uneven steps, so the walk crosses knots irregularly.
  std::vector<float> xw, yw;
  for (int i = 0; i < 300; ++i) {
    xw.push_back(10.0f + 0.02f * static_cast<float>(i) + 0.007f * static_cast<float>(i % 3));
    yw.push_back(100.0f + 900.0f * std::exp(-std::pow((xw.back() - 13.0f) / 0.1f, 2.0f)) +
                 static_cast<float>((i * 37) % 11));
  }
  pd::Detection_Settings.Iterations = 0;
  std::vector<float> xg, yg, d2, dy;
  ASSERT_TRUE(pd::Window_Derivatives(xw, yw, xg, yg, d2, dy));
  std::vector<float> w2(xw.size());
  math::Spline_Second_Derivatives_Auto(xw, yw, 300, w2);
  for (std::size_t e = 0; e + 1 < xg.size(); ++e) {
    float v = 0.0f;
    math::Spline_Interpolate(xw, yw, w2, 300, xg[e], v);
    ASSERT_EQ(yg[e], v) << e;
  }
  const int n = static_cast<int>(dy.size());
  std::vector<float> ref(static_cast<std::size_t>(n));
  math::Spline_First_Derivative(lib::Vector_View<const float>(xg.data(), n), lib::Vector_View<const float>(yg.data(), n),
                                n, lib::Vector_View<const float>(d2.data(), n), ref);
  EXPECT_EQ(dy, ref);
}

TEST_F(Rules, SegmentsWithoutPointsGiveNothing) {
  // Eight points, nb = 2 segments ending at 5 and 10: points 2 to 7 all lie
  // in the first; the second holds none of its own.
  const std::vector<float> xw = {0, 1, 1.5f, 2, 3, 3.5f, 4, 10}, yw = {5, 4, 3, 2, 3, 4, 5, 6};
  const std::vector<float> dy(14, 0.0f);
  std::vector<float> dyv = dy;
  dyv[0] = 1.0f;  // the largest two-step change, so the flatness limit is 0.05
  // Points of unit noise: none of the V stands 2.5 deviations above the
  // line through the segment, so the line takes them all.
  const std::vector<float> unit(8, 1.0f);
  pd::Background_Options noise;
  noise.variances = &unit;
  int count = 2;
  pd::Select_Background_Points(xw, yw, 8, dyv, 14, count, noise);
  ASSERT_EQ(count, 2);
  // The first segment takes the point nearest the window's start whose
  // derivative is flat (point 2, x = 1), and stands at the window's start:
  // the first and the last bound the fitting window, which holds the whole
  // pattern.
  EXPECT_FLOAT_EQ(pd::Detection_Work.background_x[0], 0.0f);
  // Its level: the straight line through the segment's points 2 to 7 at
  // x = 1 (numpy.polyfit gives 20/7), not the count, held flat to the start.
  EXPECT_FLOAT_EQ(pd::Detection_Work.background_y[0], 20.0f / 7.0f);
  // The second gives no point of its own, but the window still ends at the
  // pattern's end, at the level of the point before it (held flat).
  EXPECT_FLOAT_EQ(pd::Detection_Work.background_x[1], 10.0f);
  EXPECT_FLOAT_EQ(pd::Detection_Work.background_y[1], 20.0f / 7.0f);
  // A derivative spread at every candidate refuses the segment.
  for (int k = 2; k <= 12; ++k) dyv[static_cast<std::size_t>(k)] = (k % 2) ? 0.2f : -0.2f;
  count = 2;
  pd::Select_Background_Points(xw, yw, 8, dyv, 14, count, noise);
  EXPECT_EQ(count, 0);
}

TEST_F(Rules, PeaksAgainstTheBackgroundAndTheirCompanions) {
  auto set = [](std::vector<float> x, std::vector<float> y, std::vector<float> b) {
    pd::Detection_Work.peak_x = x;
    pd::Detection_Work.peak_y = y;
    pd::Detection_Work.peak_background = b;
    return static_cast<int>(x.size());
  };
  // Backgrounds: unknown (NaN) at and left of the first background point.
  pd::Detection_Work.background_x = {10, 20, 30};
  pd::Detection_Work.background_y = {5, 5, 5};
  int n = set({9, 10, 15}, {50, 50, 50}, {});
  pd::Background_At_Peaks(n, 3);
  ASSERT_EQ(pd::Detection_Work.peak_background.size(), 3u);
  EXPECT_TRUE(std::isnan(pd::Detection_Work.peak_background[0]));
  EXPECT_TRUE(std::isnan(pd::Detection_Work.peak_background[1]));
  EXPECT_EQ(pd::Detection_Work.peak_background[2], 5.0f);
  // A negative background drops the peak of values that never go below
  // zero; a top is kept when its height,
  // measured over its width above a straight line, stands more than
  // peak_threshold deviations of the background: a peak of height 6 over a
  // background of noise 1 stays, one of 2 and a step of 10 (no peak, only a
  // change of level) go.
  std::vector<float> xw, yw;
  for (int i = 0; i < 400; ++i) {
    const float x = 0.01f * static_cast<float>(i);
    float y = 98.0f + (x > 3.0f ? 10.0f : 0.0f);
    y += 6.0f * std::exp(-2.7725887f * std::pow((x - 1.0f) / 0.1f, 2.0f));
    y += 2.0f * std::exp(-2.7725887f * std::pow((x - 2.0f) / 0.1f, 2.0f));
    xw.push_back(x);
    yw.push_back(y);
  }
  pd::Detection_Work.background_x = {0.0f, 3.99f};
  pd::Detection_Work.background_y = {98.0f, 98.0f};
  pd::Detection_Work.background_sigma = {1.0f, 1.0f};
  pd::Detection_Work.n_background = 2;
  pd::Detection_Work.width_x = {1.0f};
  pd::Detection_Work.width_w = {0.1f};
  n = set({0.5f, 1.0f, 2.0f, 3.0f}, {1, 104, 100, 108}, {-1, 98, 98, 98});
  pd::Background_At_Peaks(n, 2);
  pd::Detection_Work.peak_background[0] = -1.0f;
  pd::Keep_Peaks_Above_Background(xw, yw, 400, n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pd::Detection_Work.peak_x[0], 1.0f);
  EXPECT_NEAR(pd::Detection_Work.peak_height[0], 6.0f, 0.6f);

  struct Doublet {
    int type;
    std::vector<float> x, net;
    std::vector<float> kept;
  };
  const std::vector<Doublet> doublets = {
      {2, {40.000f, 40.107f}, {100, 50}, {40.000f}},
      {2, {40.000f, 40.107f}, {100, 80}, {40.000f, 40.107f}},
      {1, {40.000f, 40.107f}, {100, 50}, {40.000f, 40.107f}},  // single peaks: no test
      {3, {40.000f, 40.500f}, {100, 50}, {40.000f, 40.500f}},  // sine ratio 1.0119: not Mo's 1.006
      {2, {40.000f, 40.500f}, {100, 50}, {40.000f, 40.500f}},  // nor Cu's 1.0025
      // Each neighbour pair passes: the second and the third go.
      {2, {40.000f, 40.107f, 40.2143f}, {100, 50, 25}, {40.000f}},
  };
  for (const Doublet& d : doublets) {
    pd::Detection_Settings.peak_type = d.type;
    std::vector<float> y, b;
    for (float v : d.net) {
      y.push_back(v + 10.0f);
      b.push_back(10.0f);
    }
    n = set(d.x, y, b);
    pd::Remove_Kalpha2_Peaks(n);
    EXPECT_EQ(pd::Detection_Work.peak_x, d.kept) << "type " << d.type << " second net " << d.net[1];
    EXPECT_EQ(n, static_cast<int>(d.kept.size()));
  }
}

// Across a wide gap between background points (a stretch of dense lines
// left without points, points close together before it) the spline
// through them swings below 0 on counts of 45 to 106: there the background
// under a peak is the straight line between the two points, not a level
// below 0 that would drop the peak. On values about 0 (a background taken
// off), or between points within three deviations of 0, the spline stays.
TEST_F(Rules, ABackgroundSplineBelowZeroBetweenCountsIsTheStraightLine) {
  const std::vector<float> bx = {4000.0f, 4928.79f, 5158.75f, 5382.18f, 8471.39f, 10174.6f, 13027.91f};
  const std::vector<float> tops = {6533.0f, 6794.0f, 6973.0f};
  auto line = [&](float x, float y0, float y1) { return y0 + (x - bx[3]) / (bx[4] - bx[3]) * (y1 - y0); };
  struct Case {
    std::vector<float> by;
    bool about_zero;
    bool straight;
  };
  const std::vector<Case> cases = {
      {{162.08f, 103.2f, 134.0f, 106.15f, 45.14f, 33.0f, 23.42f}, false, true},
      {{162.08f, 103.2f, 134.0f, 106.15f, 45.14f, 33.0f, 23.42f}, true, false},
      // The same swing on points three deviations from 0 and less.
      {{16.208f, 10.32f, 13.4f, 10.615f, 4.514f, 3.3f, 2.342f}, false, false},
  };
  for (const Case& c : cases) {
    auto& T = pd::Detection_Work;
    T.clear();
    T.values_below_zero = c.about_zero;
    T.background_x = bx;
    T.background_y = c.by;
    for (float y : c.by) T.background_sigma.push_back(std::sqrt(y));
    T.n_background = static_cast<int>(bx.size());
    std::vector<float> y2(bx.size());
    math::Spline_Second_Derivatives_Auto(bx, c.by, T.n_background, y2);
    T.peak_x = tops;
    T.peak_y = {400.0f, 1900.0f, 700.0f};
    pd::Background_At_Peaks(3, T.n_background);
    for (std::size_t i = 0; i < tops.size(); ++i) {
      float spline = 0;
      math::Spline_Interpolate(bx, c.by, y2, T.n_background, tops[i], spline);
      if (i == 1) {
        ASSERT_LT(spline, 0.0f) << "the spline under the strongest top swings below 0";
      }
      const float expected = c.straight ? line(tops[i], c.by[3], c.by[4]) : spline;
      EXPECT_NEAR(T.peak_background[i], expected, 1e-3f * std::fabs(expected) + 1e-4f) << "top " << tops[i];
    }
  }
}

// The local FWHM is that of single peaks where pairs one FWHM apart are
// common (a pair measured whole at half height is about twice as wide), and
// a pair both of whose tops were found gets no third peak for its width.
TEST_F(Rules, PairsOneWidthApartLeaveTheLocalWidthAndGetNoThirdPeak) {
  const std::vector<float> at = {1.0f, 2.0f, 2.1f, 3.0f, 3.1f};
  std::vector<float> xw, yw;
  for (int i = 0; i < 400; ++i) {
    const float x = 0.01f * static_cast<float>(i);
    float y = 100.0f;
    for (float c : at) y += 1000.0f * std::exp(-2.7725887f * std::pow((x - c) / 0.1f, 2.0f));
    xw.push_back(x);
    yw.push_back(y);
  }
  auto& T = pd::Detection_Work;
  T.peak_x = at;
  T.peak_y.clear();
  for (float c : at) T.peak_y.push_back(yw[static_cast<std::size_t>(std::lround(c * 100.0f))]);
  T.peak_background.assign(at.size(), 100.0f);
  T.peak_sigma.assign(at.size(), 10.0f);
  T.peak_height.assign(at.size(), 1000.0f);
  int n = static_cast<int>(at.size());
  pd::Measure_Peak_Widths(xw, yw, 400, n);
  // Each peak of a pair measures about 1.15 FWHM on its outer side (its top
  // drawn towards the other); whole, it would be 1.96.
  for (float x : {1.0f, 2.05f, 3.05f}) EXPECT_NEAR(pd::Local_Width(x), 0.11f, 0.01f) << x;
  pd::Split_Unresolved_Pairs(xw, yw, 400, n);
  EXPECT_EQ(T.peak_x, at);
}

TEST_F(Rules, SatellitesSearchTheDifferenceProfile) {
  Pattern p = two_peaks();
  // The calculated profile explains the base and the peak at 15 and
  // overshoots the observed one by 30 between 18 and 20; the background is
  // 0. The working profile is the peak at 24 alone on 0: the overshoot
  // enters as 0, not as a dip to -30 that would bend the background.
  p.y_back.assign(p.x.size(), 0.0f);
  p.y_calc = p.y;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    if (p.x[i] > 20.0f) p.y_calc[i] = 100.0f;
    if (p.x[i] > 18.0f && p.x[i] < 20.0f) p.y_calc[i] = p.y[i] + 30.0f;
  }
  p.has_y_calc = p.has_y_back = true;
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 10.0f, 30.0f, "satellites", r);
  ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.positions[0], 24.0f, 0.002f);
  EXPECT_NEAR(r.values[0], 400.0f, 5.0f);  // of the working profile
  EXPECT_NEAR(r.backgrounds[0], 0.0f, 0.01f);

  // Without a calculated profile: refused, nothing else read.
  Pattern plain = two_peaks();
  pd::Detect_Background_Peaks(plain, 10.0f, 30.0f, "satellites ", r);
  EXPECT_TRUE(pd::Detection_Error);
  EXPECT_EQ(pd::Detection_Message, " Satellites search needs a calculated profile and its background ");
  EXPECT_EQ(r.count, 1);
}

TEST_F(Rules, AFailedWriteKeepsTheEarlierFileAndTheResult) {
  const Pattern p = two_peaks();
  struct Case {
    const char* file;
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {"peak.aps", "", " Problem writing in the 'peak.aps' file: please check the file properties ! "},
      {"background.xy", "background",
       " Problem writing in the 'background.xy' file: please check file properties ! "},
  };
  for (const Case& c : cases) {
    write_file(c.file, "earlier\n");
    const std::string temp = std::string(c.file) + "." + std::to_string(::getpid()) + ".tmp";
    fs::create_symlink("/dev/full", temp);  // every write fails
    pd::Detection_Result r;
    r.count = 7;
    pd::Detect_Background_Peaks(p, 10.0f, 30.0f, c.mode, r);
    EXPECT_TRUE(pd::Detection_Error) << c.file;
    EXPECT_EQ(pd::Detection_Message, c.message);
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(read_file(c.file), "earlier\n");
    EXPECT_FALSE(fs::is_symlink(temp));
    // The next run succeeds and replaces the file.
    pd::Detect_Background_Peaks(p, 10.0f, 30.0f, c.mode, r);
    EXPECT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
    EXPECT_NE(read_file(c.file), "earlier\n");
  }
  // A folder in the way: the file cannot be opened.
  fs::remove("peak.aps");
  fs::create_directory(std::string("peak.aps.") + std::to_string(::getpid()) + ".tmp");
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 10.0f, 30.0f, "", r);
  EXPECT_EQ(pd::Detection_Message, " Problem opening the 'peak.aps' file: please check the file properties. ");
  EXPECT_EQ(r.count, 0);
}

}  // namespace
