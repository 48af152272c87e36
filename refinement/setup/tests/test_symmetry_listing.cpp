// The symmetry section of a phase: from its symbol, from operators read with
// their magnetic matrices or basis functions, as a Shubnikov group; the
// illegal symbol; and the magnetic rows of the atom table.
#include <string>
#include <vector>

#include "refinement/setup/stage_entries.h"
#include "refinement/setup/symmetry_listing.h"
#include "refinement/setup/tests/phase_support.h"

using namespace qv;

namespace {

// Drives the symmetry listing through the shared phase tables and compares the text it leaves on
// unit 7. Each test builds a phase, overwrites the table entries that select a branch, runs the
// writer and reads the unit back. Entries must be set after add_phase and before the writer runs,
// since the writer works from the tables. The last test runs the whole phase stage instead and
// looks for the atom rows inside its output.
class SymmetryListing : public phase_test::Phase_Fixture {
 protected:
  // A magnetic phase given by operators: identity and a 2-fold along z.
  int operator_phase(int jbt, int isy) {
    // The phase starts as P 1 and its operators are then entered by hand. Operator arrays count
    // from 1, so entries 1 and 2 are the identity and the 2-fold.
    const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, jbt);
    tables::Phase_Tables(p).Isy = isy;
    auto& s = tables::Phase_Symmetry_Tables(p);
    s.Nsym = 2;
    s.Cen = 1;
    s.Laue_Class_Number = 3;
    s.Rotation_Index[1] = 1;
    s.Rotation_Index[2] = 2;
    // Only the second operator gets a translation; it is the 0.5000 in the last column of its row.
    s.Translation[2] = {0, 0, 0.5f};
    return p;
  }
};

TEST_F(SymmetryListing, FromTheSymbol) {
  const int p = add_phase("F m -3 m", {5.64f, 5.64f, 5.64f, 90, 90, 90}, {});
  setup::Write_Symmetry_Listing(p, 7);
  const auto out = unit_text(7);
  // Only the text before the third operator is compared, which covers the heading and two rows.
  // The multiplicity 192 is 24 operators, doubled by the centre and multiplied by the 4 points of
  // the F lattice.
  EXPECT_EQ(out.substr(0, out.find("   3:")),
            "\n => Symmetry information on space group: F m -3 m            \n"
            " -> The multiplicity of the general position is: 192\n"
            " -> The space group is Centric (-1 at origin)   \n"
            " -> Lattice type  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+\n"
            " -> Reduced set of symmetry operators:\n\n"
            "  No.  IT   Symmetry symbol    Rotation part     Associated Translation\n"
            "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}\n"
            "   2: ( 4)   2 ( x, 0, 0) -->     ( x,-y,-z) + {  0.0000  0.0000  0.0000}\n");
  EXPECT_EQ(tables::Phase_Symmetry_Tables(p).Laue_Class_Number, 14);
  // Cen is 2 for a centric group; operator_phase uses 1, which is listed as non-centrosymmetric.
  EXPECT_EQ(tables::Phase_Symmetry_Tables(p).Cen, 2);
}

TEST_F(SymmetryListing, AnIllegalSymbolStopsTheRun) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  // The phase is created with a legal symbol and spoiled afterwards, so the bad symbol is first
  // met by the listing and not by add_phase.
  tables::Phase_Tables(p).Spg_Symbol = "Q 9";
  tables::Phase_Tables(p).Space_Group.Number = 0;
  // The call is passed as a lambda so that stop_text can run it and hand back the stop message for
  // comparison.
  EXPECT_EQ(stop_text([&] { setup::Write_Symmetry_Listing(p, 7); }),
            " Space Group Symbol Q 9 is illegal: reflections cannot be generated!");
}

TEST_F(SymmetryListing, OperatorsWithMagneticMatrices) {
  const int p = operator_phase(1, 1);
  auto& s = tables::Phase_Symmetry_Tables(p);
  s.MagMat = 1;
  // Mag_Index is addressed by operator, then by matrix set, and MagMat = 1 gives one set.
  s.Mag_Index[1][1] = 1;
  // A negative index reverses the whole matrix: rotation 2 takes (x, y, z) to (-x,-y, z), so -2 is
  // expected as ( Mx, My,-Mz).
  s.Mag_Index[2][1] = -2;
  s.Mag_Phase[2][1] = 0.5f;
  s.Time_Reversal[2] = -1;
  setup::Write_Symmetry_Listing(p, 7);
  EXPECT_EQ(unit_text(7),
            "\n => Symmetry operators read from file\n\n"
            "  => NUMSPG:  3 NMAGR:  1\n\n"
            " -> The multiplicity of the general position is:   2\n"
            " -> The structure is treated as non-centrosymmetric\n\n"
            "  No.  IT   Symmetry symbol    Rotation part     Associated Translation\n"
            "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}\n"
            "      ( 1): ( Mx, My, Mz) MPhas:       0.0000\n"
            "   2: ( 2)   2 ( 0, 0, z) -->     (-x,-y, z) + {  0.0000  0.0000  0.5000}\n"
            "      ( 1): ( Mx, My,-Mz) MPhas:       0.5000\n"
            "\n => The magnetic structure is non-centrosymmetric\n\n");
}

TEST_F(SymmetryListing, ComplexBasisFunctionsSevenAndTen) {
  for (int nbas : {7, 10}) {
    // Both passes use the same global tables, so the phase of the 7-function pass must be cleared
    // before the 10-function one is built.
    reset_phases();
    const int p = operator_phase(1, -2);
    auto& s = tables::Phase_Symmetry_Tables(p);
    s.MagMat = -2;  // two complex representations
    s.N_Bas = nbas;
    // This overrides the two operators of operator_phase. One operator with two representations
    // gives the two real and two imaginary blocks counted below.
    s.Nsym = 1;
    // Odd functions get 1 and even ones 0, so a shifted or swapped indicator would show in the
    // C1:1, C2:0 sequence.
    for (int f = 1; f <= nbas; ++f) s.Bas_Indicator[static_cast<std::size_t>(f)] = f % 2;
    for (int r = 1; r <= 2; ++r)
      for (int f = 1; f <= nbas; ++f) tables::Phase_Symmetry_Tables.Basis[static_cast<std::size_t>(r)].real(1, f) = {1, 0, 0};
    setup::Write_Symmetry_Listing(p, 7);
    const auto lines = unit_lines(7);
    int real = 0, imag = 0;
    for (const auto& l : lines) {
      // rfind with position 0 tests whether the line starts with the heading, and the result adds
      // 0 or 1. Continuation lines lack the heading, so each block counts once.
      real += l.rfind("   Basis Vectors (Real) : ", 0) == 0;
      imag += l.rfind("   Basis Vectors (Imag) : ", 0) == 0;
    }
    EXPECT_EQ(real, 2);
    EXPECT_EQ(imag, 2);
    const std::string group = "(  1.0000  0.0000  0.0000) ";
    std::string six;
    for (int i = 0; i < 6; ++i) six += group;
    // Six functions fill the first line. The trailing blank of each group is part of the match.
    const auto first = std::find(lines.begin(), lines.end(), "   Basis Vectors (Real) : " + six);
    // A fatal check is needed here because the line after this one is dereferenced below.
    ASSERT_NE(first, lines.end()) << runtime::Memory_Unit_Output(7);
    // The seventh function begins the continuation line at column 27.
    std::string rest;
    for (int i = 6; i < nbas; ++i) rest += group;
    // The 26 blanks equal the width of the heading, so the groups line up. One group remains for 7
    // functions and four for 10.
    EXPECT_EQ(*(first + 1), std::string(26, ' ') + rest);
    const auto ind = std::find(lines.begin(), lines.end(), " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    ASSERT_NE(ind, lines.end());
    if (nbas == 7) {
      EXPECT_EQ(*(ind + 1), "      C1:1,  C2:0,  C3:1,  C4:0,  C5:1,  C6:0,  C7:1,");
    } else {
      EXPECT_EQ(*(ind + 1), "      C1:1,  C2:0,  C3:1,  C4:0,  C5:1,  C6:0,  C7:1,  C8:0,  C9:1,");
      EXPECT_EQ(*(ind + 2), "  C*:0,");  // the tenth on a line of its own, without the indent
    }
  }
}

TEST_F(SymmetryListing, ShubnikovLinesAndNoOperators) {
  const int p = operator_phase(1, 2);
  auto& ph = tables::Phase_Tables(p);
  ph.Magnetic_Group_Text = {runtime::Fixed_Text<256>("SHUBNIKOV P 2'"), runtime::Fixed_Text<256>("x,y,z,+1")};
  ph.Magnetic_Group_Lines = 2;
  // Clearing the operator count leaves the group text as the only content, with no operator table
  // after it.
  tables::Phase_Symmetry_Tables(p).Nsym = 0;
  setup::Write_Symmetry_Listing(p, 7);
  EXPECT_EQ(unit_text(7),
            "\n => Symmetry operators read from file as a Shubnikov group\n\n"
            "      SHUBNIKOV P 2'\n      x,y,z,+1\n      \n");
}

TEST_F(SymmetryListing, MagneticRowsOfTheAtomTable) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {{"Fe1", "MFE3", 0, 0, 0, 0.3f, 1, 1}}, -1);
  auto& ph = tables::Phase_Tables(p);
  ph.Nvk = 1;
  auto& a = tables::Atom_Tables(1);
  a.Mag = 1;
  a.Vek = 1;
  tables::Phase_Symmetry_Tables(p).MagMat = 1;  // the set of its magnetic matrices
  // Each value is half its slot number, so a printed figure tells its slot. The atom row shows
  // slots 6 to 8 as 3.0, 3.5 and 4.0; the Imm row shows 9 to 11, then 13 to 15, and slot 12 (6.0)
  // last.
  for (int s = 6; s <= 15; ++s) a.Value[static_cast<std::size_t>(s)] = 0.5f * static_cast<float>(s);
  setup::Set_Phase_Data(p);
  const auto out = unit_text(7);
  // The stage writes more than these rows, so they are searched for as one block, and the full
  // text is printed on failure.
  EXPECT_NE(out.find(" Fe1    MFE3      1   1    0.00000   0.00000   0.00000   0.30000   1.00000   3.00000   3.50000   4.00000    1\n"
                     "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                     "                  Imm->    4.50000   5.00000   5.50000   6.50000   7.00000   7.50000   6.00000\n"),
            std::string::npos) << out;
  // The atom refers to vector 1 through Vek, and the stage must have marked that vector as used.
  EXPECT_EQ(ph.Vector_In_Use[1], 1);
}

}  // namespace
