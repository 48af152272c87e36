// The restraint listings of a cycle, line by line: distances and angles of a
// phase with their sums, the general linear restraints with the equation
// line built from the values before the cycle's shifts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/restraint_listings.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// Fixture that gives each test its own small set of run arrays and empty restraint tables. These
// tables are globals shared by the whole process, so they are cleared on both sides of a test.
class RestraintListings : public ::testing::Test {
 protected:
  // The old arrays are freed and the dimensions set before the allocation, so that no array of an
  // earlier test stays in use.
  void SetUp() override {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {10, 4, 12, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    for (auto& s : tables::Soft_Constraints) s = {};
    tables::Restraint_Summaries = {};
    auto& J = tables::Job_Controls;
    // Chi2 and the weighted sum of squares are round numbers so that the listed ratios can be
    // checked by hand. A restraint sum of 4 gives SM = 2 * 4 = 8 and SM/S2 = 8 / 100 = 0.08.
    J.Chi2_Current = 2.0f;
    J.Wss_Total = 100.0f;
  }
  // Puts the standard dimensions back after freeing the arrays, so that a later test does not
  // inherit the small ones.
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    for (auto& s : tables::Soft_Constraints) s = {};
    tables::Reset_Job_Data();
  }
};

}  // namespace

// Checks both blocks in full, blank lines and trailing spaces included, with one distance and one
// angle in phase 1.
TEST_F(RestraintListings, DistancesAndAnglesOfAPhase) {
  test::Listing_Files files;
  tables::Phase_Tables(1).Dis = 1;
  tables::Phase_Tables.Ang(1) = 1;
  auto& set = tables::Soft_Constraints[1];
  set.Distances.assign(1, {});
  auto& d = set.Distances[0];
  // The last column is (Dobs - Dcalc) / sigma = (2.0 - 1.5) / 0.25 = 2, whose square is the 4.00
  // of the sum line.
  d.Label1 = "Fe1", d.Label2 = "O1", d.Target = 2.0f, d.Calculated = 1.5f, d.Sigma = 0.25f;
  set.Angles.assign(1, {});
  auto& a = set.Angles[0];
  // Here the calculated angle is the larger one, so the sign shows: (90 - 91.5) / 0.5 = -3, with
  // the square 9.
  a.Label1 = "O1", a.Label2 = "Fe1", a.Label3 = "O2", a.Target = 90.0f, a.Calculated = 91.5f, a.Sigma = 0.5f;
  auto& s = tables::Restraint_Summaries[1];
  // Number of restraints, weighted sum and rms. The rms of 0.02 differs on purpose from the 0.5
  // that the single distance would give: the listing has to print the stored summary and not work
  // it out again from the distances.
  s.Distance = {1, 4.0f, 0.02f};
  s.Angle = {1, 9.0f, 1.5f};
  // With the last argument true, unit 8 receives the same lines as unit 7; the next test passes
  // false and finds unit 8 empty.
  results::Write_Phase_Restraints(1, true, true);
  const std::vector<std::string> want = {
      "",
      " => Distance  restraints:      Dobs     Dcalc  diff/sigma",
      "",
      "    (Fe1    - O1    ):          2.00000   1.50000     2.00000",
      "",
      " => Restraints(dist):",
      "         Sum{W(Dobs-Dcal)**2}/  1 =    4.00         SM/S2 =     0.08000",
      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =    8.00    ",
      "    S2=      Sum{w(yobs-ycal)**2} =    100.    ",
      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  1}=    0.0200",
      "",
      " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ",
      "",
      "    (O1     - Fe1    - O2    ):     90.00     91.50    -3.00000",
      "",
      " => Restraints(Angles):",
      "         Sum{W(Angobs-Angcal)**2}/  1 =    9.00         SM/S2 =     0.18000",
      "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =    18.0    ",
      "    S2=      Sum{w(yobs-ycal)**2}     =    100.    ",
      "   Rms=Sqrt{Sum[Angobs-Angcal]**2/  1}=    1.5000"};
  EXPECT_EQ(files.lines(7), want);
  EXPECT_EQ(files.lines(8), want);
}

// A negative Dis keeps the title and the sums but drops the lines of the single distances. The
// nine lines are four of heading and blanks plus five of sums, so Ang = 0 adds no angle block.
// With no restraints the count prints as 0 and the ratio as 0.
TEST_F(RestraintListings, NegativeDisWritesTheSumsOnly) {
  test::Listing_Files files;
  tables::Phase_Tables(1).Dis = -1;
  tables::Phase_Tables.Ang(1) = 0;
  results::Write_Phase_Restraints(1, true, false);
  const auto out = files.lines(7);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[1], " => Distance  restraints:      Dobs     Dcalc  diff/sigma");
  EXPECT_EQ(out[4], " => Restraints(dist):");
  EXPECT_EQ(out[5], "         Sum{W(Dobs-Dcal)**2}/  0 =    0.00         SM/S2 =     0.00000");
  EXPECT_TRUE(files.lines(8).empty());
}

// Checks one restraint of three terms, with its equation, and the sums that follow it.
TEST_F(RestraintListings, LinearRestraintsWithTheirEquation) {
  test::Listing_Files files;
  auto& J = tables::Job_Controls;
  auto& R = dimensions::Refinement_Arrays;
  J.NLI = 1;
  auto& lr = tables::Linear_Restraints[1];
  lr = {};
  // The difference column is (1.8 - 1.75) / 0.1 = 0.5, and its square is the 0.250 of the sum
  // line.
  lr.Name = "Sum_occ", lr.Terms = 3, lr.Value = 1.8f, lr.Sigma = 0.1f, lr.Current = 1.75f;
  lr.Coefficient[1] = 1.0f, lr.Parameter[1] = 1;
  lr.Coefficient[2] = 2.0f, lr.Parameter[2] = 2;
  lr.Coefficient[3] = -1.0f, lr.Parameter[3] = 3;
  // The equation shows VALX - DVX for each parameter: 1.1 - 0.1 = 1.0, 0.5 - 0 = 0.5 and 0.2 +
  // 0.05 = 0.25. The terms then add up to 1 * 1.0 + 2 * 0.5 - 1 * 0.25 = 1.75, the same as
  // Current.
  R.VALX(1) = 1.1f, R.DVX(1) = 0.1f;  // 1.0 before the shift
  R.VALX(2) = 0.5f, R.DVX(2) = 0.0f;
  R.VALX(3) = 0.2f, R.DVX(3) = -0.05f;
  // This sum already contains Chi2: it is listed as LR = 0.5, while the plain sum is 0.5 / 2 =
  // 0.25 and LR/S2 is 0.5 / 100 = 0.005.
  tables::Linear_Restraint_Sum = 0.5f;
  results::Write_Linear_Restraints(true, true);
  const std::vector<std::string> sums = {
      "",
      " => Sum Restraints(linear):",
      "         Sum{W(Vobs-Vcal)**2}/  1 =   0.250         LR/S2 =     0.00500",
      "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =   0.500    ",
      "    S2=      Sum{w(yobs-ycal)**2} =    100.    "};
  // The last two literals have no comma between them and join into one string, because the
  // equation and its observed value share a line.
  std::vector<std::string> main = {
      "",
      "",
      " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm",
      "",
      "    Indentifier: Sum_occ          1.80000   1.75000     0.50000",
      "    - Equation# 1 ->    1.00000*   1.00000+   2.00000*   0.50000+  -1.00000*   0.25000 =    1.75000"
      "        Obs:   1.80000"};
  // Unit 7 gets the restraint, its equation and then the sums; unit 8 gets the sums alone.
  main.insert(main.end(), sums.begin(), sums.end());
  EXPECT_EQ(files.lines(7), main);
  EXPECT_EQ(files.lines(8), sums);
}
