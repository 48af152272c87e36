// The default detection on the simulated laboratory patterns of
// plotter/peak_fitting/tests/data/make_lab_patterns.py (Poisson counts):
// every true peak is found, with at most two spurious ones. A threshold of
// a fiftieth of a deviation finds more than five times as many peaks as
// there are on the weak pattern. Two patterns of the family of
// examples/peak_fitting/make_lab_family.py (copied into tests/data by
// "make_lab_family.py plotter/peak_detection/tests/data lab_two_phase
// lab_crowded_high"): every peak above 5 deviations found, none below 2,
// nothing where there is no peak.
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
  const struct { const char* name; float lo, hi; std::vector<double> also; } cases[] = {
      {"lab_two_phase", 20.0f, 100.0f, {}}, {"lab_crowded_high", 20.0f, 80.0f, {30.592}}};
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
        if (std::fabs(r.positions[i] - q.c) < 0.5 * q.w) return true;
      return false;
    };
    for (const auto& q : t) {
      if (q.s > 5.0) EXPECT_TRUE(found(q)) << "missed " << q.c << " (" << q.s << " deviations)";
      if (q.s < 2.0) EXPECT_FALSE(found(q)) << "found " << q.c << " (" << q.s << " deviations)";
      for (double c : k.also)
        if (std::fabs(q.c - c) < 1e-3) EXPECT_TRUE(found(q)) << "missed " << q.c << " (" << q.s << " deviations)";
    }
    for (int i = 0; i < r.count; ++i) {
      bool near = false;
      for (const auto& q : t) near = near || (q.s >= 2.0 && std::fabs(r.positions[i] - q.c) < 0.5 * q.w);
      EXPECT_TRUE(near) << "a peak at " << r.positions[i] << " where there is none";
    }
  }
  pd::Detection_Settings = pd::Detection_Conditions{};
}

}  // namespace
