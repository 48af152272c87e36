// The free atoms and rigid blocks dialog by script: the block numbers of
// labels, the three grids as opened, OK rebuilding the phase's atoms with
// every atom's other items, new block atoms, the Z-matrix layout and the
// labels that break the convention.
#include "editor/editor_atom_dialogs/tests/atom_fixture.h"

using namespace atoms_test;

namespace {
void blocks1() { ad::Edit_Atoms_Rigid_Blocks(1); }

// Atom a: label, and slot s holding a + s / 100 (slot 16 and the rest too).
void block_atom(int a, const char* label) {
  em::Atom_Tables.Atom_Label(a) = label;
  em::Atom_Tables.Typ(a) = "C";
  for (int s = 1; s <= em::N_Atom_Slots; ++s) em::Atom_Tables.Atom_Param_Value(s, a) = static_cast<float>(a) + 0.01f * s;
  em::Atom_Tables.Spc(a) = a;
}
}  // namespace

TEST(RigidBlocks, BlockNumberOfALabel) {
  const struct {
    const char* label;
    int number;
  } cases[] = {{"C1", 1}, {"C10", 10}, {"C2", 2}, {"Fe1", 1}, {"Fe", 0}, {"O", 0},
               {"C1A", 0}, {"CA12", 12}, {"C0", 0}, {"", 0}, {"Fe12A", 12}, {"Fe1A", 0}};
  for (const auto& k : cases) EXPECT_EQ(ad::Rigid_Block_Number(k.label), k.number) << k.label;
}

TEST_F(Atoms, RigidBlocksOpenAndRebuild) {
  // C1 C2 C3 O1 O2 Fe: one free atom, blocks C (3) and O (2); then a phase
  // after it.
  phases({6, 1}, 4);
  const char* labels[] = {"C1", "C2", "C3", "O1", "O2", "Fe"};
  for (int a = 1; a <= 6; ++a) block_atom(a, labels[a - 1]);
  block_atom(7, "Next");
  code(1, 7) = 21.0f;  // Theta of block C refined
  watch_grids = {1361, 1407, 1408};
  play(R"S(
expect-rows 167 1361 1
expect-cell 167 1361 1 1 "Fe"
expect-rows 167 1407 2
expect-cell 167 1407 1 1 "C"
expect-cell 167 1407 2 1 "3"
expect-cell 167 1407 9 1 "1.07000"
expect-cell 167 1407 10 1 "1"
expect-rows 167 1408 5
expect-cell 167 1408 2 5 "5.09000"
set-cell 167 1407 9 1 "45.0"
set-cell 167 1407 2 2 "3"
expect-rows 167 1408 6
set-cell 167 1408 1 6 "O"
set-cell 167 1408 2 6 "1.5"
set-cell 167 1408 4 6 "90"
set-cell 167 1408 6 6 "0"
set-cell 167 1408 8 6 "0.5"
set-cell 167 1408 10 6 "1"
press 167 1
)S",
       blocks1);
  ASSERT_FALSE(views.empty());
  const auto& internal = views[0].grids[1408].row_labels;
  ASSERT_EQ(internal.size(), 5u);
  EXPECT_EQ(internal[2], "#1");
  EXPECT_EQ(internal[3], "#2");
  EXPECT_EQ(views[0].grids[1407].row_labels[1], "#2");
  // Free atom first, then C1 C2 C3 and O1 O2 O3; the next phase after them.
  EXPECT_EQ(em::Phase_Tables.Nat(1), 7);
  const char* want[] = {"Fe", "C1", "C2", "C3", "O1", "O2", "O3", "Next"};
  const int from[] = {6, 1, 2, 3, 4, 5, 0, 7};
  for (int a = 1; a <= 8; ++a) {
    EXPECT_EQ(em::Atom_Tables.Atom_Label(a).trimmed(), want[a - 1]) << a;
    // Every atom carries what the dialog does not set; the new one is zero.
    const int f = from[a - 1];
    EXPECT_FLOAT_EQ(value(a, 16), f > 0 ? f + 0.16f : 0.0f) << a;
    EXPECT_EQ(em::Atom_Tables.Spc(a), f) << a;
  }
  // The block's values in each of its atoms, the edited Theta included.
  for (int a = 2; a <= 4; ++a) {
    EXPECT_FLOAT_EQ(value(a, 7), 45.0f) << a;
    EXPECT_EQ(code(a, 7), 21.0f) << a;
    EXPECT_FLOAT_EQ(value(a, 12), 1.12f) << a;
  }
  EXPECT_FLOAT_EQ(value(7, 9), 1.5f);
  EXPECT_FLOAT_EQ(value(7, 12), 4.12f);  // O's origin from its row
  EXPECT_FLOAT_EQ(value(1, 1), 6.01f);   // Fe's x
}

TEST_F(Atoms, RigidBlocksNamesThatContainOneAnother) {
  phases({4}, 4);
  const char* labels[] = {"C1", "C2", "CA1", "CA2"};
  for (int a = 1; a <= 4; ++a) block_atom(a, labels[a - 1]);
  play(R"S(
expect-rows 167 1408 4
expect-cell 167 1408 2 2 "2.09000"
expect-cell 167 1408 2 3 "3.09000"
expect-cell 167 1407 1 2 "CA"
press 167 1
)S",
       blocks1);
  for (int a = 1; a <= 4; ++a) {
    EXPECT_EQ(em::Atom_Tables.Atom_Label(a).trimmed(), labels[a - 1]);
    EXPECT_FLOAT_EQ(value(a, 9), a + 0.09f);
  }
}

TEST_F(Atoms, RigidBlocksZmatrixKeepsBisoAndOccupancy) {
  phases({2}, 4);
  block_atom(1, "C1");
  block_atom(2, "C2");
  watch_grids = {1408};
  play(R"S(
check 167 1311 on
set-cell 167 1408 8 2 "1"
set-cell 167 1408 10 2 "2"
set-cell 167 1408 2 2 "1.54"
press 167 1
)S",
       blocks1);
  ASSERT_FALSE(views.empty());
  const Grid_View& z = views.back().grids[1408];
  EXPECT_EQ(z.columns, 10);
  EXPECT_EQ(z.headers[1], "Distance");
  EXPECT_EQ(z.headers[9], "N3");
  EXPECT_FLOAT_EQ(value(2, 9), 1.54f);
  EXPECT_FLOAT_EQ(value(2, 4), 2.04f);
  EXPECT_FLOAT_EQ(value(2, 5), 2.05f);
}

TEST_F(Atoms, RigidBlocksRefusedAndEmpty) {
  phases({2}, 4);
  block_atom(1, "C2");
  block_atom(2, "C1");
  play("expect-box \"Error Message\" \"Bad Format for Rigid Body\"\nanswer-box ok\n", blocks1);
  EXPECT_EQ(em::Atom_Tables.Atom_Label(1).trimmed(), "C2");
  SetUp();
  phases({1}, 4);
  block_atom(1, "Fe");
  play(R"S(
expect-state 167 1409 disabled
expect-state 167 1407 disabled
expect-state 167 1408 disabled
expect-state 167 1311 disabled
press 167 2
)S",
       blocks1);
}
