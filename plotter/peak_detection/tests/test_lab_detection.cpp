// The default detection on the simulated laboratory patterns of
// plotter/peak_fitting/tests/data/make_lab_patterns.py (Poisson counts):
// every true peak is found, with at most two spurious ones. A threshold of
// a fiftieth of a deviation finds more than five times as many peaks as
// there are on the weak pattern. Two patterns of the family of
// examples/peak_fitting/make_lab_family.py (copied into tests/data by
// "make_lab_family.py plotter/peak_detection/tests/data lab_two_phase
// lab_crowded_high", and "... lab_strong_narrow lab_high_background
// lab_dense lab_shoulder", with their backgrounds, and "... lab_broad_gauss
// lab_noise_only", their patterns and truth): every peak above 5
// deviations found, none below
// 2, nothing where there is no peak. Patterns of ../shared/peak-patterns
// ("strong_peak.py 3 0.3 66000 1 strong_peak_3.xy", "strong_peak.py 8 0
// 150000 1 strong_peak_8.xy", "high_background.py 1 0.35
// high_background_1.xy", "high_background.py 2 0.45 high_background_2.xy",
// "high_background.py 4 0.5 high_background_4.xy", each with its .truth
// and .model): the background over the whole pattern
// and off every peak. lab_two_phase in other units: the peaks of its counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/peak_detection/peak_detection.h"
#include "plotter/peak_detection/tests/lab_patterns.h"

namespace {

namespace pd = qv::peak_detection;
using Pattern = qv::diffraction_patterns::Diffraction_Pattern_Type;


Pattern load(const std::string& name, bool with_variances) {
  Pattern p = lab_test::read_lab_pattern(name);
  p.has_sigma = with_variances;
  return p;
}

// The centres of the true peaks.
std::vector<double> truth(const std::string& name) {
  std::vector<double> c;
  for (const auto& p : lab_test::read_lab_truth(name)) c.push_back(p.c);
  return c;
}

// Detected peaks, and how many of them lie within 0.02 degrees of a true one.
int detect(const Pattern& p, float hi, const std::vector<double>& t, int& matched) {
  pd::Detection_Error = false;
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 20.0f, hi, " ", r);
  EXPECT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  matched = 0;
  for (double c : t)
    for (int i = 0; i < r.count; ++i)
      if (std::fabs(r.positions[i] - c) < 0.02) {
        ++matched;
        break;
      }
  return r.count;
}

TEST(LabDetection, DefaultsFindEveryTruePeakAndNoise) {
  const struct { const char* name; float hi; } cases[] = {{"lab_clean", 60}, {"lab_dense", 80}, {"lab_weak", 60}};
  for (const auto& c : cases) {
    const auto t = truth(c.name);
    // The noise from the pattern's variances, and from its second
    // differences when it carries none.
    for (bool variances : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (variances ? " with variances" : " without variances"));
      pd::Detection_Settings = pd::Detection_Conditions{};
      int matched = 0;
      const int found = detect(load(c.name, variances), c.hi, t, matched);
      std::printf("%s, %s: %d detected, %d of %zu true peaks among them\n", c.name,
                  variances ? "variances" : "no variances", found, matched, t.size());
      // The dense pattern's companion at 28.02, 1.8 FWHM from a peak twenty
      // times its area, included.
      EXPECT_EQ(matched, static_cast<int>(t.size()));
      EXPECT_LE(found - matched, 2);
    }
  }
  // The threshold is the user's: at 0.02 deviations the noise's own tops
  // are peaks.
  pd::Detection_Settings = pd::Detection_Conditions{};
  pd::Detection_Settings.peak_threshold = 0.02f;
  int matched = 0;
  const int found = detect(load("lab_weak", true), 60, truth("lab_weak"), matched);
  std::printf("lab_weak, threshold 0.02: %d detected, %d of 4 true peaks among them\n", found, matched);
  EXPECT_GT(found, 5 * 4);
  pd::Detection_Settings = pd::Detection_Conditions{};
}

// A true peak of the family: centre, FWHM and height in deviations of the
// background's counts.
struct Family_Peak { double c, w, s; };
const std::string family_dir = std::string(QV_SOURCE_DIR) + "/plotter/peak_detection/tests/data/";
std::vector<Family_Peak> family_truth(const std::string& name) {
  std::ifstream in(family_dir + name + "_truth.txt");
  EXPECT_TRUE(in) << name;
  std::string line;
  std::getline(in, line);
  std::vector<Family_Peak> t;
  double c, w, e, a, h, s;
  while (in >> c >> w >> e >> a >> h >> s) t.push_back({c, w, s});
  return t;
}

TEST(LabDetection, FamilyPeaksAboveFiveDeviationsAndNothingWhereThereIsNoPeak) {
  // lab_two_phase: a near-Lorentzian peak 55 deviations high at 62.876,
  // a tenth narrower than the peaks around it, whose tail was taken for a
  // shoulder at 63.015. lab_crowded_high: peaks 4.4 deviations high at
  // 30.592, alone, and at 56.9 beside others, on 2,000 counts.
  // lab_strong_narrow: peaks of 50 to 90 deviations 0.44 and 0.86 degrees
  // (5 and 11 FWHM) from tops 1,500 and 600 times their background, on
  // whose Lorentzian tails the noise makes tops. lab_high_background:
  // peaks 0.3 to 10 times a background of 3,000 counts in steps of 0.05.
  // lab_dense: 45 peaks over 95 degrees, a pair 1.1 FWHM apart beside a
  // peak six times higher pulling the pair's second top 0.57 FWHM off
  // (found within 0.6 FWHM there). lab_shoulder: shoulders 0.6 to 1 FWHM
  // from a peak four times higher, which make no top of their own.
  // lab_broad_gauss: a Gaussian peak 2.6 deviations high at 25.7585 over
  // its 39 points a FWHM, ten of its own deviations as a whole, beside two
  // of 0.7 and 0.8 deviations. far_shoulder (make_far_shoulder.py, seed 3):
  // a peak 90 deviations high 1.5 FWHM beside one 13 times higher, which a
  // neighbour's width 10 % narrower than its own read as -540 counts.
  // forty_peaks (make_forty_peaks.py): 40 peaks at random over 96 degrees,
  // 10,001 points, where the tails of two strong peaks 1.4 degrees apart
  // with a noise top beside them made a shoulder at 88.56.
  const struct { const char* name; float lo, hi; std::vector<double> also; double near = 0.5; } cases[] = {
      {"lab_two_phase", 20.0f, 100.0f, {}},
      {"lab_crowded_high", 20.0f, 80.0f, {30.592}},
      {"lab_strong_narrow", 20.0f, 75.0f, {}},
      {"lab_high_background", 10.0f, 100.0f, {}},
      {"lab_dense", 10.0f, 105.0f, {}, 0.6},
      {"lab_shoulder", 20.0f, 80.0f, {36.453, 54.3489, 64.9871}},
      {"lab_broad_gauss", 20.0f, 80.0f, {25.7585}},
      {"far_shoulder", 34.0f, 43.0f, {38.43}},
      {"forty_peaks", 10.0f, 110.0f, {}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    pd::Detection_Settings = pd::Detection_Conditions{};
    pd::Detection_Error = false;
    Pattern p = lab_test::read_lab_pattern(k.name, family_dir);
    pd::Detection_Result r;
    pd::Detect_Background_Peaks(p, k.lo, k.hi, " ", r);
    ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
    const auto t = family_truth(k.name);
    auto found = [&](const Family_Peak& q) {
      for (int i = 0; i < r.count; ++i)
        if (std::fabs(r.positions[i] - q.c) < k.near * q.w) return true;
      return false;
    };
    for (const auto& q : t) {
      if (q.s > 5.0) {
        EXPECT_TRUE(found(q)) << "missed " << q.c << " (" << q.s << " deviations)";
      }
      if (q.s < 2.0) {
        EXPECT_FALSE(found(q)) << "found " << q.c << " (" << q.s << " deviations)";
      }
      for (double c : k.also)
        if (std::fabs(q.c - c) < 1e-3) {
          EXPECT_TRUE(found(q)) << "missed " << q.c << " (" << q.s << " deviations)";
        }
    }
    for (int i = 0; i < r.count; ++i) {
      bool near = false;
      for (const auto& q : t) near = near || (q.s >= 2.0 && std::fabs(r.positions[i] - q.c) < k.near * q.w);
      EXPECT_TRUE(near) << "a peak at " << r.positions[i] << " where there is none";
    }
  }
  // Background and counting noise only (lab_noise_only): no peak.
  pd::Detection_Settings = pd::Detection_Conditions{};
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(lab_test::read_lab_pattern("lab_noise_only", family_dir), 20.0f, 60.0f, " ", r);
  EXPECT_TRUE(pd::Detection_Error) << r.count << " peaks in noise";
  EXPECT_EQ(pd::Detection_Message.trimmed(), " ! No peak detected !");
  pd::Detection_Settings = pd::Detection_Conditions{};
}

// A true peak with what its extent needs: centre, FWHM, the Lorentzian
// fraction of its height, height, and the deviation of the background's
// counts under it.
struct Line {
  double c, w, eta, h, s;
};
// Where the peak stands more than three deviations of the background's
// noise, in FWHM from its centre: at least 2 (its core), at most 8 (a
// strong Lorentzian's tail far out, which the fit's own tails carry); none
// for a peak that stands that high nowhere.
double extent(const Line& q) {
  if (!(q.h > 3.0 * q.s)) return 0.0;  // it stands above three deviations nowhere
  double u = 2.0;
  auto pv = [&](double v) { return q.eta / (1 + 4 * v * v) + (1 - q.eta) * std::exp(-4 * std::log(2.0) * v * v); };
  while (u < 8.0 && q.h * pv(u) > 3.0 * q.s) u += 0.01;
  return u * q.w;
}
// The family's truth: centre, FWHM, area fraction, area, height, height / s.
std::vector<Line> family_lines(const std::string& name) {
  std::ifstream in(family_dir + name + "_truth.txt");
  EXPECT_TRUE(in) << name;
  std::string line;
  std::getline(in, line);
  std::vector<Line> t;
  double c, w, e, a, h, hs;
  while (in >> c >> w >> e >> a >> h >> hs) {
    const double l = e * 0.63662, g = (1 - e) * 0.93944;  // heights of the unit-area parts at unit FWHM
    t.push_back({c, w, l / (l + g), h, h / hs});
  }
  return t;
}
// The shared generators' truth (centre, FWHM, height fraction, area) and
// the noise-free profile: the background under a peak is the profile less
// its height there.
std::vector<Line> shared_lines(const std::string& name) {
  std::ifstream in(family_dir + name + ".truth"), model(family_dir + name + ".model");
  EXPECT_TRUE(in && model) << name;
  std::vector<std::pair<double, double>> m;
  for (double x, y; model >> x >> y;) m.emplace_back(x, y);
  std::string line;
  std::getline(in, line);
  std::vector<Line> t;
  double c, w, e, a;
  while (in >> c >> w >> e >> a) {
    const double h = a / (w * (e * 1.5707963 + (1 - e) * 1.0644670));
    double level = 0, best = 1e30;
    for (const auto& [x, y] : m)
      if (std::fabs(x - c) < best) best = std::fabs(x - c), level = y;
    t.push_back({c, w, e, h, std::sqrt(std::max(level - h, 1.0))});
  }
  return t;
}

// The automatic background over the whole window and off every peak, on
// the patterns it failed: a top 800 and 1,600 times its background (it
// ended the background at 29 degrees with points on the flank), a high
// background with peaks 0.35 to 7 times it (every point in one end), a
// dense neutron-like pattern and one with two tops 1,500 and 600 times
// theirs; a high background whose last peak stands 1.7 degrees (2.5 FWHM)
// before the window's end, where its tail stands three deviations above the
// background, in counts and times 100 (the last point was 2.25 FWHM from
// the peak, the tail in it). Three points at least, the first and the last
// within a segment of the window's ends, none farther than 0.6 of the
// window from the next, none inside a true peak's extent, each on the true
// background within three deviations and what the true peaks add there;
// then every true peak above 5 deviations found.
TEST(LabDetection, BackgroundOverTheWholePatternAndOffEveryPeak) {
  const struct { const char* name; bool shared; float scale; } cases[] = {
      {"strong_peak_3", true, 1},     {"strong_peak_8", true, 1},  {"high_background_1", true, 1},
      {"high_background_2", true, 1}, {"lab_dense", false, 1},     {"lab_strong_narrow", false, 1},
      {"high_background_4", true, 1}, {"high_background_4", true, 100}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " x" + std::to_string(k.scale));
    pd::Detection_Settings = pd::Detection_Conditions{};
    pd::Detection_Error = false;
    Pattern p = lab_test::read_lab_pattern(k.name, family_dir);
    if (k.scale != 1)  // other units without sigmas: the values for variances
      for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::fabs(p.y[i] *= k.scale);
    const auto t = k.shared ? shared_lines(k.name) : family_lines(k.name);
    const float lo = p.x.front(), hi = p.x.back();
    pd::Detection_Result b;
    pd::Detect_Background_Peaks(p, lo, hi, "background", b);
    ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
    const float segment = (hi - lo) / std::floor(std::sqrt(static_cast<float>(p.npts)));
    ASSERT_GE(b.count, 3);
    EXPECT_LT(b.positions.front(), lo + segment);
    EXPECT_GT(b.positions.back(), hi - segment);
    // A gap wider than half the window only where the tail of a strong
    // Lorentzian keeps the points out (a top 800 times its background, 30 %
    // Lorentzian, stands above a deviation over a third of the pattern).
    for (int i = 1; i < b.count; ++i)
      EXPECT_LE(b.positions[i] - b.positions[i - 1], 0.6f * (hi - lo)) << "gap before " << b.positions[i];
    for (int i = 0; i < b.count; ++i) {
      const double x = b.positions[i];
      double peaks = 0, s = t.front().s, nearest = 1e30;
      for (const auto& q : t) {
        EXPECT_GE(std::fabs(x - q.c), extent(q)) << "background point " << x << " inside the peak at " << q.c;
        const double u = (x - q.c) / q.w;
        peaks += q.h * (q.eta / (1 + 4 * u * u) + (1 - q.eta) * std::exp(-4 * std::log(2.0) * u * u));
        if (std::fabs(x - q.c) < nearest) nearest = std::fabs(x - q.c), s = q.s;
      }
      // The true background at x: the pattern's model less its peaks, or
      // the family's background (every 0.1 degrees, taken at the nearest).
      double level = s * s;
      {
        std::ifstream model(family_dir + k.name + (k.shared ? ".model" : "_background.txt"));
        std::string comment;
        if (!k.shared) std::getline(model, comment);
        double best = 1e30;
        for (double mx, my; model >> mx >> my;)
          if (std::fabs(mx - x) < best) best = std::fabs(mx - x), level = k.shared ? my - peaks : my;
      }
      EXPECT_LT(std::fabs(b.values[i] / k.scale - level), 3.0 * std::sqrt(level) + peaks) << "background point " << x;
    }
    pd::Detection_Result r;
    pd::Detect_Background_Peaks(p, lo, hi, " ", r);
    ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
    for (const auto& q : t) {
      if (q.h < 5.0 * q.s) continue;
      bool found = false;
      for (int i = 0; i < r.count; ++i) found = found || std::fabs(r.positions[i] - q.c) < 0.6 * q.w;
      EXPECT_TRUE(found) << "missed " << q.c;
    }
  }
  pd::Detection_Settings = pd::Detection_Conditions{};
}

// A pattern in other units than counts and without sigmas (the reader
// takes the values for variances): lab_two_phase's counts times 0.001,
// 0.1, 10 and 1,000 give the peaks of its counts (they gave none, 6, 7
// and 657), and so does each with a sigma column scaled alike.
TEST(LabDetection, PatternsInOtherUnitsGiveThePeaksOfTheirCounts) {
  pd::Detection_Settings = pd::Detection_Conditions{};
  const Pattern counts = lab_test::read_lab_pattern("lab_two_phase", family_dir);
  pd::Detection_Result ref;
  pd::Detect_Background_Peaks(counts, 20.0f, 100.0f, " ", ref);
  ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  ASSERT_GT(ref.count, 15);
  for (const float scale : {0.001f, 0.1f, 10.0f, 1000.0f}) {
    for (const bool sigma_column : {false, true}) {
      SCOPED_TRACE(std::to_string(scale) + (sigma_column ? " with a sigma column" : " without sigmas"));
      Pattern p = counts;
      for (int i = 0; i < p.npts; ++i) {
        p.y[i] *= scale;
        p.sigma[i] = sigma_column ? counts.sigma[i] * scale * scale : std::fabs(p.y[i]);
      }
      pd::Detection_Error = false;
      pd::Detection_Result r;
      pd::Detect_Background_Peaks(p, 20.0f, 100.0f, " ", r);
      ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
      ASSERT_EQ(r.count, ref.count);
      for (int i = 0; i < r.count; ++i) EXPECT_NEAR(r.positions[i], ref.positions[i], 2e-3) << i;
    }
  }
}

}  // namespace
