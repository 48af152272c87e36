// The symmetry-mode atoms dialog by script: vectors and amplitudes kept
// whatever the atoms, rows that follow their spinners, the vector table
// kept for every phase when it grows, the amplitude buttons and what OK
// stores.
#include "editor/editor_atom_dialogs/tests/atom_fixture.h"

using namespace atoms_test;

namespace {
// These two open the dialog on phase 1 or phase 2, so that a script can be handed a function
// without arguments.
void modes1() { ad::Edit_Atoms_Symmetry_Modes(1); }
void modes2() { ad::Edit_Atoms_Symmetry_Modes(2); }

auto& pp() { return em::Phase_Pattern_Tables; }

// `nv` vectors and `na` amplitudes of phase p, by a rule of (p, u).
void give_modes(int p, int nv, int na) {
  auto& ph = em::Phase_Tables;
  // One table serves all phases. When it is already long enough it is not created again, so a
  // second call with the same nv for another phase leaves the first phase's vectors in place.
  if (!em::Vector_Mode_Table.exists() || em::Vector_Mode_Table.extent(1) < nv) em::Create_Vector_Mode_Table(nv);
  ph.N_vector_modes(p) = nv;
  for (int u = 1; u <= nv; ++u) {
    auto& v = em::Vector_Mode_Table(u, p);
    v.Nm = u;
    v.Atm = "Ti" + std::to_string(p);
    v.Irrep = "GM1+";
    // The value tells both the vector and its phase: vector 3 of phase 1 has 0.3 + 1 = 1.3, vector
    // 2 of phase 2 has 2.2.
    v.Vx = 0.1f * u + p;
    v.Vy = 0.0f;
    v.Vz = -0.5f;
    v.Coeff = 1.0f;
  }
  ph.Furth(p) = na;
  for (int j = 1; j <= na; ++j) {
    ph.Mode_Amplitude_Table(j, p).Name = "A" + std::to_string(j);
    // Amplitude j lives in slot 97 + j, so amplitude 2 is slot 99 with the value 0.5.
    pp().Phase_Param_Value(p, 97 + j, 1) = 0.25f * j;
    ph.Mode_Flags(j, p) = j % 3;
  }
  cc::Note_Codewords_Changed();
}
}  // namespace

TEST_F(Atoms, ModesOfAPhaseWithoutAtomsSurviveOk) {
  phases({0}, 6);
  give_modes(1, 3, 2);
  // Cells are given as column, then row: column 4 of row 3 is Vx of vector 3. The atom grid 1028
  // is disabled, yet both mode grids must be filled.
  play(R"S(
expect-state 115 1028 disabled
expect-text 115 1062 "3"
expect-rows 115 1065 3
expect-cell 115 1065 4 3 "1.300000"
expect-cell 115 1065 3 1 "GM1+"
expect-rows 115 1066 2
expect-cell 115 1066 2 2 "0.500000"
expect-cell 115 1066 4 2 "2"
press 115 9
press 115 1
)S",
       modes1);
  EXPECT_EQ(em::Phase_Tables.N_vector_modes(1), 3);
  EXPECT_EQ(em::Phase_Tables.Furth(1), 2);
  EXPECT_FLOAT_EQ(em::Vector_Mode_Table(3, 1).Vx, 1.3f);
  EXPECT_EQ(em::Phase_Tables.Mode_Amplitude_Table(2, 1).Name.trimmed(), "A2");
  EXPECT_FLOAT_EQ(pp().Phase_Param_Value(1, 99, 1), 0.5f);
  EXPECT_EQ(em::Phase_Tables.Mode_Flags(2, 1), 2);
  // With two amplitudes the base is 97 + 2 = 99.
  EXPECT_EQ(em::Phase_Tables.Spec_Slot_Base(1), 99);
}

TEST_F(Atoms, ModesVectorTableGrowsWithEveryPhase) {
  phases({0, 0}, 6);
  give_modes(1, 2, 0);
  give_modes(2, 2, 0);
  // Only row 3 of the two new rows is filled. The empty row 4 brings the error box, but the new
  // count and row 3 must be stored all the same.
  play(R"S(
set-int 115 1062 4
expect-rows 115 1065 4
set-cell 115 1065 1 3 "3"
set-cell 115 1065 2 3 "O1"
set-cell 115 1065 3 3 "GM4-"
set-cell 115 1065 4 3 "0.5"
set-cell 115 1065 5 3 "0"
set-cell 115 1065 6 3 "0"
set-cell 115 1065 7 3 "1"
press 115 1
expect-box "Error Message" "Some cells are undefined (III)"
answer-box ok
)S",
       modes2);
  ASSERT_TRUE(em::Vector_Mode_Table.exists());
  EXPECT_EQ(em::Vector_Mode_Table.extent(1), 4);
  EXPECT_EQ(em::Phase_Tables.N_vector_modes(2), 4);
  EXPECT_EQ(em::Vector_Mode_Table(3, 2).Irrep.trimmed(), "GM4-");
  // Phase 1's vectors are where they were.
  EXPECT_EQ(em::Phase_Tables.N_vector_modes(1), 2);
  EXPECT_FLOAT_EQ(em::Vector_Mode_Table(2, 1).Vx, 1.2f);
  EXPECT_EQ(em::Vector_Mode_Table(2, 1).Atm.trimmed(), "Ti1");
  // Lowering the count keeps the first vectors; the others are not read.
  SetUp();
  phases({0}, 6);
  give_modes(1, 4, 0);
  play("set-int 115 1062 2\nexpect-rows 115 1065 2\npress 115 1\n", modes1);
  EXPECT_EQ(em::Phase_Tables.N_vector_modes(1), 2);
}

TEST_F(Atoms, ModesAmplitudeButtonsAndCounts) {
  phases({1}, 6);
  atom(1, "Ti", "TI", {0, 0, 0, 0.3f, 1});
  give_modes(1, 1, 3);
  // Codeword 31 is number 3 with multiplier 1. Button 1060 must leave it alone, while the other
  // two amplitudes end with the plain codeword 1.
  pp().Phase_Param_Code(1, 98, 1) = 31.0f;
  watch_cells = {{1066, 2, 3}};
  play(R"S(
press 115 1060
expect-cell 115 1066 3 2 "1"
press 115 1
)S",
       modes1);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.back().texts["colour 1066:2:3"], std::to_string(Blue));
  EXPECT_EQ(pp().Phase_Param_Code(1, 98, 1), 31.0f);
  EXPECT_EQ(pp().Phase_Param_Code(1, 99, 1), 1.0f);
  EXPECT_EQ(pp().Phase_Param_Code(1, 100, 1), 1.0f);
  EXPECT_EQ(em::Phase_Tables.Mode_Amplitude_Table(3, 1).Code, 1.0f);
  // Fewer amplitudes: the ones past the count go; an empty amplitude is
  // reported and the reading of the amplitudes ends there.
  SetUp();
  phases({1}, 6);
  atom(1, "Ti", "TI", {0, 0, 0, 0.3f, 1});
  give_modes(1, 1, 3);
  // The count drops from three to two before the value of amplitude 2 is blanked, so the script
  // covers both the dropped amplitude and the empty one.
  play(R"S(
press 115 1063
set-int 115 1061 2
expect-rows 115 1066 2
set-cell 115 1066 2 2 ""
press 115 1
expect-box "Error Message" "Some cells are undefined (IV)"
answer-box ok
)S",
       modes1);
  EXPECT_EQ(em::Phase_Tables.Furth(1), 2);
  EXPECT_EQ(em::Phase_Tables.Spec_Slot_Base(1), 99);
  EXPECT_TRUE(em::Phase_Tables.Mode_Amplitude_Table(3, 1).Name.is_blank());
  // Slot 100 is 97 + 3, the dropped amplitude, and is expected to be cleared.
  EXPECT_EQ(pp().Phase_Param_Value(1, 100, 1), 0.0f);
  // The blank cell was not stored, so amplitude 2 keeps 0.25 x 2.
  EXPECT_FLOAT_EQ(pp().Phase_Param_Value(1, 99, 1), 0.5f);
}

TEST_F(Atoms, ModesAtomsPartLikeTheNuclearDialog) {
  phases({2}, 6);
  atom(1, "Ti", "TI", {0, 0, 0, 0.3f, 1});
  atom(2, "O", "O", {0.3f, 0.3f, 0, 0.4f, 1});
  // Slots 13 to 18 of atom 2. The sixth, 0.006, is expected in column 2 x 6 - 1 = 11 of grid 1064
  // once the atom is switched by choice 2.
  for (int k = 1; k <= 6; ++k) value(2, 12 + k) = 0.001f * k;
  give_modes(1, 1, 1);
  watch_grids = {1064};
  // An atom count of 0 disables only the atom grid; the vector and amplitude grids do not depend
  // on it.
  play(R"S(
expect-state 115 1064 disabled
expect-state 115 1028 14 1 readonly
choose-cell 115 1028 13 2 2
expect-rows 115 1064 1
expect-cell 115 1064 11 1 "0.00600"
expect-cell 115 1028 9 2 "0.00000"
expect-state 115 1028 9 2 readonly
choose-cell 115 1028 13 1 4
set-int 115 1356 0
expect-state 115 1028 disabled
expect-state 115 1065 enabled
expect-state 115 1066 enabled
set-int 115 1356 2
expect-state 115 1028 enabled
expect-state 115 1065 enabled
press 115 1
)S",
       modes1);
  // Choice 2 in column 13 is stored as 2, and choice 4 as -2.
  EXPECT_EQ(em::Atom_Tables.N_type(2), 2);
  EXPECT_EQ(em::Atom_Tables.N_type(1), -2);
  // The 0.4 given above is replaced by the zero that the read-only cell showed.
  EXPECT_EQ(value(2, 4), 0.0f);
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.back().grids[1064].headers[0], "B11");
  EXPECT_EQ(views.back().title, "Atoms Information (Symmetry Modes): Phase  1  ");
}
