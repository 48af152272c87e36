// The Restraints Information dialog on a small job by script: range limits
// by parameter number, the rotation list, refused rows and the phase pages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "editor/editor_constraint_dialogs/tests/small_job.h"

namespace em = qv::editor_model;
namespace cd = qv::editor_constraint_dialogs;
namespace cc = qv::editor_code_cells;
namespace en = qv::editor_names;

namespace {

class Restraints : public small_job::Small_Job {
 protected:
  void SetUp() override {
    set_up_job();
    // A codeword is ten times the parameter number plus the factor, so 31.5 is parameter 3 with
    // factor 1.5. It is written straight into the table, which is why the names are built and the
    // change is noted by hand further down.
    code(4, 1) = 31.5f;
    // The second phase gives the phase box somewhere to go; its name is what the scripts look for
    // after the switch.
    em::Job_Controls.Nph = 2;
    em::Phase_Tables.Phase_Name(2) = "Second";
    en::Editor_Build_Param_Names(3);
    cc::Note_Codewords_Changed();
    h = std::make_unique<qv::guikit_session::test::Harness>(constraint_dialog_resources());
  }
  void play(const std::string& script) { Small_Job::play(script, [] { cd::Edit_Restraints(); }); }
};

}  // namespace

// Rows and limits are indexed differently: row 1 holds parameter number 3 in ILI(1), and its
// limits sit in VLIM1(3) and VLIM2(3), not in slot 1. Only the lower limit is edited, so the upper
// one must come back as 2.
TEST_F(Restraints, RangeLimitsByParameterNumber) {
  auto& ra = em::Refinement_Arrays;
  em::Job_Controls.Nre = 1;
  ra.ILI(1) = 3;
  ra.VLIM1(3) = 0.1f;
  ra.VLIM2(3) = 2.0f;
  const std::string name(ra.NAMPAR(3).trimmed());
  // With an empty name the script would be satisfied by a blank cell and prove nothing.
  ASSERT_FALSE(name.empty());
  play("expect-cell 294 1215 1 1 \"" + name + "\"\n"
       "expect-cell 294 1215 3 1 \"2.00000\"\n"
       "set-cell 294 1215 2 1 \"0.5\"\n"
       "press 139 1\n");
  EXPECT_EQ(em::Job_Controls.Nre, 1);
  EXPECT_EQ(ra.ILI(1), 3);
  EXPECT_FLOAT_EQ(ra.VLIM1(3), 0.5f);
  EXPECT_FLOAT_EQ(ra.VLIM2(3), 2.0f);
}

// A count of 0 disables the grid, and a count of 2 enables it with two blank rows. Filling in the
// numbers is not enough: OK stops at the first row without a parameter name.
TEST_F(Restraints, CountsAndRefusedRows) {
  em::Job_Controls.Nre = 0;
  play(R"(
expect-state 294 1215 disabled
set-int 294 1214 2
expect-state 294 1215 enabled
expect-rows 294 1215 2
expect-cell 294 1215 1 2 ""
set-cell 294 1215 2 1 "0"
set-cell 294 1215 3 1 "1"
set-cell 294 1215 4 1 "0.1"
set-cell 294 1215 2 2 "0"
set-cell 294 1215 3 2 "1"
set-cell 294 1215 4 2 "0.1"
press 139 1
expect-box "Information Message" "There are some fields undefined: Relation # 1 names no refined parameter"
answer-box ok
press 139 2
)");
  // The refused OK stored nothing and button 2 then cancels, so the count of 2 seen on screen does
  // not reach the model.
  EXPECT_EQ(em::Job_Controls.Nre, 0);
  // The linear restraints stop at the 30 the model holds; a coefficient on
  // the blank variable is refused by its row as well.
  em::Job_Controls.NLI = 0;
  play(R"(
select-tab 139 1508 296
set-int 296 1371 45
expect-text 296 1371 "30"
expect-rows 296 1427 30
set-int 296 1371 1
set-cell 296 1427 1 1 "L1"
set-cell 296 1427 2 1 "1"
set-cell 296 1427 3 1 "0"
set-cell 296 1427 4 1 "0.1"
set-cell 296 1427 5 1 "1"
press 139 1
expect-box "Information Message" "There are some fields undefined: Relation # 1 names no refined parameter"
answer-box ok
press 139 2
)");
  // The counts of 30 and 1 shown on the page are dropped by the cancel in the same way.
  EXPECT_EQ(em::Job_Controls.NLI, 0);
}

// The position in the rotation list is not the stored code: position 30 gives -27 and position 3
// gives 1, while position 27 can be picked but is refused on OK.
TEST_F(Restraints, RotationCodesAndPhasePages) {
  auto& ph = em::Phase_Tables;
  ph.Dis(1) = 1;
  auto& d = ph.Distance_Restraints(1, 1);
  d.Atom1 = "Fe1";
  d.Atom2 = "O1";
  d.Rotation2 = -27;
  d.Translation2[0] = 1.0f;
  d.Distance = 2.1f;
  d.Sigma = 0.01f;
  play(R"S(
expect-text 139 1254 ""
expect-cell 297 1320 3 1 "(-x+y,-x  , z)"
expect-cell 297 1320 4 1 "1"
expect-cell 297 1320 5 1 "   1.0000   0.0000   0.0000"
select-tab 139 1508 297
choose-cell 297 1320 3 1 27
press 139 1
expect-box "Information Message" "Option no valid"
answer-box ok
choose-cell 297 1320 3 1 30
set-int 139 1507 2
expect-text 139 1254 "Second"
expect-state 297 1320 disabled
set-int 297 1256 1
set-cell 297 1320 1 1 "O1"
set-cell 297 1320 2 1 "O1"
choose-cell 297 1320 3 1 3
set-cell 297 1320 6 1 "2.5"
set-cell 297 1320 7 1 "0.02"
press 139 1
)S");
  // Phase 1 was edited and then left through the phase box, so its row has to be kept across the
  // switch and stored by the one OK pressed on phase 2.
  EXPECT_EQ(ph.Dis(1), 1);
  EXPECT_EQ(ph.Distance_Restraints(1, 1).Rotation2, -27);
  EXPECT_FLOAT_EQ(ph.Distance_Restraints(1, 1).Translation2[0], 1.0f);
  // Phase 2 began without distance restraints and a disabled grid; setting its count to 1 opened
  // the row stored here.
  EXPECT_EQ(ph.Dis(2), 1);
  EXPECT_EQ(ph.Distance_Restraints(1, 2).Rotation2, 1);
  EXPECT_FLOAT_EQ(ph.Distance_Restraints(1, 2).Distance, 2.5f);
}

// The file counts angle and moment restraints in every phase: a magnetic
// phase with angle restraints shows their page, a nuclear phase with moment
// restraints shows theirs, and OK keeps both kinds, with labels of the six
// characters the file holds.
TEST_F(Restraints, RestraintsOfEitherKindInAnyPhaseAreKept) {
  auto& ph = em::Phase_Tables;
  // Jbt -1 makes phase 1 the magnetic one, and the 0 given to phase 2 further down makes that the
  // nuclear one.
  ph.Jbt(1) = -1;
  ph.Ang(1) = 1;
  auto& a = ph.Angle_Restraints(1, 1);
  a.Atom1 = "O1";
  // This label uses all six characters, so a column that cut it shorter would show in the checks
  // after OK.
  a.Atom2 = "Fe_oct";
  a.Atom3 = "O1";
  a.Rotation2 = 1;
  a.Rotation3 = 2;
  a.Angle = 90.0f;
  a.Sigma = 0.5f;
  ph.Mom(1) = 1;
  ph.Moment_Restraints(1, 1).Atom = "Fe_oct";
  ph.Moment_Restraints(1, 1).Moment = 2.5f;
  ph.Moment_Restraints(1, 1).Sigma = 0.1f;
  ph.Jbt(2) = 0;
  ph.Mom(2) = 1;
  ph.Moment_Restraints(1, 2).Atom = "O1";
  ph.Moment_Restraints(1, 2).Moment = 1.5f;
  ph.Moment_Restraints(1, 2).Sigma = 0.2f;
  play(R"S(
select-tab 139 1508 311
expect-cell 311 1319 2 1 "Fe_oct"
expect-cell 311 1319 10 1 "90.0000"
select-tab 139 1508 312
expect-cell 312 1261 1 1 "Fe_oct"
set-int 139 1507 2
select-tab 139 1508 312
expect-cell 312 1261 1 1 "O1"
expect-cell 312 1261 2 1 "1.50000"
press 139 1
)S");
  EXPECT_EQ(ph.Ang(1), 1);
  EXPECT_FLOAT_EQ(ph.Angle_Restraints(1, 1).Angle, 90.0f);
  EXPECT_EQ(ph.Angle_Restraints(1, 1).Rotation3, 2);
  EXPECT_EQ(ph.Angle_Restraints(1, 1).Atom2.trimmed(), "Fe_oct");
  EXPECT_EQ(ph.Moment_Restraints(1, 1).Atom.trimmed(), "Fe_oct");
  EXPECT_EQ(ph.Mom(1), 1);
  // Storing the moment restraint of phase 2 must not create an angle restraint there.
  EXPECT_EQ(ph.Ang(2), 0);
  EXPECT_EQ(ph.Mom(2), 1);
  EXPECT_FLOAT_EQ(ph.Moment_Restraints(1, 2).Moment, 1.5f);
}
