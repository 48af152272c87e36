// The Output Information dialog on a small job by script: the frame's
// switches and title, the pattern pages' exclusive rows and the order of
// their stores, the phase pages' bond-valence grid and atom-list columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editor_constraint_dialogs/tests/small_job.h"

namespace em = qv::editor_model;
namespace cd = qv::editor_constraint_dialogs;

namespace {

// Each play opens the dialog anew through Edit_Output_Options, so what a second script finds on
// screen has to come from the model tables the first one stored.
class Output_Options : public small_job::Small_Job {
 protected:
  void SetUp() override {
    set_up_job();
    h = std::make_unique<qv::guikit_session::test::Harness>(constraint_dialog_resources());
  }
  void play(const std::string& script) { Small_Job::play(script, [] { cd::Edit_Output_Options(); }); }
  // Sets the pattern count and gives patterns 1 to n the flag 1; flags above n stay as they were.
  static void patterns(int n) {
    em::Run_Dimensions.NPATT = n;
    for (int p = 1; p <= n; ++p) em::Pattern_Tables.Pattern_Flags(p) = 1;
  }
};

// In grid 1514 the column is the pattern and the row the option. With 3 patterns, column 3 can be
// edited, while columns 4 and 7 lie past the count and are readonly. The layout box is disabled as
// well, and OK clears its switch and takes COMM off the title.
TEST_F(Output_Options, SeveralPatternsDropTheClassicalLayout) {
  patterns(3);
  em::Job_Controls.Single_Pattern_Layout = true;
  em::Job_Controls.Job_Title = "COMM Rutile at 300 K";
  play(R"(
expect-state 326 1299 disabled
expect-state 332 1514 3 1 enabled
expect-state 332 1514 4 1 readonly
expect-state 332 1514 7 6 readonly
press 326 1
)");
  EXPECT_FALSE(em::Job_Controls.Single_Pattern_Layout);
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "Rutile at 300 K");
}

TEST_F(Output_Options, ClassicalLayoutPutsCommInFrontOnce) {
  em::Job_Controls.Job_Title = "Rutile";
  play("check 326 1299 on\npress 326 1\n");
  EXPECT_TRUE(em::Job_Controls.Single_Pattern_Layout);
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Rutile");
  // This run starts from a title that already carries COMM and a box ticked from the stored
  // switch, so OK must not put a second prefix in front.
  play("expect-check 326 1299 on\npress 326 1\n");
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Rutile");
}

TEST_F(Output_Options, FrameSwitchesAndCancel) {
  auto& jc = em::Job_Controls;
  jc.Rpa = -1;
  jc.Pcr = 1;
  jc.Sym = 0;
  play(R"(
expect-check 326 1020 on
check 326 1019 on
expect-check 326 1020 off
check 326 1018 on
choose-option 326 1016 2
press 326 2
)");
  // Button 2 cancels: the ticks and the option chosen on screen leave the model at -1, 0 and 1,
  // and the next script starts from these values.
  EXPECT_EQ(jc.Rpa, -1);
  EXPECT_EQ(jc.Sym, 0);
  EXPECT_EQ(jc.Pcr, 1);
  // Ticking CIF, then RPA, moves the focus from one box to the other.
  play(R"(
check 326 1020 on
check 326 1019 on
expect-check 326 1020 off
check 326 1018 on
choose-option 326 1016 2
press 326 1
)");
  EXPECT_EQ(jc.Rpa, 1);
  EXPECT_EQ(jc.Sym, 1);
  EXPECT_EQ(jc.Pcr, 2);
}

// Ipr 3 shows on the SUB page, not the OUT page; Hkl -2 and Prf -3 are
// stored as their rows; the plot box overrides Ls2 last.
TEST_F(Output_Options, PatternRowsAndStoreOrder) {
  auto& p = em::Pattern_Tables;
  p.Ipr(1) = 3;
  p.Hkl(1) = -2;
  p.Prf(1) = -3;
  p.Ls2(1) = 1;
  p.Fou(1) = 2;
  p.Ioc(1) = 2;
  play(R"(
expect-cell 332 1514 1 4 "0"
expect-cell 332 1514 1 2 "1"
check-cell 332 1514 1 5 off
expect-cell 332 1514 1 6 "0"
select-tab 326 1550 327
select-tab 327 1552 155
expect-cell 155 1521 1 2 "1"
select-tab 327 1552 157
expect-cell 157 1519 1 2 "1"
select-tab 327 1552 141
expect-cell 141 1520 1 1 "1"
select-tab 327 1552 288
check-cell 288 1518 1 4 on
expect-cell 288 1518 1 2 "0"
select-tab 327 1552 352
expect-state 352 1526 2 1 readonly
check-cell 352 1526 1 1 on
set-cell 352 1526 2 1 "10.5"
set-cell 352 1526 3 1 "95"
press 326 1
)");
  EXPECT_EQ(p.Ipr(1), 3);
  EXPECT_EQ(p.Hkl(1), 2);
  EXPECT_EQ(p.Prf(1), 1);
  EXPECT_EQ(p.Ls2(1), 4);
  // Fou was 2; ticking row 4 of its page cleared row 2, and the number of the ticked row is what
  // OK stores.
  EXPECT_EQ(p.Fou(1), 4);
  EXPECT_EQ(p.Ioc(1), 0);
  // In the range grids the row is the pattern and the columns are tick, minimum and maximum; the
  // minimum is readonly until the tick is on.
  EXPECT_FLOAT_EQ(p.Plot_Xmin(1), 10.5f);
  EXPECT_FLOAT_EQ(p.Plot_Xmax(1), 95.0f);
  // The plot range leaves Rpa at 0, whereas the reflection list of the next test sets it to 2.
  EXPECT_EQ(em::Job_Controls.Rpa, 0);
}

// OK with "abc" as maximum is refused by a message that names the page and the row. The dialog
// stays open, so the corrected 80 is stored by a second OK, and the untouched minimum of 5 comes
// through unchanged.
TEST_F(Output_Options, ReflectionListRangesAndBadNumbers) {
  auto& p = em::Pattern_Tables;
  p.Plot_Xmin(1) = 5.0f;
  p.Plot_Xmax(1) = 120.0f;
  play(R"(
select-tab 326 1550 327
select-tab 327 1552 315
expect-state 315 1525 2 1 readonly
check-cell 315 1525 1 1 on
set-cell 315 1525 3 1 "abc"
press 326 1
expect-box "Information Message" "List Reflections File (SAV), row 1: a number is expected"
answer-box ok
set-cell 315 1525 3 1 "80"
press 326 1
)");
  EXPECT_EQ(em::Job_Controls.Rpa, 2);
  EXPECT_FLOAT_EQ(p.Plot_Xmin(1), 5.0f);
  EXPECT_FLOAT_EQ(p.Plot_Xmax(1), 80.0f);
}

// The bond-valence grid: the symbol columns follow the largest counts and
// keep what was typed; counts stop at the 16 ions a phase holds.
TEST_F(Output_Options, BondValenceColumns) {
  auto& ph = em::Phase_Tables;
  ph.Jdi(1) = 4;
  ph.Bvs_Keyword(1) = "BVS";
  ph.N_cations(1) = 2;
  ph.N_anions(1) = 1;
  ph.Bvs_Cations(1, 1) = "FE+3";
  ph.Bvs_Cations(2, 1) = "TI+4";
  ph.Bvs_Anions(1, 1) = "O-2";
  ph.Bvs_Max_Dist(1) = 3.0f;
  ph.Bvs_Tolerance(1) = 20.0f;
  play(R"(
select-tab 326 1550 328
select-tab 328 1553 318
expect-cell 318 1524 4 1 "1"
expect-cell 318 1524 1 1 "0"
expect-cell 318 1524 8 1 "FE+3"
expect-cell 318 1524 9 1 "TI+4"
expect-cell 318 1524 10 1 "O-2"
set-cell 318 1524 5 1 "3"
expect-cell 318 1524 8 1 "FE+3"
expect-cell 318 1524 10 1 ""
expect-cell 318 1524 11 1 "O-2"
set-cell 318 1524 10 1 "MN+2"
check-cell 318 1524 1 1 on
set-cell 318 1524 2 1 "-1.5"
press 326 1
)");
  // Jdi 4 showed as a tick in column 4; ticking column 1 as well turns it into 3, and the keyword
  // stays.
  EXPECT_EQ(ph.Jdi(1), 3);
  EXPECT_EQ(ph.Bvs_Keyword(1).trimmed(), "BVS");
  EXPECT_EQ(ph.N_cations(1), 3);
  EXPECT_EQ(ph.Bvs_Cations(3, 1).trimmed(), "MN+2");
  EXPECT_EQ(ph.Bvs_Anions(1, 1).trimmed(), "O-2");
  // The -1.5 typed in column 2 replaces the distance of 3 and is stored as 0.
  EXPECT_FLOAT_EQ(ph.Bvs_Max_Dist(1), 0.0f);
  EXPECT_FLOAT_EQ(ph.Bvs_Tolerance(1), 20.0f);
  EXPECT_EQ(ph.More(1), 1);

  play(R"(
select-tab 326 1550 328
select-tab 328 1553 318
set-cell 318 1524 6 1 "40"
expect-cell 318 1524 6 1 "16"
press 326 1
)");
  EXPECT_EQ(ph.N_anions(1), 16);
}

// Here the columns are phases and the rows choices that exclude each other. Column 1 is readonly
// while Jdi of phase 1 is 3, and columns 4 and 10 lie past the 3 phases.
TEST_F(Output_Options, AtomListColumns) {
  auto& ph = em::Phase_Tables;
  em::Job_Controls.Nph = 3;
  ph.Nat(2) = ph.Nat(3) = 1;
  ph.Jdi(1) = 3;
  play(R"(
select-tab 326 1550 328
select-tab 328 1553 317
expect-state 317 1522 1 1 readonly
expect-state 317 1522 4 1 readonly
expect-state 317 1522 10 3 readonly
check-cell 317 1522 2 1 on
check-cell 317 1522 2 2 on
expect-cell 317 1522 2 1 "0"
select-tab 328 1553 350
check-cell 350 1523 3 1 on
check-cell 350 1523 3 2 on
expect-cell 350 1523 3 1 "0"
press 326 1
)");
  EXPECT_EQ(ph.Jdi(1), 3);
  // Row 1 was ticked first, then row 2 took its place, which is stored as -1.
  EXPECT_EQ(ph.Jdi(2), -1);
  EXPECT_EQ(ph.More(2), 1);
  EXPECT_EQ(ph.Jvi(3), 2);
  EXPECT_EQ(ph.Jdi(3), 0);
}

// OK is pressed with nothing edited, and the Jdi of 2 must not be cleared just because the phase
// has no atoms.
TEST_F(Output_Options, PhasesWithoutAtomsKeepTheirAtomSwitches) {
  auto& ph = em::Phase_Tables;
  ph.Nat(1) = 0;
  ph.Jdi(1) = 2;
  play("press 326 1\n");
  EXPECT_EQ(ph.Jdi(1), 2);
}

}  // namespace
