// The magnetic atoms dialog (|Jbt| 1) and the moment, cone and phase
// dialog (|Jbt| 5) by script: headings by the sign of Jbt, the
// basis-function layout of Isy -2 with its slot table, and the dialog that
// stays open over undefined cells.
#include "editor/editor_atom_dialogs/tests/atom_fixture.h"

using namespace atoms_test;

namespace {
void magnetic1() { ad::Edit_Atoms_Magnetic(1); }
void coefficients1() { ad::Edit_Atoms_Coefficients(1); }

void fill_slots(int a) {
  for (int s = 1; s <= 15; ++s) em::Atom_Tables.Atom_Param_Value(s, a) = 0.01f * s + a;
}
}  // namespace

TEST_F(Atoms, MagneticHeadingsBySignOfJbt) {
  const struct {
    int jbt;
    const char* first;
    const char* sixth;
  } cases[] = {{1, "Rx", "Iz"}, {-1, "Re[M]", "Im[The]"}};
  for (const auto& k : cases) {
    SetUp();
    phases({1}, k.jbt);
    atom(1, "Mn", "MMN2");
    fill_slots(1);
    watch_grids = {1358, 1272};
    play("expect-state 178 1272 7 1 readonly\nset-cell 178 1272 1 1 \"0.5\"\npress 178 1\n", magnetic1);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views[0].grids[1358].headers[0], k.first);
    EXPECT_EQ(views[0].grids[1358].headers[10], k.sixth);
    EXPECT_EQ(views[0].grids[1358].headers[12], "MPhase");
    EXPECT_EQ(views[0].grids[1272].headers[0], "B11");
    EXPECT_EQ(views[0].grids[1272].headers[6], " ");
    EXPECT_FLOAT_EQ(value(1, 13), 0.5f);   // beta11 from column 1
    EXPECT_FLOAT_EQ(value(1, 12), 1.12f);  // MPhase from grid 1358
  }
}

TEST_F(Atoms, MagneticBasisFunctionLayout) {
  phases({2}, 1);
  em::Phase_Tables.Isy(1) = -2;
  atom(1, "Mn", "MMN2", {}, {}, 1);
  atom(2, "Fe", "MFE3", {}, {}, 1);
  fill_slots(1);
  fill_slots(2);
  em::Atom_Tables.Mag(2) = 2;
  em::Atom_Tables.Vek(2) = 1;
  watch_labels = {1397};
  play(R"S(
expect-state 178 1358 disabled
expect-cell 178 1272 1 2 "2.06000"
expect-cell 178 1272 13 2 "2.13000"
expect-cell 178 1272 19 2 "2.12000"
expect-cell 178 1357 3 2 "2"
set-cell 178 1272 19 1 "0.25"
set-cell 178 1272 17 1 "0.75"
press 178 1
)S",
       magnetic1);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views[0].texts["label 1397"], "Basis Functions Coefficients");
  EXPECT_FLOAT_EQ(value(1, 12), 0.25f);  // MPhase, column 19
  EXPECT_FLOAT_EQ(value(1, 15), 0.75f);  // C9, column 17
  EXPECT_FLOAT_EQ(value(1, 6), 1.06f);   // grid 1358 is not read
  EXPECT_EQ(em::Atom_Tables.Mag(2), 2);
  EXPECT_EQ(em::Atom_Tables.Vek(2), 1);
}

TEST_F(Atoms, MagneticFixAllWithoutAtomsAndARaisedCount) {
  phases({0, 1}, 1);
  atom(1, "Next", "FE");
  play(R"S(
expect-state 178 1357 disabled
press 178 1343
set-int 178 1356 1
expect-state 178 1357 enabled
expect-rows 178 1358 1
set-cell 178 1357 1 1 "Mn1"
set-cell 178 1357 2 1 "MMN2"
set-cell 178 1357 3 1 "1"
set-cell 178 1357 4 1 "1"
set-cell 178 1357 5 1 "0.1"
set-cell 178 1357 7 1 "0.2"
set-cell 178 1357 9 1 "0.3"
set-cell 178 1357 11 1 "0.4"
set-cell 178 1357 13 1 "1.0"
press 178 1
expect-box "Error Message" "Some Cells are undefined"
answer-box ok
expect-box "Error Message" "Some Cells are undefined"
answer-box ok
)S",
       magnetic1);
  // The atom row is stored; the empty moment and beta rows are reported
  // once a grid; phase 2's atom moved to slot 2.
  EXPECT_EQ(em::Phase_Tables.Nat(1), 1);
  EXPECT_EQ(em::Atom_Tables.Atom_Label(1).trimmed(), "Mn1");
  EXPECT_FLOAT_EQ(value(1, 3), 0.3f);
  EXPECT_EQ(em::Atom_Tables.Atom_Label(2).trimmed(), "Next");
}

TEST_F(Atoms, CoefficientsStayOpenOverUndefinedCells) {
  phases({1}, 5);
  atom(1, "Ho", "MHO3", {0.1f, 0.2f, 0.3f, 0.4f, 1.0f});
  for (int s = 6; s <= 10; ++s) value(1, s) = 0.5f * s;
  code(1, 9) = 31.0f;
  watch_grids = {1440};
  play(R"S(
expect-cell 183 1440 7 1 "4.50000"
expect-cell 183 1440 8 1 "1"
set-cell 183 1440 1 1 "7.5"
set-cell 183 1440 9 1 ""
press 183 1
expect-box "Error Message" "Some Cells are undefined"
answer-box ok
expect-shown 183
press 183 1343
expect-cell 183 1440 8 1 "0"
press 183 2
)S",
       coefficients1);
  // What the failed OK read stays; Fix All never reached the model.
  EXPECT_FLOAT_EQ(value(1, 6), 7.5f);
  EXPECT_FLOAT_EQ(value(1, 10), 5.0f);
  EXPECT_EQ(code(1, 9), 31.0f);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views[0].grids[1440].headers[6], "Cone (Phi)");
}
