// The anomalous-difference files: the resampling against numpy.interp, the
// plot file of two patterns of different lengths and ranges against its
// committed copy (whose curves tests/data/check_anomalous.py recomputes with
// numpy), the guards of empty or unusable patterns and the names of
// patterns from 10 on; the simulation: the matching of reflections, the
// recomputed profile against the peak formula, the noise statistics, and
// its two files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "library/math/lane_math.h"
#include "pattern_fixture.h"
#include "refinement/pattern_files/anomalous_files.h"
#include "refinement/run_services/run_stamps.h"

using namespace qv;
using pattern_test::Job;
using pattern_test::Pattern_Spec;

namespace {

TEST(AnomalousDifference, ResamplingEqualsNumpyInterp) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/resample_reference.txt");
  int n_in = 0, n_out = 0;
  float x0 = 0, h = 0;
  in >> n_in >> n_out >> x0 >> h;
  std::vector<float> x(static_cast<std::size_t>(n_in)), y(static_cast<std::size_t>(std::max(n_in, n_out)), 0.0f);
  for (int i = 0; i < n_in; ++i) in >> x[static_cast<std::size_t>(i)] >> y[static_cast<std::size_t>(i)];
  std::vector<double> want(static_cast<std::size_t>(n_out));
  for (auto& w : want) in >> w;
  ASSERT_TRUE(in);
  pattern_files::Resample_Pattern_On_Grid(n_in, x, y, x0, h, n_out);
  for (int j = 0; j < n_out; ++j)
    ASSERT_NEAR(y[static_cast<std::size_t>(j)], want[static_cast<std::size_t>(j)],
                1e-6 * std::max(1.0, std::fabs(want[static_cast<std::size_t>(j)])))
        << j;
  // A shorter grid leaves zeros behind it; a point on an abscissa takes the
  // value there; beyond the last abscissa the last value.
  std::vector<float> xs = {1, 2, 3}, ys = {10, 20, 40, 99, 99};
  pattern_files::Resample_Pattern_On_Grid(3, xs, ys, 2.0f, 1.5f, 2);
  EXPECT_EQ(ys, (std::vector<float>{20, 40, 0, 0, 0}));
}

// Resonant pattern 2 (25 to 70 degrees, 301 points, a zero shift) against
// the reference 1 (20 to 60 degrees, 401 points, polarisation 0.5).
Job anomalous_job() {
  Job job({{401, 0, 20.0f, 0.1f}, {301, 0, 25.0f, 0.15f, 2.0f}});
  tables::Pattern_Tables(1).Rpolarz = 0.5f;
  tables::Pattern_Tables(2).Lambda1 = 1.6f;
  tables::Global_Parameters.Value(1, 2) = 0.02f;
  return job;
}

TEST(AnomalousDifference, ThePlotFileOfTwoPatterns) {
  Job job = anomalous_job();
  pattern_files::Write_Anomalous_Difference(2, 1, 301, 401);
  const std::string path = job.code + "_21.pgf";
  pattern_test::expect_golden(job, path, "anomalous_21.pgf");
  const auto lines = pattern_test::file_lines(path);
  ASSERT_EQ(lines.size(), 25u + 3u * (11u + 401u) + 1u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(lines[25], "#" + std::string(128, '-'));
  EXPECT_EQ(lines.back(), "# END OF FILE ");
}

TEST(AnomalousDifference, UnusablePairsGetNoFileAndAMessage) {
  {
    Job job = anomalous_job();
    for (int i = 1; i <= 301; ++i) dimensions::Refinement_Arrays.YC(i, 2) = 0.0f;
    pattern_files::Write_Anomalous_Difference(2, 1, 301, 401);
    EXPECT_FALSE(std::filesystem::exists(job.code + "_21.pgf"));
    EXPECT_NE(job.window.find("sum to zero"), std::string::npos) << job.window;
  }
  {
    Job job({{100, 0, 20.0f, 0.1f}, {100, 0, 40.0f, 0.1f}});  // 20-29.9 and 40-49.9: no overlap
    pattern_files::Write_Anomalous_Difference(2, 1, 100, 100);
    EXPECT_NE(job.window.find("do not overlap"), std::string::npos) << job.window;
    pattern_files::Write_Anomalous_Difference(2, 1, 1, 1);
    EXPECT_NE(job.window.find("fewer than two points"), std::string::npos) << job.window;
    EXPECT_FALSE(std::filesystem::exists(job.code + "_21.pgf"));
  }
  {
    // Patterns from 10 on keep all their digits.
    std::vector<Pattern_Spec> specs(12, Pattern_Spec{50, 0, 20.0f, 0.1f});
    Job job(specs);
    pattern_files::Write_Anomalous_Difference(12, 1, 50, 50);
    EXPECT_TRUE(std::filesystem::exists(job.code + "_121.pgf"));
  }
}

// The simulation job: both patterns 20 to 40 degrees with the same Gaussian
// reflections (Npr 0, width 0.3); the reference has its own squared
// structure factors, and lacks reflection 3 of the resonant pattern.
Job simulation_job() {
  Job job({{201, 0, 20.0f, 0.1f, 1.0f, 5}, {201, 0, 20.0f, 0.1f, 1.0f, 5}});
  auto& R = dimensions::Refinement_Arrays;
  tables::Phase_Parameters.Value(1, 1, 2) = 0.5f;  // scale of the resonant pattern
  for (int n = 1; n <= 2; ++n) {
    tables::Phase_Pattern_Tables(1, n).Npr = 0;
    for (int r = 1; r <= 5; ++r) {
      R.REFS(r, 1, n) = 0.3f;
      R.REFS(r, 2, n) = 22.0f + 3.5f * static_cast<float>(r);
      R.REFS(r, 3, n) = 2.0f;
      R.CORR(r, n) = 1.0f;
      R.FF(r, n) = 100.0f * static_cast<float>(r + 3 * n);
    }
  }
  R.IREFS(3, 1) = reflections::Encode_Reflection_Code(1, 1, 7, 7, 7);
  return job;
}

double gauss(double dx, double H) { return 0.93943727 * std::exp(-2.7725887 * dx * dx / (H * H)) / H; }

TEST(AnomalousSimulation, MatchingAndTheRecomputedProfile) {
  Job job = simulation_job();
  auto& R = dimensions::Refinement_Arrays;
  const auto m = pattern_files::Match_Reference_Reflections(2, 1);
  EXPECT_EQ(m, (std::vector<int>{1, 2, 0, 4, 5}));
  const auto C = pattern_files::Calc_Profile_From_Reference(2, 1);
  ASSERT_EQ(C.size(), 201u);
  for (int i = 1; i <= 201; ++i) {
    const double x = R.TXV(i, 2);
    double want = 0;
    for (int r : {1, 2, 4, 5}) {  // reflection 3 is missing from the reference: nothing
      const double dx = x - R.REFS(r, 2, 2);
      if (dx * dx / 0.09 <= 64.0) want += 0.5 * 2.0 * R.FF(r, 1) * gauss(dx, 0.3);
    }
    ASSERT_NEAR(C[static_cast<std::size_t>(i - 1)], want, 1e-4 * std::max(1.0, want)) << i;
  }
}

// The pseudo-Voigt of profile 5 through its own sums and, with the
// asymmetry switched on (its parameters 0), through the profile evaluator:
// the same values.
TEST(AnomalousSimulation, BothPathsOfThePseudoVoigtAgree) {
  Job job = simulation_job();
  for (int n = 1; n <= 2; ++n) tables::Phase_Pattern_Tables(1, n).Npr = 5;
  tables::Phase_Parameters.Value(1, 15, 2) = 0.01f;  // eta = 0.01 2theta + 0.2
  tables::Phase_Parameters.Value(1, 17, 2) = 0.2f;
  const auto fast = pattern_files::Calc_Profile_From_Reference(2, 1);
  tables::Pattern_Tables(2).AsyLim = 90.0f;
  const auto general = pattern_files::Calc_Profile_From_Reference(2, 1);
  ASSERT_EQ(fast.size(), general.size());
  double largest = 0;
  for (float v : general) largest = std::max(largest, static_cast<double>(v));
  EXPECT_GT(largest, 100.0);
  for (std::size_t i = 0; i < fast.size(); ++i) ASSERT_NEAR(fast[i], general[i], 2e-6 * largest) << i;
}

// The sums of profiles 0 and 5 against one pair at a time in each point's
// range order with the same exponential: the same bits, for a
// pattern with more points than reflections and one with more reflections
// than points, for abscissae in order and out of order, with excluded
// points, points without a range or with a short one, a ranges table
// shorter than the pattern, a reflection of width 0 and one missing from
// the reference, reflections out of position order, and two phases.
TEST(AnomalousSimulation, PseudoVoigtSumsEqualThePairByPairSum) {
  struct Case {
    int npts, nref;
    float step;
    bool out_of_order;
  };
  for (const Case c : {Case{400, 12, 0.05f, false}, Case{40, 150, 0.4f, false}, Case{120, 20, 0.1f, true},
                       Case{30, 60, 0.5f, true}}) {
    SCOPED_TRACE(std::to_string(c.npts) + " points, " + std::to_string(c.nref) + " reflections a phase");
    Job job({{c.npts, 0, 20.0f, c.step, 1.0f, c.nref}, {c.npts, 0, 20.0f, c.step, 1.0f, c.nref}}, 2);
    auto& R = dimensions::Refinement_Arrays;
    const int L = 2 * c.nref;
    const float span = c.step * static_cast<float>(c.npts - 1);
    for (int n = 1; n <= 2; ++n) {
      tables::Phase_Pattern_Tables(1, n).Npr = 5;
      tables::Phase_Pattern_Tables(2, n).Npr = 0;
      for (int r = 1; r <= L; ++r) {
        R.REFS(r, 1, n) = 0.1f + 0.07f * static_cast<float>(r % 5) * c.step * 10.0f;
        R.REFS(r, 2, n) = 20.0f + span * static_cast<float>((37 * r) % 101) / 100.0f;
        R.REFS(r, 3, n) = 2.0f + 0.25f * static_cast<float>(r % 3);
        R.CORR(r, n) = 1.0f - 0.01f * static_cast<float>(r % 4);
        R.FF(r, n) = 50.0f + 3.0f * static_cast<float>(r * n % 17);
      }
    }
    R.REFS(4, 1, 2) = 0.0f;                                            // width 0: nothing
    R.IREFS(5, 2) = reflections::Encode_Reflection_Code(1, 1, 9, 9, 9);  // not in the reference
    for (int ph = 1; ph <= 2; ++ph) {
      tables::Phase_Parameters.Value(ph, 1, 2) = 0.5f * static_cast<float>(ph);
      tables::Phase_Parameters.Value(ph, 15, 2) = 0.004f;
      tables::Phase_Parameters.Value(ph, 17, 2) = 0.25f;
      tables::Phase_Parameters.Value(ph, 95, 2) = 0.003f * static_cast<float>(ph);  // phase zero shift
    }
    tables::Global_Parameters.Value(1, 2) = -0.01f;
    if (c.out_of_order) std::swap(R.TXV(3, 2), R.TXV(c.npts - 2, 2));
    auto& pr = cycle::Point_Ranges[2];
    for (int i = 0; i < c.npts; ++i) {
      pr.first[static_cast<std::size_t>(i)] = 1 + i % 3;
      pr.last[static_cast<std::size_t>(i)] = i % 4 == 0 ? L + 5 : L - 7 - i % 5;
    }
    pr.excluded[2] = pr.excluded[9] = 1;
    pr.first[6] = 0;
    pr.last[11] = pr.first[11] - 1;
    for (auto* v : {&pr.first, &pr.last}) v->resize(static_cast<std::size_t>(c.npts - 3));

    const auto m = pattern_files::Match_Reference_Reflections(2, 1);
    ASSERT_EQ(m[4], 0);
    std::vector<float> want(static_cast<std::size_t>(c.npts), 0.0f);
    const float wdt2 = 64.0f;
    for (int ph = 1; ph <= 2; ++ph) {
      auto pv = [&](int slot) { return tables::Phase_Parameters.Value(ph, slot, 2); };
      for (int i = 1; i <= c.npts - 3; ++i) {
        const auto u = static_cast<std::size_t>(i - 1);
        if (pr.excluded[u] || pr.first[u] < 1 || pr.last[u] < pr.first[u]) continue;
        float acc = want[u];
        for (int r = pr.first[u]; r <= std::min(pr.last[u], L); ++r) {
          const int mr = m[static_cast<std::size_t>(r - 1)];
          const float H = R.REFS(r, 1, 2);
          if (mr == 0 || H == 0.0f || reflections::Decode_Reflection_Code(R.IREFS(r, 2)).phase != ph) continue;
          const float R2 = R.REFS(r, 2, 2);
          const float T = R2 + tables::Global_Parameters.Value(1, 2) + pv(95) + 0.0f + 0.0f;
          const float ih = 1.0f / H, dx = R.TXV(i, 2) - T, t = dx * dx * (ih * ih);
          if (!(t <= wdt2)) continue;
          const float eta = ph == 1 ? pv(15) * R2 + pv(17) : 0.0f;
          math::lanes::v8f g = (math::lanes::v8f){} + t * -2.7725887f;
          math::lanes::exp8(g);
          const float w = pv(1) * R.REFS(r, 3, 2) * R.CORR(r, 2) * R.FF(mr, 1);
          acc += ((1.0f - eta) * 0.93943727f * g[0] + eta * 0.63661975f / (1.0f + 4.0f * t)) * ih * w;
        }
        want[u] = acc;
      }
    }
    const auto got = pattern_files::Calc_Profile_From_Reference(2, 1);
    ASSERT_EQ(got.size(), want.size());
    int nonzero = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], want[i]) << "point " << i + 1;
      nonzero += want[i] != 0.0f;
    }
    EXPECT_GT(nonzero, c.npts / 2);
  }
}

TEST(AnomalousSimulation, NoiseHasThePoissonMeanAndVariance) {
  // With a fixed seed the draws of 10^4 points of mean Cnon + B, less B,
  // have mean Cnon and variance Cnon + B within three standard errors.
  const int seed[2] = {12345, 678};
  run_services::Set_Random_Seed(seed);
  const std::vector<float> cnon(10000, 50.0f), bk(10000, 20.0f);
  const std::vector<float> o = pattern_files::Simulate_Observation(cnon, bk);
  const double mean = std::accumulate(o.begin(), o.end(), 0.0) / 1e4;
  double var = 0;
  for (float v : o) var += (v - mean) * (v - mean);
  var /= 1e4 - 1;
  EXPECT_NEAR(mean, 50.0, 3.0 * std::sqrt(70.0 / 1e4));
  EXPECT_NEAR(var, 70.0, 3.0 * std::sqrt((2.0 * 70.0 * 70.0 + 70.0) / 1e4));
}

TEST(AnomalousSimulation, TheProfileAndPlotFiles) {
  Job job = simulation_job();
  pattern_files::Write_Anomalous_Simulation(2, 1, 201);
  const auto prf = pattern_test::file_lines(job.code + "_21.prf");
  const auto pgf = pattern_test::file_lines(job.code + "_21.pgf");
  // Title, 3111 line, range, wavelengths, counts, 26 + 26 value lines, codes,
  // positions, Nex.
  ASSERT_EQ(prf.size(), 5u + 26u + 26u + 1u + 1u + 1u);
  EXPECT_EQ(prf[0], "Anomalous-Difference patterns for : Test pattern of the writers");
  EXPECT_EQ(prf[1], "3111   1.0000   0.0000");
  EXPECT_EQ(prf[4], "    5    0");
  ASSERT_EQ(pgf.size(), 26u + 4u * (11u + 201u) + 1u);
  EXPECT_EQ(pgf[6], "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : Test pattern of the writers");
  EXPECT_EQ(pgf[9], "# XMIN XMAX:      20.000000     40.000000     20.000000     40.000000   1   1");
  EXPECT_EQ(pgf[25], "# NUMBER OF PATTERNS:            4          ");
  EXPECT_EQ(pgf[28], "#        FILE NAME  :  Observed: " + job.dir + "/data2 minus " + job.dir + "/data1");
  // The calculated blocks do not depend on the noise: dC in the .prf and
  // curve 3 (the recomputed profile, scaled) in the .pgf.
  std::vector<std::string> fixed(prf.begin() + 31, prf.end());
  for (std::size_t i = 26 + 2 * 212; i < 26 + 3 * 212; ++i) fixed.push_back(pgf[i]);
  std::string text;
  for (const auto& l : fixed) text += l + "\n";
  for (std::size_t at; (at = text.find(job.dir + "/")) != std::string::npos;) text.erase(at, job.dir.size() + 1);
  const std::string path = job.dir + "/deterministic.txt";
  std::ofstream(path) << text;
  pattern_test::expect_golden(job, path, "anomalous_simulation_21.txt");
  // A pattern whose net counts are nowhere positive gets no files.
  for (int i = 1; i <= 201; ++i) dimensions::Refinement_Arrays.Y(i, 2) = 0.0f;
  std::filesystem::remove(job.code + "_21.prf");
  pattern_files::Write_Anomalous_Simulation(2, 1, 201);
  EXPECT_FALSE(std::filesystem::exists(job.code + "_21.prf"));
  EXPECT_NE(job.window.find("nowhere positive"), std::string::npos);
}

}  // namespace
