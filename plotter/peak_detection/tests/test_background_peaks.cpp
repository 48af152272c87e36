// The detection on synthetic and simulated patterns (made by
// tests/data/make_patterns.py) and on small hand-made cases of its rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plotter/peak_detection/peak_detection.h"

namespace {

using namespace qv;
namespace pd = qv::peak_detection;
namespace fs = std::filesystem;
using Pattern = diffraction_patterns::Diffraction_Pattern_Type;

std::string data(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

std::vector<std::vector<double>> read_rows(const std::string& name) {
  std::ifstream in(data(name));
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::vector<double> r;
    double v;
    while (s >> v) r.push_back(v);
    if (!r.empty()) rows.push_back(r);
  }
  return rows;
}

Pattern make_pattern(const std::vector<float>& x, const std::vector<float>& y) {
  Pattern p;
  p.npts = static_cast<int>(x.size());
  p.x = x;
  p.y = y;
  p.has_x = p.has_y = true;
  p.file_name = "pattern.dat";
  p.instrument = "XYDATA";
  return p;
}

Pattern load_xy(const std::string& name) {
  std::vector<float> x, y;
  for (const auto& r : read_rows(name)) {
    x.push_back(static_cast<float>(r[0]));
    y.push_back(static_cast<float>(r[1]));
  }
  Pattern p = make_pattern(x, y);
  p.file_name = name;
  return p;
}


// Each test runs in a scratch folder of its own: the detection writes its
// files into the working directory.
class Detection : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = old_ / ("scratch_peak_detection_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    pd::Detection_Settings = pd::Detection_Conditions{};
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    pd::Detection_Settings = pd::Detection_Conditions{};
  }
  fs::path old_, dir_;
};

struct True_Peak {
  double position, area, fwhm, height, sigmas;
};

std::vector<True_Peak> true_peaks() {
  std::vector<True_Peak> t;
  for (const auto& r : read_rows("synthetic_peaks.txt")) t.push_back({r[0], r[1], r[2], r[3], r[4]});
  return t;
}

double nearest(const std::vector<float>& found, double x) {
  double best = 1e30;
  for (float f : found) best = std::min(best, std::fabs(f - x));
  return best;
}

TEST_F(Detection, FindsThePeaksOfTheSyntheticPattern) {
  const Pattern p = load_xy("synthetic.xy");
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 10.0f, 62.0f, "", r);
  ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  ASSERT_EQ(r.count, static_cast<int>(r.positions.size()));
  EXPECT_TRUE(std::is_sorted(r.positions.begin(), r.positions.end()));
  const std::vector<True_Peak> truth = true_peaks();
  // Peaks higher than 10 sigma within half a step (0.01 degrees), the
  // weak companion one FWHM from a peak four times its height (33.1) too:
  // it makes no extremum of the derivative on that flank, the shoulder
  // search beside its strong neighbour finds it.
  for (const True_Peak& t : truth) {
    if (t.sigmas <= 10.0) continue;
    EXPECT_LT(nearest(r.positions, t.position), 0.01) << "peak at " << t.position;
  }
  // Nothing reported far from every true peak.
  for (float f : r.positions) {
    double best = 1e30;
    for (const True_Peak& t : truth) best = std::min(best, std::fabs(f - t.position));
    EXPECT_LT(best, 2 * 0.1) << "spurious peak at " << f;
  }
}

TEST_F(Detection, BackgroundOnlyWindowGivesNoFarPeak) {
  const Pattern p = load_xy("synthetic.xy");
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 62.0f, 70.0f, "", r);
  // The stretch holds no peak, so anything reported is spurious. Pure
  // noise also gives no flat segment minima: either message is a refusal.
  EXPECT_TRUE(pd::Detection_Error) << r.count << " peaks in a background-only window";
  EXPECT_TRUE(pd::Detection_Message == " ! No peak detected ! " ||
              pd::Detection_Message ==
                  " The number of determined background points is too low, peak search impossible!")
      << pd::Detection_Message.trimmed();
}

TEST_F(Detection, BackgroundPointsLieOnTheTrueBackground) {
  const Pattern p = load_xy("synthetic.xy");
  const auto truth = read_rows("synthetic_background.txt");
  pd::Detection_Result r;
  pd::Detect_Background_Peaks(p, 10.0f, 70.0f, "background", r);
  ASSERT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
  // As many points as the background's bends call for, three at least,
  // over the whole window: the first and the last within a segment (60
  // degrees over 54 segments) of its ends, none farther than half the
  // window from the next.
  ASSERT_GE(r.count, 3);
  EXPECT_LT(r.positions.front(), 10.0f + 60.0f / 54.0f);
  EXPECT_GT(r.positions.back(), 70.0f - 60.0f / 54.0f);
  for (int i = 1; i < r.count; ++i) EXPECT_LE(r.positions[i] - r.positions[i - 1], 30.0f) << "at " << r.positions[i];
  for (int i = 0; i < r.count; ++i) {
    const int k = static_cast<int>(std::lround((r.positions[i] - 10.0) / 0.02));
    const double b = truth[k][1];
    // The mean of three counts: its sigma is sqrt(b / 3); 3 sigma of one
    // count is the looser bound the flatness test must meet.
    EXPECT_LT(std::fabs(r.values[i] - b), 3 * std::sqrt(b)) << "at " << r.positions[i];
  }
  EXPECT_TRUE(r.backgrounds.empty());
}

TEST_F(Detection, UnsmoothedDerivativeMatchesScipy) {
  const Pattern p = load_xy("synthetic.xy");
  std::vector<float> xw, yw;
  for (int i = 0; i < p.npts; ++i)
    if (p.x[i] >= 20.0f && p.x[i] <= 24.0f) {
      xw.push_back(p.x[i]);
      yw.push_back(p.y[i]);
    }
  pd::Detection_Settings.Iterations = 0;
  std::vector<float> xg, yg, d2, dy;
  ASSERT_TRUE(pd::Window_Derivatives(xw, yw, xg, yg, d2, dy));
  const auto ref = read_rows("derivatives.txt");
  ASSERT_EQ(dy.size(), ref.size());
  double largest = 0;
  for (const auto& r : ref) largest = std::max(largest, std::fabs(r[1]));
  double worst = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    ASSERT_NEAR(xg[i], ref[i][0], 1e-4);
    worst = std::max(worst, std::fabs(dy[i] - ref[i][1]));
  }
  EXPECT_LT(worst, 1e-4 * largest);
  // Three passes move it well beyond that: the check can fail.
  pd::Detection_Settings.Iterations = 3;
  ASSERT_TRUE(pd::Window_Derivatives(xw, yw, xg, yg, d2, dy));
  worst = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::fabs(dy[i] - ref[i][1]));
  EXPECT_GT(worst, 1e-2 * largest);
}

TEST_F(Detection, RemovesTheKalpha2CompanionsOfRutile) {
  const Pattern p = load_xy("rutile.xy");
  const auto lines = read_rows("rutile_peaks.txt");  // position, line (1 or 2), height
  auto found_lines = [&](int type, int which) {
    pd::Detection_Settings.peak_type = type;
    pd::Detection_Result r;
    pd::Detect_Background_Peaks(p, 10.0f, 120.0f, "", r);
    EXPECT_FALSE(pd::Detection_Error) << pd::Detection_Message.trimmed();
    std::vector<double> f;
    for (const auto& l : lines)
      if (static_cast<int>(l[1]) == which && nearest(r.positions, l[0]) < 0.02) f.push_back(l[0]);
    return f;
  };
  const std::vector<double> single1 = found_lines(1, 1), single2 = found_lines(1, 2);
  // As single peaks nearly every line of both wavelengths is found.
  EXPECT_GE(single1.size(), 22u);
  EXPECT_GE(single2.size(), 15u);
  // As Cu doublets every K-alpha2 line goes and every K-alpha1 line stays.
  EXPECT_EQ(found_lines(2, 1), single1);
  EXPECT_TRUE(found_lines(2, 2).empty());
}

// Found and missed peaks of the synthetic pattern with the default
// conditions, beside scipy's find_peaks on the same windows, are recorded in
// tests/data/detection_table.txt by detection_table.py, from the positions
// this test leaves in test_output/detection_peaks.txt. A true peak is found
// when an unclaimed reported position lies within half its FWHM (0.05
// degrees), true peaks taken in order; the other reported positions are
// extra. The test matches against the true list itself and checks that the
// recorded "ours" columns say the same.
struct Window_Outcome {
  double lo = 0, hi = 0;
  std::vector<double> matched;  // per true peak in the window: position, or NaN when missed
  std::vector<double> extra;
};

constexpr double Match_Radius = 0.05;

Window_Outcome match_window(const std::vector<True_Peak>& truth, const std::vector<float>& reported, double lo,
                            double hi) {
  Window_Outcome w{lo, hi, {}, {}};
  std::vector<bool> used(reported.size(), false);
  for (const True_Peak& t : truth) {
    if (t.position < lo || t.position > hi) continue;
    int best = -1;
    for (std::size_t i = 0; i < reported.size(); ++i) {
      const double d = std::fabs(reported[i] - t.position);
      if (!used[i] && d < Match_Radius &&
          (best < 0 || d < std::fabs(reported[static_cast<std::size_t>(best)] - t.position)))
        best = static_cast<int>(i);
    }
    if (best >= 0) used[static_cast<std::size_t>(best)] = true;
    w.matched.push_back(best >= 0 ? reported[static_cast<std::size_t>(best)] : std::nan(""));
  }
  for (std::size_t i = 0; i < reported.size(); ++i)
    if (!used[i]) w.extra.push_back(reported[i]);
  return w;
}

// The "ours" columns of the recorded table, window by window: lines
// "window lo hi", "peak true sigma ours scipy" (ours "missed" or a
// position) and "extra ours n far m: positions...".
std::vector<Window_Outcome> recorded_ours(const std::string& text) {
  std::vector<Window_Outcome> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "window") {
      v.emplace_back();
      s >> v.back().lo >> v.back().hi;
    } else if (key == "peak" && !v.empty()) {
      double t, sig;
      std::string ours;
      s >> t >> sig >> ours;
      v.back().matched.push_back(ours == "missed" ? std::nan("") : std::stod(ours));
    } else if (key == "extra" && !v.empty()) {
      std::string who, far, colon;
      int n = 0, m = 0;
      s >> who;
      if (who != "ours") continue;
      s >> n >> far >> m >> colon;
      for (double x; s >> x;) v.back().extra.push_back(x);
      if (static_cast<int>(v.back().extra.size()) != n) v.back().extra.push_back(std::nan(""));
    }
  }
  return v;
}

// What differs between the live outcome and the recorded one, a line each.
std::vector<std::string> differences(const std::vector<Window_Outcome>& live, const std::vector<Window_Outcome>& rec) {
  std::vector<std::string> d;
  if (live.size() != rec.size()) return {"window count"};
  auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) < 1.5e-4; };
  for (std::size_t w = 0; w < live.size(); ++w) {
    const auto& a = live[w];
    const auto& b = rec[w];
    const std::string at = "window " + std::to_string(a.lo) + ": ";
    if (a.matched.size() != b.matched.size()) d.push_back(at + "true peak count");
    for (std::size_t i = 0; i < std::min(a.matched.size(), b.matched.size()); ++i)
      if (!same(a.matched[i], b.matched[i]))
        d.push_back(at + "peak " + std::to_string(i) + " " + std::to_string(a.matched[i]) + " recorded " +
                    std::to_string(b.matched[i]));
    if (a.extra.size() != b.extra.size()) d.push_back(at + "extra count");
    for (std::size_t i = 0; i < std::min(a.extra.size(), b.extra.size()); ++i)
      if (!same(a.extra[i], b.extra[i])) d.push_back(at + "extra " + std::to_string(a.extra[i]));
  }
  return d;
}

TEST_F(Detection, FoundAndMissedPeaksAgreeWithTheRecordedTable) {
  // The table was recorded with three smoothing passes.
  pd::Detection_Settings.Iterations = 3;
  const Pattern p = load_xy("synthetic.xy");
  const std::vector<True_Peak> truth = true_peaks();
  std::ofstream out(std::string(QV_TEST_OUTPUT_DIR) + "/detection_peaks.txt");
  std::vector<Window_Outcome> live;
  for (const auto& [lo, hi] : {std::pair{10.0f, 62.0f}, std::pair{62.0f, 70.0f}}) {
    pd::Detection_Result r;
    pd::Detect_Background_Peaks(p, lo, hi, "", r);
    // A refusal reports nothing: the background-only window.
    if (pd::Detection_Error) r.positions.clear();
    char head[64];
    std::snprintf(head, sizeof head, "window %.2f %.2f %zu\n", lo, hi, r.positions.size());
    out << head;
    for (float x : r.positions) {
      char line[32];
      std::snprintf(line, sizeof line, "%.4f\n", x);
      out << line;
    }
    live.push_back(match_window(truth, r.positions, lo, hi));
  }
  out.close();
  // Against the truth: every peak above 10 sigma found, the companion on
  // the flank of a peak four times its height (33.1) among them.
  ASSERT_EQ(live[0].matched.size(), truth.size());
  for (std::size_t i = 0; i < truth.size(); ++i)
    if (truth[i].sigmas > 10.0) {
      EXPECT_FALSE(std::isnan(live[0].matched[i])) << "missed " << truth[i].position;
    }
  EXPECT_TRUE(live[1].extra.empty());

  std::ifstream in(data("detection_table.txt"));
  std::stringstream text;
  text << in.rdbuf();
  const auto rec = recorded_ours(text.str());
  const auto d = differences(live, rec);
  EXPECT_TRUE(d.empty()) << d.front() << " (" << d.size()
                         << " differences: rerun tests/data/detection_table.py on test_output)";
  // The comparison sees a recorded miss turned into a find, and a position moved.
  auto bent = rec;
  ASSERT_FALSE(bent.empty());
  ASSERT_GE(bent[0].matched.size(), 2u);
  bent[0].matched[0] = std::isnan(bent[0].matched[0]) ? 14.0 : std::nan("");
  bent[0].matched[1] += 0.001;
  EXPECT_EQ(differences(live, bent).size(), d.size() + 2);
}

}  // namespace

