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
    pf::Fit_Conditions.cycles = 2000;
    pf::Fill_CW_Fit_Vector();
    h.script().answer_box(1);
    int status = 1;
    pf::Fit_CW_Peaks(ps::Profile_Info(1), ps::Profile_Pattern(1), status);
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

}  // namespace
