// The Phases dialog played by script on a job in memory.
#include "editor/editor_pattern_phase_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

namespace {

// n phases named "Ph1", "Ph2", ..., of kinds 0, 2, 4, ..., with one atom
// each and a codeword in slot 1 of pattern 1.
void phases(int n) {
  auto& ph = em::Phase_Tables;
  em::Job_Controls.Nph = n;
  for (int k = 1; k <= n; ++k) {
    ph.Phase_Name(k) = "Ph" + std::to_string(k);
    ph.Jbt(k) = k == 1 ? 0 : 2;
    ph.Nat(k) = 1;
    ph.ATZ(k) = 10.0f * static_cast<float>(k);
    em::Phase_Pattern_Tables.Phase_Param_Code(k, 1, 1) = 11.0f * static_cast<float>(k);
  }
}

}  // namespace

using Phases = Dialogs;

TEST_F(Phases, OnePhaseOnePatternContributes) {
  patterns(1);
  phases(1);
  play(dlg::Edit_Phases, "expect-state 101 1140 disabled\nexpect-state 101 1139 enabled\npress 101 2\n");
  EXPECT_EQ(em::Phase_Pattern_Tables.Contribution(1, 1), 1);
}

TEST_F(Phases, DeletingTheMiddleAndTheLastOfThree) {
  patterns(1);
  phases(3);
  play(dlg::Edit_Phases, R"(
expect-text 101 1239 "Ph1"
expect-check 101 1206 on
expect-text 101 1268 "10.00"
press 101 1140
press 101 1139
expect-text 101 1239 "Ph3"
expect-state 101 1140 disabled
expect-state 101 1136 enabled
press 101 1
)");
  EXPECT_EQ(em::Job_Controls.Nph, 2);
  EXPECT_EQ(em::Phase_Tables.Phase_Name(2).trimmed(), "Ph3");
  EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Code(2, 1, 1), 33.0f);
  phases(3);
  play(dlg::Edit_Phases, "press 101 1141\npress 101 1139\nexpect-text 101 1239 \"Ph2\"\npress 101 2\n");
  EXPECT_EQ(em::Job_Controls.Nph, 2);
}

// The title carries the phase number in full, also past 9; deleting the
// last phase gives the caption back.
TEST_F(Phases, TitlesByThePhaseShown) {
  patterns(1);
  phases(12);
  play(dlg::Edit_Phases, R"(
expect-title 101 "Phase Information: Phase 1"
press 101 1141
expect-title 101 "Phase Information: Phase 12"
expect-text 101 1239 "Ph12"
press 101 1137
expect-title 101 "Phase Information: Phase 11"
press 101 2
)");
  phases(1);
  play(dlg::Edit_Phases, "press 101 1139\nexpect-title 101 \"Phases Information\"\npress 101 2\n");
}

TEST_F(Phases, DeletingTheOnlyPhase) {
  patterns(2);
  phases(1);
  play(dlg::Edit_Phases, R"(
press 101 1139
expect-state 101 1139 disabled
expect-state 101 1141 disabled
expect-state 101 1232 disabled
expect-state 101 1283 disabled
expect-state 101 1239 disabled
expect-state 101 1270 disabled
expect-text 101 1239 ""
press 101 1
)");
  EXPECT_EQ(em::Job_Controls.Nph, 0);
  EXPECT_EQ(em::Phase_Tables.Phase_Name(1).trimmed(), "Ph1");  // OK wrote nothing
}

TEST_F(Phases, AddTakesAFreshSlot) {
  patterns(1);
  phases(3);
  // Deleting phase 1 leaves slot 3 holding the former third phase.
  play(dlg::Edit_Phases, "press 101 1139\npress 101 1138\nexpect-text 101 1239 \"\"\nexpect-option 101 1270 1\n"
                         "press 101 2\n");
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(em::Job_Controls.Nph, 3);
  EXPECT_EQ(ph.Nat(3), 0);
  EXPECT_EQ(ph.Phase_Name(3).trimmed(), "");
  EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Code(3, 1, 1), 0.0f);
  // With 16 phases Add does nothing.
  phases(16);
  play(dlg::Edit_Phases, "press 101 1141\npress 101 1138\nexpect-text 101 1239 \"Ph16\"\npress 101 2\n");
  EXPECT_EQ(em::Job_Controls.Nph, 16);
  EXPECT_EQ(ph.Nat(16), 1);
}

TEST_F(Phases, OkWritesThePhaseShownOnly) {
  patterns(1);
  phases(2);
  play(dlg::Edit_Phases, R"(
set-text 101 1239 "Lost"
press 101 1140
set-text 101 1239 "Rutile"
choose-option 101 1270 10
select-radio 101 1205
expect-text 101 1268 "0.00"
expect-state 101 1268 disabled
press 101 1
)");
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(ph.Phase_Name(1).trimmed(), "Ph1");
  EXPECT_EQ(ph.Phase_Name(2).trimmed(), "Rutile");
  EXPECT_EQ(ph.Jbt(2), 10);
  EXPECT_FLOAT_EQ(ph.ATZ(2), 0.0f);
  EXPECT_FLOAT_EQ(ph.ATZ(1), 10.0f);
}

TEST_F(Phases, KindsWithoutAnEntryAreKept) {
  patterns(1);
  phases(2);
  auto& ph = em::Phase_Tables;
  ph.Jbt(1) = 6;  // symmetry modes: the fourteenth entry
  ph.Jbt(2) = 7;  // no entry at all
  play(dlg::Edit_Phases, "expect-option 101 1270 14\npress 101 1\n");
  EXPECT_EQ(ph.Jbt(1), 6);
  play(dlg::Edit_Phases, "press 101 1141\npress 101 1\n");
  EXPECT_EQ(ph.Jbt(2), 7);
  play(dlg::Edit_Phases, "press 101 1141\nchoose-option 101 1270 4\npress 101 1\n");
  EXPECT_EQ(ph.Jbt(2), 2);
}

TEST_F(Phases, SymmetryGetsTheKindOfTheList) {
  patterns(1);
  phases(1);
  auto& ph = em::Phase_Tables;
  ph.Spg_Symbol(1) = "P m m m";
  ph.Jbt(1) = 2;
  // A new symbol resets Irf only for a phase of kind 2 or -2: the list says
  // 0, so Irf stays, and the stored kind changes only on OK.
  em::Phase_Pattern_Tables.Irf(1, 1) = 3;
  play(dlg::Edit_Phases, R"(
choose-option 101 1270 1
press 101 1232
set-text 148 1233 "P 4/m m m"
press 148 1
press 101 2
)");
  EXPECT_EQ(ph.Jbt(1), 2);
  EXPECT_EQ(ph.Spg_Symbol(1).trimmed(), "P 4/m m m");
  EXPECT_EQ(em::Phase_Pattern_Tables.Irf(1, 1), 3);
  play(dlg::Edit_Phases, "press 101 1232\nset-text 148 1233 \"P -1\"\npress 148 1\npress 101 2\n");
  EXPECT_EQ(em::Phase_Pattern_Tables.Irf(1, 1), 0);
}
