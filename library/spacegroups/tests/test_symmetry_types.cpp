/*
 * Checks the symmetry records, their fixed vocabulary and the module state that goes with them.
 * The record tests compare a default space group field by field, then change a copy and reset the
 * original to show that no storage is shared and nothing survives a reset. The vocabulary tests
 * compare each text exactly, including its padding once stored. The last tests provoke an error
 * with an unknown centring letter, then check that a reset clears it and that each thread has its
 * own error flag, lattice and hexagonal switch.
 */
#include "library/spacegroups/symmetry_types.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/vocabulary.h"

using namespace qv;

namespace {

using namespace symmetry;

// Expected padding for view(), which returns a fixed text at its full width. The two fillers are
// not interchangeable: a field of blanks and a field of NUL characters compare as different.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string nuls(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }

// Texts held directly in the record start as blanks, but those inside the Wyckoff orbits start as
// NUL characters, so code that looks for unused positions can't test for blanks alone.
TEST(SymmetryTypes, DefaultSpaceGroupIsTheDefaultsTable) {
  const SpaceGroup_Type g;
  EXPECT_EQ(g.Number, 0);
  EXPECT_EQ(g.HM_Symbol.view(), blanks(20));
  EXPECT_EQ(g.Hall_Symbol.view(), blanks(16));
  EXPECT_EQ(g.Generalized_Hall.view(), blanks(90));
  EXPECT_EQ(g.Crystal_System.view(), blanks(12));
  EXPECT_EQ(g.Laue_Class.view(), blanks(5));
  EXPECT_EQ(g.Point_Group.view(), blanks(5));
  EXPECT_EQ(g.Setting_Choice.view(), blanks(5));
  EXPECT_EQ(g.Setting_Type.view(), blanks(90));
  EXPECT_FALSE(g.Hexagonal_Axes);
  EXPECT_EQ(g.Bravais_Letter.view(), blanks(1));
  EXPECT_EQ(g.Lattice_Symbol.view(), blanks(2));
  EXPECT_EQ(g.Num_Lattice_Points, 0);
  EXPECT_TRUE(g.Centring_Vectors.empty());
  EXPECT_EQ(g.Bravais_Text.view(), blanks(51));
  EXPECT_EQ(g.Centre_Text.view(), blanks(80));
  EXPECT_EQ(g.Centrosymmetry, 0);
  EXPECT_EQ(g.Centre_Coord, (math3d::Vector3<float>{0, 0, 0}));
  EXPECT_EQ(g.Num_Reduced_Ops, 0);
  EXPECT_EQ(g.Multiplicity, 0);
  EXPECT_EQ(g.Num_Generators, 0);
  EXPECT_TRUE(g.Ops.empty());
  EXPECT_TRUE(g.Op_Texts.empty());
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 0);
  for (const auto& o : g.Wyckoff.Orbits) {
    EXPECT_EQ(o.Multiplicity, 0);
    EXPECT_EQ(o.Num_Positions, 0);
    EXPECT_EQ(o.Representative.view(), nuls(40));
    // Stops at the first wrong text, since one wrong default would otherwise be reported for every
    // position of every orbit.
    for (const auto& p : o.Positions) ASSERT_EQ(p.view(), nuls(40));
  }
  for (const auto& col : g.Asym_Unit)
    for (float v : col) EXPECT_EQ(v, 0.0f);
  const Symmetry_Operator_Type op;
  EXPECT_EQ(op.Rotation, math3d::Matrix3<int>{});
  EXPECT_EQ(op.Translation, (math3d::Vector3<float>{0, 0, 0}));
}

TEST(SymmetryTypes, RecordsHaveValueSemantics) {
  SpaceGroup_Type g;
  g.Number = 15;
  g.HM_Symbol = "C 1 2/c 1";
  g.Num_Lattice_Points = 2;
  g.Centring_Vectors = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  g.Multiplicity = 1;
  g.Ops.resize(1);
  // The operator is written in place, so Ops must already have been resized to hold it.
  Read_SymOp_String("-x,y,-z+1/2", 1, g.Ops[0].Rotation, &g.Ops[0].Translation);
  g.Op_Texts = {"-x,y,-z+1/2"};
  g.Wyckoff.Num_Orbits = 1;
  g.Wyckoff.Orbits[0].Positions[0] = "0,y,1/4";
  g.Asym_Unit[1][2] = 0.5f;

  // The changes below go through elements of the vectors and nested arrays, where shared storage
  // would show up in g. Values such as 0.5 and 0.25 are exact in binary, so plain equality is
  // enough.
  SpaceGroup_Type copy = g;  // deep
  copy.Centring_Vectors[1][0] = 0.25f;
  copy.Ops[0].Translation[2] = 0.0f;
  copy.Op_Texts[0] = "x,y,z";
  copy.Wyckoff.Orbits[0].Positions[0] = "x,y,z";
  copy.Asym_Unit[1][2] = 1.0f;
  EXPECT_EQ(g.Centring_Vectors[1][0], 0.5f);
  EXPECT_EQ(g.Ops[0].Translation[2], 0.5f);
  EXPECT_EQ(g.Op_Texts[0].trimmed(), "-x,y,-z+1/2");
  EXPECT_EQ(g.Wyckoff.Orbits[0].Positions[0].trimmed(), "0,y,1/4");
  EXPECT_EQ(g.Asym_Unit[1][2], 0.5f);

  // Rebuilding into the same record starts from the defaults.
  g = SpaceGroup_Type{};
  EXPECT_EQ(g.Number, 0);
  EXPECT_TRUE(g.Centring_Vectors.empty() && g.Ops.empty() && g.Op_Texts.empty());
  EXPECT_EQ(g.HM_Symbol.view(), blanks(20));
  // The nested orbit texts must return to NUL characters too, not to blanks.
  EXPECT_EQ(g.Wyckoff.Orbits[0].Positions[0].view(), nuls(40));
  EXPECT_EQ(g.Asym_Unit[1][2], 0.0f);
}

// The name lookups count from 1 and the arrays here from 0, hence i - 1. Position is part of the
// contract: for the Laue classes "m-3" is 13 and "m3" is 15, for the point groups they are 36 and
// 40, so reordering a table changes what a stored index means.
TEST(SymmetryTypes, VocabularyIsByteExact) {
  const char* systems[] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(Crystal_System_Names(i), systems[i - 1]);
  const char* laue[] = {"-1",  "2/m",  "mmm",  "4/m", "4/mmm", "-3 R", "-3m R", "-3",
                        "-3m1", "-31m", "6/m", "6/mmm", "m-3", "m-3m", "m3",   "m3m"};
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(Laue_Class_Names(i), laue[i - 1]);
  const char* pg[] = {"1",   "-1",   "2",    "m",     "2/m",  "222",  "mm2",  "m2m",  "2mm",   "mmm",  "4",
                      "-4",  "4/m",  "422",  "4mm",   "-42m", "-4m2", "4/mmm", "3",   "-3",    "32",   "3m",
                      "-3m", "312",  "31m",  "-31m",  "6",    "-6",   "6/m",  "622",  "6mm",   "-62m", "-6m2",
                      "6/mmm", "23", "m-3",  "432",   "-43m", "m-3m", "m3",   "m3m"};
  for (int i = 1; i <= 41; ++i) EXPECT_EQ(Point_Group_Names(i), pg[i - 1]);
  const char* bravais[] = {
      "  P: { 000 }",
      "  A: { 000;  0  1/2 1/2 }+",
      "  B: { 000; 1/2  0  1/2 }+",
      "  C: { 000; 1/2 1/2  0  }+",
      "  I: { 000; 1/2 1/2 1/2 }+",
      "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
      "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
      "  Z: { 000;  Unconventional Z-centering vectors  }+",
  };
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(Bravais_Texts(i), bravais[i - 1]);
    // Stored in the record's 51 characters, blank-padded.
    runtime::Fixed_Text<Bravais_Text_Length> t(Bravais_Texts(i));
    // The P text has 12 characters, so 39 blanks must follow it. A text of more than 51 would make
    // the count negative, which becomes a huge size when cast.
    EXPECT_EQ(t.view(), std::string(bravais[i - 1]) + blanks(51 - static_cast<int>(std::string(bravais[i - 1]).size())));
  }
  // The F text fills the field completely, so it has no room to grow unless Bravais_Text_Length
  // grows too.
  EXPECT_EQ(Bravais_Texts(7).size(), 51u);
  EXPECT_EQ(Centrosymmetry_Texts(0), "Centric (-1 not at origin)");
  EXPECT_EQ(Centrosymmetry_Texts(1), "Acentric");
  EXPECT_EQ(Centrosymmetry_Texts(2), "Centric (-1 at origin)");
  // An index outside a table gives an empty text. The centrosymmetry texts start at 0, so 3 is the
  // first index past their end, while 0 is already outside the crystal systems.
  EXPECT_TRUE(Centrosymmetry_Texts(3).empty());
  EXPECT_TRUE(Crystal_System_Names(0).empty());
  EXPECT_TRUE(Bravais_Texts(9).empty());
}

TEST(SymmetryTypes, ResetLeavesABlankMessage) {
  Make_Centring_Vectors("Q");
  // Without a raised error first, the checks after the reset would prove nothing.
  ASSERT_TRUE(Symmetry_Error_State.flag);
  Reset_Symmetry_Error();
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.view(), blanks(150));
  EXPECT_FALSE(Symmetry_Hexagonal_Axes);
}

// The error state, the current lattice and the switch belong to each thread.
TEST(SymmetryTypes, ModuleStateIsPerThread) {
  Reset_Symmetry_Error();
  // Moves this thread away from its defaults (four lattice points, switch on), so the one point
  // and cleared switch seen in the other thread can only come from its own copies.
  Make_Centring_Vectors("F");
  Symmetry_Hexagonal_Axes = true;
  std::thread other([] {
    EXPECT_FALSE(Symmetry_Error_State.flag);
    EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 1);
    EXPECT_FALSE(Symmetry_Hexagonal_Axes);
    Make_Centring_Vectors("Q");
    EXPECT_TRUE(Symmetry_Error_State.flag);
  });
  // Joining first makes sure the other thread has raised its error before this thread's flag is
  // checked.
  other.join();
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(Current_Lattice.Num_Lattice_Points, 4);
  // Tests that run later on this thread would inherit the switch and the F lattice, so both are
  // put back.
  Symmetry_Hexagonal_Axes = false;
  Make_Centring_Vectors("P");
}

}  // namespace
