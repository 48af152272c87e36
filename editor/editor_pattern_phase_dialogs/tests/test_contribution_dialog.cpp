// The Pattern Contribution dialog played by script on a job in memory.
#include "editor/editor_pattern_phase_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

namespace {

// Phase 1 of a three-pattern job contributes to patterns 1 and 3.
void job() {
  em::Run_Dimensions.NPATT = 3;
  em::Job_Controls.Nph = 1;
  auto& pp = em::Phase_Pattern_Tables;
  // The two contributing patterns differ in Jtyp, Npr and Irf, so a page that read or stored the
  // wrong pattern would show up in the checks.
  for (int p : {1, 3}) {
    pp.Contribution(1, p) = 1;
    pp.Jtyp(1, p) = p == 1 ? 0 : 1;
    pp.Npr(1, p) = p == 1 ? 7 : 13;
    pp.Irf(1, p) = p == 1 ? -4 : 2;
    pp.Brind(1, p) = 1.5f;
    pp.RMua(1, p) = 0.25f;
    pp.RMub(1, p) = 3.0f;
    pp.RMuc(1, p) = 1.0f;
  }
  // Pattern 2 gets a Jtyp but no contribution, so its other fields stay as the fixture's reset
  // left them.
  pp.Jtyp(1, 2) = 1;
  em::Phase_Tables.More(1) = 1;
}

// Copies fields of phase 1 so that the model before and after a dialog compares with one ==. The
// arrays have four elements so that pattern numbers 1 to 3 index them directly; element 0 is
// neither filled nor compared.
struct Snapshot {
  int c[4], jtyp[4], npr[4], irf[4], more;
  float brind[4], rmua[4];
  static Snapshot take() {
    Snapshot s{};
    const auto& pp = em::Phase_Pattern_Tables;
    for (int p = 1; p <= 3; ++p) {
      s.c[p] = pp.Contribution(1, p);
      s.jtyp[p] = pp.Jtyp(1, p);
      s.npr[p] = pp.Npr(1, p);
      s.irf[p] = pp.Irf(1, p);
      s.brind[p] = pp.Brind(1, p);
      s.rmua[p] = pp.RMua(1, p);
    }
    s.more = em::Phase_Tables.More(1);
    return s;
  }
  // The reals are compared exactly. That works here because 1.5 and 0.25 have exact binary forms
  // and survive a trip through a cell's text.
  bool operator==(const Snapshot& o) const {
    for (int p = 1; p <= 3; ++p)
      if (c[p] != o.c[p] || jtyp[p] != o.jtyp[p] || npr[p] != o.npr[p] || irf[p] != o.irf[p] ||
          brind[p] != o.brind[p] || rmua[p] != o.rmua[p])
        return false;
    return more == o.more;
  }
};

}  // namespace

using Contribution = Dialogs;

// Irf -4 opens as entry 6 of list 1308. An OK that rebuilt Irf from the entry would store 4, so
// this guards the sign.
TEST_F(Contribution, OkWithoutVisitingChangesNothing) {
  job();
  const Snapshot before = Snapshot::take();
  play([] { dlg::Edit_Pattern_Contribution(1); }, R"(
expect-check 216 1300 on
expect-option 216 1308 6
expect-state 216 1313 disabled
press 168 1
)");
  EXPECT_TRUE(Snapshot::take() == before);
  // The snapshot check prints no values on failure; these two name the ones most easily lost.
  EXPECT_EQ(em::Phase_Pattern_Tables.Irf(1, 1), -4);
  EXPECT_EQ(em::Phase_Pattern_Tables.Npr(1, 3), 13);
}

// Clearing box 1300 writes to the model at once, so Cancel does not bring the contribution back.
// Page 217 belongs to pattern 2 and page 218 to pattern 3, whose Npr 13 shows as entry 14.
TEST_F(Contribution, AClearedBoxSurvivesCancel) {
  job();
  em::Phase_Pattern_Tables.Contribution(1, 2) = 1;
  play([] { dlg::Edit_Pattern_Contribution(1); }, R"(
select-tab 168 1170 217
check 217 1300 off
expect-state 217 1307 disabled
select-tab 168 1170 218
expect-option 218 1307 14
press 168 2
)");
  EXPECT_EQ(em::Phase_Pattern_Tables.Contribution(1, 2), 0);
  EXPECT_EQ(em::Phase_Pattern_Tables.Contribution(1, 3), 1);
}

// Moving to entry 1 and back to 6 counts as a new choice: 4 replaces the stored -4, and 1313
// becomes enabled.
TEST_F(Contribution, IntegratedEntryChosenAnewStoresFour) {
  job();
  play([] { dlg::Edit_Pattern_Contribution(1); }, R"(
choose-option 216 1308 1
choose-option 216 1308 6
expect-state 216 1313 enabled
press 168 1
)");
  EXPECT_EQ(em::Phase_Pattern_Tables.Irf(1, 1), 4);
}

// The message raised by clearing box 1568 has to be answered before the script can go on to the
// next step.
TEST_F(Contribution, ClusterLabelsAndTheMoreBox) {
  job();
  em::Phase_Tables.Jvi(1) = 11;
  em::Phase_Tables.Jbt(1) = -2;
  play([] { dlg::Edit_Pattern_Contribution(1); }, R"(
select-tab 168 1170 218
expect-state 218 1313 disabled
expect-text 218 1317 " Reflections on same cluster: Condition I"
expect-text 218 1318 " Reflections on same cluster: Condition II"
check 218 1568 off
expect-box "Information Message" "Disabling this option could be affect other options. See the manual"
answer-box ok
expect-state 218 1309 disabled
press 168 1
)");
  // The page of pattern 3 was read last: More is cleared, the reals stay.
  EXPECT_EQ(em::Phase_Tables.More(1), 0);
  EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Brind(1, 3), 1.5f);
}

TEST_F(Contribution, TitleNamesThePhaseInThreePositions) {
  job();
  play([] { dlg::Edit_Pattern_Contribution(1); }, "expect-shown 168\npress 168 2\n");
  // One space follows the word, then the number right-aligned in three positions, hence three
  // blanks before the 1.
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("\"Pattern Contribution Information for Phase   1\""));
}
