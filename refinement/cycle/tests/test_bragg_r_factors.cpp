/*
 * Checks cycle::Calc_Bragg_R_Factors on a simulated pattern of Gaussian peaks over a flat
 * background. The fixture sets up a job with one phase and one pattern; the tests that need peaks
 * have reflections() write the peak list with the observed and calculated points, choose the phase
 * type in Jbt and then make the call. Results come back through the shared job tables (FF and
 * R_Bragg) and through the text that test::Capture collects. These tables are global, so the
 * fixture builds and releases them around each test.
 */
#include "refinement/cycle/bragg_r_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/cycle/tests/pattern_fixture.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// Collects the numbers of each line under its first word; a repeated key appends to the same list.
// A missing file is recorded as a failure but still gives an empty map, so at() in the test then
// throws.
std::map<std::string, std::vector<double>> read_reference() {
  std::map<std::string, std::vector<double>> ref;
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/cycle/tests/data/bragg_reference.txt");
  EXPECT_TRUE(in) << "bragg_reference.txt";
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    for (double v; s >> v;) ref[key].push_back(v);
  }
  return ref;
}

constexpr int Npts = 1001;

class BraggR : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Fresh_Job({Npts + 5, 10, 4, 4, 1});
    auto& P = test::Constant_Step_Pattern(Npts, 20.0f, 0.02f);
    P.Wdt = 4.0f;
    P.Uni = 0;
    P.AsyLim = 0.0f;
    P.Pattern_Used = true;
    tables::Job_Controls.Nph = 1;
    tables::Job_Controls.Cry = 0;
    auto& pn = tables::Phase_Pattern_Tables(1, 1);
    pn.Contribution = 1;
    pn.Npr = 0;
    // With a scale of 1, and the unit REFS(r, 3, 1) and CORR set in reflections(), a reflection's
    // calculated area is FF itself, which is how YC is built.
    tables::Phase_Parameters.Value(1, 1, 1) = 1.0f;
    test::Set_Point_Ranges(Npts, 1, 1);
  }
  void TearDown() override {
    // The last test puts a recorder into the global Stages; emptying it keeps that recorder out of
    // whichever test runs next.
    cycle::Stages = {};
    test::Release_Job();
  }
  // Gaussian of unit area with H as its full width at half maximum: at x - x0 = H / 2 the exponent
  // is -2.7725887 / 4 = -0.693, a factor of one half.
  static float gauss(float x, float x0, float H) {
    return 0.93943727f / H * std::exp(-2.7725887f * (x - x0) * (x - x0) / (H * H));
  }
  // Reflections (position, FF, nu, h); observed = B + sum obs_factor x FF x G.
  void reflections(const std::vector<std::tuple<float, float, int, int>>& list, const std::vector<float>& obs_factor) {
    auto& R = dimensions::Refinement_Arrays;
    tables::Phase_Pattern_Tables(1, 1).Nref = static_cast<int>(list.size());
    int r = 0;
    for (const auto& [pos, ff, nu, h] : list) {
      ++r;
      R.IREFS(r, 1) = reflections::Encode_Reflection_Code(1, nu, h, 0, 0);
      R.REFS(r, 1, 1) = 0.3f;
      R.REFS(r, 2, 1) = pos;
      R.REFS(r, 3, 1) = 1.0f;
      R.FF(r, 1) = ff;
      R.CORR(r, 1) = 1.0f;
    }
    float ymax = 0.0f;
    for (int i = 1; i <= Npts; ++i) {
      const float x = R.TXV(i, 1);
      float yc = 0.0f, y = 10.0f;
      // Counts from 0 here to index obs_factor, but from 1 in the loop above for the job arrays.
      // obs_factor needs an entry for each reflection.
      r = 0;
      for (const auto& [pos, ff, nu, h] : list) {
        const float g = ff * gauss(x, pos, 0.3f);
        yc += g;
        y += obs_factor[static_cast<std::size_t>(r++)] * g;
      }
      // YC leaves the background out while Y includes it, so Y - BK is what compares with YC. With
      // all factors at 1 the two agree and the R-factor is 0.
      R.YC(i, 1) = yc;
      R.Y(i, 1) = y;
      R.BK(i, 1) = 10.0f;
      ymax = std::max(ymax, y);
    }
    tables::Pattern_Tables(1).Yobs_Max = ymax;
  }
};

}  // namespace

TEST_F(BraggR, TwoOverlappingGaussiansApportionAsTheScript) {
  const auto ref = read_reference();
  reflections({{29.8f, 100.0f, 1, 1}, {30.2f, 60.0f, 1, 2}}, {1.2f, 0.8f});
  tables::Phase_Tables(1).Jbt = 2;  // FF takes Io/Ic
  test::Capture cap;
  cycle::Calc_Bragg_R_Factors(true, 3);
  auto& R = dimensions::Refinement_Arrays;
  EXPECT_NEAR(R.FF(1, 1) / 100.0, ref.at("io")[0] / ref.at("ic")[0], 1e-4 * R.FF(1, 1) / 100.0);
  EXPECT_NEAR(R.FF(2, 1) / 60.0, ref.at("io")[1] / ref.at("ic")[1], 1e-4 * R.FF(2, 1) / 60.0);
  const float rb = tables::Phase_Pattern_Tables(1, 1).R_Bragg;
  EXPECT_NEAR(rb, ref.at("rb")[0], 1e-4 * ref.at("rb")[0]);
  const auto lines = cap.listing();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => ---------> Pattern#  1");
  EXPECT_EQ(lines[2], " => Phase:  1");
  EXPECT_EQ(lines[3], " =>    Bragg R-factor:  15.9    ");
  EXPECT_EQ(lines[4], " =>    RF-factor     :  8.14    ");
  EXPECT_NE(cap.window.find(" =>    RF-factor     :   8.14"), std::string::npos) << cap.window;
}

TEST_F(BraggR, CasesTable) {
  struct Case {
    const char* name;
    std::vector<std::tuple<float, float, int, int>> refl;
    std::vector<float> obs;
    int jbt;
    int nex;
    float low, high, widen;
    float want_rb;                // < 0: not checked
    std::vector<float> want_ff;   // FF after the call
  };
  // An R of 50 follows from doubled observations: 100 x |200 - 100| / 200. The peak at 40 loses
  // its upper half at the end of the pattern, but observed and calculated lose it alike, so the 50
  // remains.
  const std::vector<Case> cases = {
      {"perfect fit", {{29.8f, 100.0f, 1, 1}, {30.2f, 60.0f, 1, 2}}, {1.0f, 1.0f}, 0, 0, 0, 0, 0, 0.0f, {100.0f, 60.0f}},
      {"all in an excluded region", {{29.8f, 100.0f, 1, 1}, {30.2f, 60.0f, 1, 2}}, {1.2f, 0.8f}, 2, 1, 25.0f, 35.0f, 0,
       0.0f, {100.0f, 60.0f}},
      {"magnetic phase", {{29.8f, 100.0f, 1, 1}}, {2.0f}, 1, 0, 0, 0, 0, 50.0f, {100.0f}},
      // The peak range reaches the region only when widened (Dum 3).
      {"range reaches region, not widened", {{29.8f, 100.0f, 1, 1}, {30.2f, 60.0f, 1, 2}}, {1.0f, 2.0f}, 2, 1, 31.2f,
       32.0f, 0.0f, -1.0f, {}},
      {"range reaches region, widened", {{29.8f, 100.0f, 1, 1}, {30.2f, 60.0f, 1, 2}}, {1.0f, 2.0f}, 2, 1, 31.2f, 32.0f,
       1.0f, -1.0f, {}},
      // A peak at the last point: its width there is the step before it.
      {"peak at the last point", {{40.0f, 100.0f, 1, 1}}, {2.0f}, 0, 0, 0, 0, 0, 50.0f, {100.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for every case because the call can rescale FF in place; a case would
    // otherwise start from the intensities left by the one before.
    reflections(c.refl, c.obs);
    tables::Phase_Tables(1).Jbt = c.jbt;
    auto& P = tables::Pattern_Tables(1);
    P.Nex = c.nex;
    P.LowT[1] = c.low;
    P.HighT[1] = c.high;
    P.Dum_Pattern_Factor = c.widen;
    test::Capture cap;
    cycle::Calc_Bragg_R_Factors(true, 1);
    auto& R = dimensions::Refinement_Arrays;
    const float rb = tables::Phase_Pattern_Tables(1, 1).R_Bragg;
    if (c.want_rb >= 0.0f) {
      EXPECT_NEAR(rb, c.want_rb, 2e-3f);
    }
    for (std::size_t r = 0; r < c.want_ff.size(); ++r) {
      EXPECT_FLOAT_EQ(R.FF(static_cast<int>(r) + 1, 1), c.want_ff[r]) << r;
    }
    const std::string name = c.name;
    if (name == "magnetic phase") {
      const auto lines = cap.listing();
      ASSERT_EQ(lines.size(), 4u);
      EXPECT_EQ(lines[3], " => Magnetic R-factor:  50.0    ");
    }
    if (name == "range reaches region, not widened") {
      // Standing alone, this peak would go from 60 to 120; the points it shares with the undoubled
      // peak at 29.8 pull the result below that.
      EXPECT_GT(R.FF(2, 1), 100.0f);  // rescaled towards the doubled observation
    }
    if (name == "range reaches region, widened") {
      EXPECT_FLOAT_EQ(R.FF(2, 1), 60.0f);  // dropped
      EXPECT_NE(R.FF(1, 1), 100.0f);
    }
  }
}

TEST_F(BraggR, SecondWavelengthTwinCopiesTheRescaledFirstComponent) {
  reflections({{29.8f, 100.0f, 1, 1}, {29.87f, 50.0f, 2, 1}, {30.2f, 60.0f, 1, 2}, {30.27f, 30.0f, 2, 2}},
              {1.3f, 1.3f, 0.7f, 0.7f});
  tables::Phase_Tables(1).Jbt = -2;
  test::Capture cap;
  cycle::Calc_Bragg_R_Factors(false, 1);
  auto& R = dimensions::Refinement_Arrays;
  EXPECT_NE(R.FF(1, 1), 100.0f);
  // Twins (nu 1 and 2 with the same h) are neighbours in the list. Rescaled on its own, the second
  // would go from 50 to about 65; equality with the first, near 130, shows a copy, so the
  // comparison can be exact.
  EXPECT_EQ(R.FF(2, 1), R.FF(1, 1));
  EXPECT_EQ(R.FF(4, 1), R.FF(3, 1));
  EXPECT_TRUE(cap.listing().empty());  // no listing asked
}

TEST_F(BraggR, NoPhasesGiveTheHeadingOnlyAndIntegratedDataGoToTheSummary) {
  tables::Job_Controls.Nph = 0;
  {
    test::Capture cap;
    cycle::Calc_Bragg_R_Factors(true, 1);
    const auto lines = cap.listing();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], " => ---------> Pattern#  1");
  }
  tables::Job_Controls.Nph = 1;
  tables::Phase_Pattern_Tables(1, 1).Irf = -4;
  // Static, so that the lambda can use it without a capture.
  static std::vector<std::array<int, 4>> calls;
  calls.clear();
  cycle::Stages.Write_Intensity_Summary = [](int n, int p, int flag, int cycle) { calls.push_back({n, p, flag, cycle}); };
  test::Capture cap;
  cycle::Calc_Bragg_R_Factors(true, 7);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::array<int, 4>{1, 1, 0, 7}));
}
