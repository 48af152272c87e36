// The simulated laboratory patterns of make_lab_patterns.py fitted as fityk
// fitted them (same points, fixed background, start values and weights):
// the weighted sum of squares and every parameter against fityk's.
#include <cmath>
#include <fstream>
#include <sstream>

#include "plotter/peak_fitting/tests/fit_fixture.h"

namespace {

using namespace fit_test;

const std::string data_dir = std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/";

struct Fityk_Peak { double c, sc, w, sw, e, se, a, sa; };
double read_fityk(const std::string& name, std::vector<Fityk_Peak>& peaks) {
  std::ifstream in(data_dir + "fityk_" + name + ".txt");
  std::string comment;
  std::getline(in, comment);
  double wssr = 0;
  in >> wssr;
  Fityk_Peak p;
  while (in >> p.c >> p.sc >> p.w >> p.sw >> p.e >> p.se >> p.a >> p.sa) peaks.push_back(p);
  return wssr;
}

TEST_F(Fitting, LabPatternsReachFityksMinimumFromTheSameStart) {
  for (const char* name : {"lab_clean", "lab_dense"}) {
    SCOPED_TRACE(name);
    load_lab_profile(name);
    bool error = false;
    pf::Read_PIK_File(data_dir + name + "_job.pik", error);
    ASSERT_FALSE(error) << h.report();
    const int status = fit_cw_job(2000);
    ASSERT_EQ(status, 0) << h.report();
    std::vector<Fityk_Peak> ref;
    const double wssr = read_fityk(name, ref);
    const auto& V = pf::Fit_Vector;
    const int m = pf::Fit_Points.m, n = pf::Fit_Conditions.free_params;
    const int nb = ps::Peak_Mark_Table.N_Background;
    ASSERT_EQ(n, 4 * static_cast<int>(ref.size()));
    const double ours = double(pf::Fit_Chi2) * (m - n);
    std::printf("%s: m %d n %d ours %.4f fityk %.4f (%+.4f %%)\n", name, m, n, ours, wssr, 100 * (ours / wssr - 1));
    EXPECT_LE(ours, 1.001 * wssr);
    for (std::size_t k = 0; k < ref.size(); ++k) {
      const int b = 9 + nb + 4 * static_cast<int>(k);
      const auto& r = ref[k];
      EXPECT_NEAR(V.values[b], r.c, r.sc) << "centre " << k + 1;
      EXPECT_NEAR(V.values[b + 1], r.a, r.sa) << "area " << k + 1;
      EXPECT_NEAR(V.values[b + 2], r.w, r.sw) << "FWHM " << k + 1;
      EXPECT_NEAR(V.values[b + 3], r.e, r.se) << "eta " << k + 1;
    }
  }
}

// The same pattern in other units, its counts times 1000 or 0.001: without
// a sigma column (the readers take the values for the variances) the fit
// takes the counting variances of the gain the scatter shows, so that it
// reads the chi-square of the counts (within that gain's deviation) and the
// listing says so; with its own sigma column, scaled alike, the fit keeps
// those sigmas and reads the counts' chi-square exactly. The values and
// their deviations are those of the counts, scaled, either way.
TEST_F(Fitting, APatternInOtherUnitsFitsAsItsCounts) {
  auto fit = [&](float scale, bool sigma_column) {
    load_lab_profile("lab_clean");
    auto& p = ps::Profile_Pattern(1);
    for (std::size_t i = 0; i < p.y.size(); ++i) {
      const float counts = p.y[i];
      p.y[i] = counts * scale;
      p.sigma[i] = sigma_column ? counts * scale * scale : std::fabs(p.y[i]);
    }
    bool error = false;
    pf::Read_PIK_File(data_dir + "lab_clean_job.pik", error);
    EXPECT_FALSE(error) << h.report();
    auto& T = ps::Peak_Mark_Table;
    for (int i = 0; i < T.N_Background; ++i) ps::Background_Point_List.point[static_cast<std::size_t>(i)].y *= scale;
    for (int k = 0; k < T.count; ++k) T.record[static_cast<std::size_t>(k)].Intensity *= scale;
    const int status = fit_cw_job(2000);
    EXPECT_EQ(status, 0) << h.report();
  };
  fit(1.0f, false);
  const float chi2 = pf::Fit_Chi2;
  const auto counts = pf::Fit_Vector;
  const int nb = ps::Peak_Mark_Table.N_Background, n_peaks = ps::Peak_Mark_Table.count;
  EXPECT_EQ(pf::Fit_Points.noise.gain, 0.0f);
  const struct { float scale; bool sigma_column; } cases[] = {{1000.0f, false}, {0.001f, false}, {1000.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x" << c.scale << (c.sigma_column ? " with sigmas" : " without sigmas"));
    fit(c.scale, c.sigma_column);
    const std::string listing = read_file("lab_clean_pf.out");
    if (c.sigma_column) {
      EXPECT_EQ(pf::Fit_Points.noise.gain, 0.0f);
      EXPECT_NEAR(pf::Fit_Chi2, chi2, 1e-3f * chi2);
      EXPECT_EQ(listing.find("No sigma column"), std::string::npos);
    } else {
      // The counts' chi-square, to the gain's deviation (about 4.5 % on
      // 2000 points), not 1000 times it or a thousandth.
      const auto& FP = pf::Fit_Points;
      EXPECT_NEAR(pf::Fit_Chi2 / chi2, 1.0f, 0.15f);
      ASSERT_GT(FP.noise.triples, 1000);
      const float known = 2.0f / std::sqrt(float(FP.noise.triples));
      EXPECT_NEAR(FP.noise.gain, c.scale, 3.0f * known * c.scale);
      EXPECT_NEAR(pf::Fit_Chi2 / chi2, 1.0f, 3.0f * known);
      EXPECT_NE(listing.find(" => No sigma column, and the points are not counts"), std::string::npos);
    }
    for (int k = 0; k < n_peaks; ++k) {
      const int b = 9 + nb + 4 * k;
      for (int q = 0; q < 4; ++q) {
        const float f = q == 1 ? c.scale : 1.0f;  // the area scales, the rest not
        const auto j = static_cast<std::size_t>(b + q);
        EXPECT_NEAR(pf::Fit_Vector.values[j] / f, counts.values[j], 0.02f * counts.sigmas[j]) << k << " " << q;
        EXPECT_NEAR(pf::Fit_Vector.sigmas[j] / f, counts.sigmas[j], 0.02f * counts.sigmas[j]) << k << " " << q;
      }
    }
  }
  // A sigma column of the file is the data's own, even where its variances
  // are the values themselves (sigma = sqrt(y) of the counts times 1000):
  // the fit keeps them, and reads 1000 times the counts' chi-square.
  load_lab_profile("lab_clean");
  {
    auto& p = ps::Profile_Pattern(1);
    for (std::size_t i = 0; i < p.y.size(); ++i) {
      p.y[i] *= 1000.0f;
      p.sigma[i] = std::fabs(p.y[i]);
    }
    p.sigma_given = true;
    bool error = false;
    pf::Read_PIK_File(data_dir + "lab_clean_job.pik", error);
    ASSERT_FALSE(error) << h.report();
    auto& T = ps::Peak_Mark_Table;
    for (int i = 0; i < T.N_Background; ++i) ps::Background_Point_List.point[static_cast<std::size_t>(i)].y *= 1000.0f;
    for (int k = 0; k < T.count; ++k) T.record[static_cast<std::size_t>(k)].Intensity *= 1000.0f;
    const int status = fit_cw_job(2000);
    EXPECT_EQ(status, 0) << h.report();
    EXPECT_EQ(pf::Fit_Points.noise.gain, 0.0f);
    EXPECT_NEAR(pf::Fit_Chi2, 1000.0f * chi2, 1e-3f * 1000.0f * chi2);
    EXPECT_EQ(read_file("lab_clean_pf.out").find("No sigma column"), std::string::npos);
  }
}

}  // namespace
