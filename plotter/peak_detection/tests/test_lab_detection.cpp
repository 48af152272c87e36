// The default detection on the simulated laboratory patterns of
// plotter/peak_fitting/tests/data/make_lab_patterns.py (Poisson counts):
// every true peak is found, with at most two spurious ones. A threshold of
// a fiftieth of a deviation finds more than five times as many peaks as
// there are on the weak pattern.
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

}  // namespace
