// The Fourier-component atoms dialogs (|Jbt| 15 and 10) by script: the
// moment headings, the rows of each grid by the atoms' kinds, the rows that
// follow their atoms when kinds change, the dependent vectors and the
// form-factor layouts.
#include "editor/editor_atom_dialogs/tests/atom_fixture.h"

using namespace atoms_test;

namespace {
// Wrappers without parameters that fix the phase at 1, so either dialog can be handed to play as
// the function to run.
void cartesian1() { ad::Edit_Atoms_Moments_Cartesian(1); }
void spherical1() { ad::Edit_Atoms_Moments_Spherical(1); }

// Slots 1 to 64 of atom a hold a + s / 100.
void rule_values(int a) {
  // The value names its own source: 2.06 in a cell can only be slot 6 of atom 2, so a row tied to
  // the wrong atom or a column tied to the wrong slot shows up at once.
  for (int s = 1; s <= em::N_Atom_Slots; ++s) em::Atom_Tables.Atom_Param_Value(s, a) = static_cast<float>(a) + 0.01f * s;
}
}  // namespace

TEST_F(Atoms, FourierMomentHeadings) {
  // The sign of Jbt picks Re[x] or Re[m]. C1 needs both a negative Jbt and Isy -2: the fourth case
  // has Isy -2 with Jbt 10 and still expects Re[x].
  const struct {
    bool spherical;
    int jbt, isy;
    const char* first;
  } cases[] = {{false, 15, 0, "Re[x]"}, {false, -15, 0, "Re[m]"}, {true, -10, -2, "C1"},
               {true, 10, -2, "Re[x]"}, {true, -10, 0, "Re[m]"}};
  for (const auto& k : cases) {
    // GoogleTest runs SetUp once per test, so the loop calls it again to keep one case's tables
    // and views out of the next.
    SetUp();
    phases({1}, k.jbt);
    em::Phase_Tables.Isy(1) = k.isy;
    atom(1, "Fe1", "MFE3", {}, {}, 1);
    watch_grids = {k.spherical ? 1363 : 1366};
    play(std::string("press ") + (k.spherical ? "185" : "189") + " 2\n", k.spherical ? spherical1 : cartesian1);
    ASSERT_FALSE(views.empty());
    const Grid_View& g = views[0].grids[k.spherical ? 1363 : 1366];
    EXPECT_EQ(g.headers[0], k.first) << k.jbt << " " << k.isy;
    // Headers count from 0 and script columns from 1, so headers[12] is column 13.
    EXPECT_EQ(g.headers[12], "MPhase");
  }
}

TEST_F(Atoms, FourierRowsByKindAndOptionsWithoutAChoice) {
  phases({4}, 15);
  atom(1, "A", "FE", {}, {}, 3);  // magnetic and anisotropic: a row in both grids
  atom(2, "B", "FE", {}, {}, 0);  // neither
  atom(3, "C", "FE", {}, {}, 5);  // "Biso -> BAniso"
  atom(4, "D", "FE", {}, {}, 7);  // no option
  for (int a = 1; a <= 4; ++a) rule_values(a);
  watch_grids = {1366, 1367};
  // Value and code columns alternate, so column 11 of grid 1367 is the sixth value. The first is
  // slot 13, which makes the sixth slot 18, or 1.18 for atom 1.
  play(R"S(
expect-rows 189 1366 1
expect-rows 189 1367 1
expect-cell 189 1365 15 3 "Biso -> BAniso"
expect-cell 189 1365 15 4 ""
expect-cell 189 1367 11 1 "1.18000"
expect-state 189 1367 13 1 readonly
press 189 1
)S",
       cartesian1);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views[0].grids[1367].columns, 14);
  EXPECT_EQ(views[0].grids[1367].headers[0], "B11");
  EXPECT_EQ(em::Atom_Tables.N_type(1), 3);
  EXPECT_EQ(em::Atom_Tables.N_type(3), 5);
  EXPECT_EQ(em::Atom_Tables.N_type(4), 7);  // kept, not -1
}

TEST_F(Atoms, FourierMomentRowsFollowTheirAtoms) {
  // Atoms 1 and 3 magnetic; atom 2 then 4 switched to "Magnetic".
  phases({4, 1}, 15);
  for (int a = 1; a <= 5; ++a) {
    atom(a, "M", "MFE3", {}, {}, a == 1 || a == 3 ? 1 : 0);
    rule_values(a);
  }
  watch_grids = {1366};
  // The edit goes to row 2 while that row is atom 3. Making atom 2 magnetic inserts its row there
  // and pushes atom 3, with the 7.5 not yet stored by OK, down to row 3. Choice 2 is stored as
  // N_type 1.
  play(R"S(
set-cell 189 1366 1 2 "7.5"
choose-cell 189 1365 15 2 2
expect-rows 189 1366 3
expect-cell 189 1366 1 2 "2.06000"
expect-cell 189 1366 1 3 "7.50000"
choose-cell 189 1365 15 4 2
expect-rows 189 1366 4
expect-cell 189 1366 13 4 "4.12000"
press 189 1
)S",
       cartesian1);
  ASSERT_GE(views.size(), 3u);
  const auto& labels = views.back().grids[1366].row_labels;
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[1], "Atom #  2");
  EXPECT_EQ(labels[3], "Atom #  4");
  // Every atom keeps its own moments; the edit went to atom 3.
  for (int a : {1, 2, 4})
    for (int s = 6; s <= 12; ++s) EXPECT_FLOAT_EQ(value(a, s), static_cast<float>(a) + 0.01f * s) << a << " " << s;
  EXPECT_FLOAT_EQ(value(3, 6), 7.5f);
  EXPECT_EQ(em::Atom_Tables.N_type(2), 1);
  // Atom 5 belongs to phase 2 and must come through the edit of phase 1 unchanged.
  EXPECT_EQ(em::Atom_Tables.Atom_Label(5).trimmed(), "M");
  EXPECT_FLOAT_EQ(value(5, 6), 5.06f);
}

TEST_F(Atoms, FourierDependentVectors) {
  phases({3}, 15);
  for (int a = 1; a <= 3; ++a) {
    atom(a, "Fe", "MFE3", {}, {}, 1);
    rule_values(a);
  }
  // One row per vector: two for atom 1, none for atom 2, one for atom 3. Dep and Dvek are indexed
  // by vector, then atom.
  em::Atom_Tables.Nki(1) = 2;
  em::Atom_Tables.Nki(3) = 1;
  em::Atom_Tables.Dep(2, 1) = 4;
  em::Atom_Tables.Dvek(1, 3) = 2;
  watch_grids = {1368};
  // Vector v starts at slot 19 + 7 * (v - 1), so row 2, the second vector of atom 1, opens with
  // slot 26, or 1.26. Raising atom 2 from no vectors to six gives 2 + 6 + 1 = 9 rows and moves
  // atom 3's edited row from 3 to 9.
  play(R"S(
expect-rows 189 1368 3
expect-cell 189 1368 1 2 "1.26000"
expect-cell 189 1368 15 2 "4"
expect-cell 189 1368 16 3 "2"
check-cell 189 1368 2 3 on
expect-cell 189 1368 2 3 "1"
set-cell 189 1368 13 3 "0.5"
set-cell 189 1365 16 2 "9"
expect-rows 189 1368 9
expect-cell 189 1368 13 9 "0.50000"
press 189 1269
press 189 1
)S",
       cartesian1);
  ASSERT_FALSE(views.empty());
  const auto& first = views[0].grids[1368].row_labels;
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], "Atom #  1");
  EXPECT_EQ(first[1], "Atom #  1");
  EXPECT_EQ(first[2], "Atom #  3");
  // "Ndvk" stops at 6: vectors 1 to 6 of atom 2, slots 19 to 60.
  EXPECT_EQ(em::Atom_Tables.Nki(2), 6);
  EXPECT_FLOAT_EQ(value(3, 25), 0.5f);
  EXPECT_EQ(code(3, 19), 1.0f);
  EXPECT_EQ(em::Atom_Tables.Dep(2, 1), 4);
  // Slot 60 is the last of vector 6 (19 + 35 + 6); raising the count must leave the values already
  // there.
  EXPECT_FLOAT_EQ(value(2, 60), 2.60f);
  // "Refine Positions" has no action here.
  EXPECT_EQ(code(1, 1), 0.0f);
}

TEST_F(Atoms, SphericalFormFactorLayouts) {
  phases({2}, 10);
  for (int a = 1; a <= 2; ++a) {
    atom(a, "Fe", "MFE3", {}, {}, 4);
    rule_values(a);
  }
  watch_grids = {1364};
  // Form factors fill slots 19 to 32, so column 27, the fourteenth value, shows 2.32 for atom 2.
  // Choice 3 turns atom 1 into N_type 2, whose row starts at slot 13 and has no use for column 15.
  play(R"S(
expect-rows 185 1364 2
expect-cell 185 1364 27 2 "2.32000"
choose-cell 185 1362 15 1 3
expect-rows 185 1364 2
expect-cell 185 1364 1 1 "1.13000"
expect-state 185 1364 15 1 readonly
press 185 1510
expect-cell 185 1364 2 1 "1"
press 185 1
)S",
       spherical1);
  ASSERT_GE(views.size(), 2u);
  EXPECT_EQ(views[0].grids[1364].columns, 28);
  EXPECT_EQ(views[0].grids[1364].headers[0], "F1");
  EXPECT_EQ(views[0].grids[1364].headers[26], "F14");
  const Grid_View& mixed = views.back().grids[1364];
  EXPECT_EQ(mixed.headers[0], "B11/F1");
  EXPECT_EQ(mixed.headers[12], "F7");
  EXPECT_EQ(em::Atom_Tables.N_type(1), 2);
  // Column 2 is ticked in both rows, but it stands for slot 13 in atom 1 and slot 19 in atom 2, as
  // their kinds differ.
  EXPECT_EQ(code(1, 13), 1.0f);
  EXPECT_EQ(code(2, 19), 1.0f);
}
