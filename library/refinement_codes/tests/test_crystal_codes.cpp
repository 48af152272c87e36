// FIX, VARY and EQUAL lines of a molecular crystal with their molecule
// selectors, and the removal of a parameter throughout it, with the vector
// and the codes checked after every text.
#include "library/refinement_codes/crystal_codes.h"

#include <gtest/gtest.h>

#include "library/refinement_codes/tests/structure_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

// Each row is run on its own crystal with an empty vector, so rows can be added or reordered
// freely. A row states the whole outcome of its text, and a wrong number shows up in more than one
// column.
TEST(CrystalCodes, Lines) {
  const struct {
    // One or more lines separated by newlines, read in a single call, so a later line works on the
    // numbers the earlier ones gave out.
    const char* text;
    // Names in the order of their parameter numbers, so the n-th name is parameter n. With EQUAL
    // X_C1 X_O1 -1.0 after six coordinates were freed, X_O1 gives up number 4, the old 5 and 6
    // become 4 and 5, and five names remain. Brackets follow a name when the line gave numbers: a
    // lone 0.5 shows as [0.5,0.5,0,0], and a fifth number is dropped.
    const char* entries;
    // Written as field=number, with *multiplier added when it is not 1, and M1. or M2. before the
    // fields of a molecule. The order is that of the fields and not of the numbers, so B_O1=5
    // comes before Occ_O1=4. Tied fields repeat one number, which has a single entry in the
    // vector.
    const char* codes;
    // One number for each entry. Atoms are counted through the free atoms first and then molecule
    // by molecule: C1 and Fe1 are 1 and 2, O1 of molecule 1 is 4, C1 of molecule 2 is 7. A centre
    // or an angle belongs to no atom and carries minus its molecule number. A tied parameter keeps
    // the owner of the father.
    const char* owners;
    // Empty when no error may be raised. A leading blank is part of the message and has to be kept
    // here, because the comparison strips only the padding at the end.
    const char* message;
    // Ties counted while the text is read. This is not the number of codes that change: tying X_C1
    // to Th_T_MOL1 counts one, although the codes still read X_C1=1 alone.
    int relations;
  } cases[] = {
      // The selector decides where a label is looked for.
      {"VARY xyz C1", "X_C1 Y_C1 Z_C1", "X_C1=1 Y_C1=2 Z_C1=3", "1 1 1", "", 0},
      {"FIX xyz C1", "", "", "", "", 0},
      {"VARY MOL2 xyz C1", "X_C1 Y_C1 Z_C1", "M2.X_C1=1 M2.Y_C1=2 M2.Z_C1=3", "7 7 7", "", 0},
      {"VARY MOL1 xyz C1", "X_C1 Y_C1 Z_C1", "M1.X_C1=1 M1.Y_C1=2 M1.Z_C1=3", "3 3 3", "", 0},
      {"VARY MOL occ H1", "Occ_H1", "M2.Occ_H1=1", "8", "", 0},
      {"VARY MOL2X occ H1", "Occ_H1", "M2.Occ_H1=1", "8", "", 0},
      {"VARY MOL12 occ H1", "", "", "", "Molecule number not valid: MOL12", 0},
      {"VARY MOL0 occ H1", "", "", "", "Molecule number not valid: MOL0", 0},
      {"VARY occ O1", "", "", "", " Atom label not found for O1", 0},
      // Labels are matched whole, beyond six characters too.
      {"VARY MOL2 occ CARBON7", "Occ_CARBON7", "M2.Occ_CARBON7=1", "9", "", 0},
      {"VARY MOL2 occ CARBON", "", "", "", " Atom label not found for CARBON", 0},
      // A blank piece over molecule 1: the first atom frees the centre.
      {"VARY MOL1 cent", "Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1", "M1.Xc=1 M1.Yc=2 M1.Zc=3", "-1 -1 -1", "", 0},
      {"VARY MOL cent",
       "Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1 Xc_entre_Mol2 Yc_entre_Mol2 Zc_entre_Mol2",
       "M1.Xc=1 M1.Yc=2 M1.Zc=3 M2.Xc=4 M2.Yc=5 M2.Zc=6", "-1 -1 -1 -2 -2 -2", "", 0},
      {"VARY MOL Xc_C1", "Xc_Mol1 Xc_Mol2", "M1.Xc=1 M2.Xc=2", "-1 -2", "", 0},
      {"VARY MOL2 Xc_C1", "Xc_entre_Mol2", "M2.Xc=1", "-2", "", 0},
      {"VARY MOL1 Theta_O1 0 360 5 1", "Theta_Orient_Mol1[0,360,5,1]", "M1.Theta=1", "-1", "", 0},
      // all on a molecule atom with every molecule: the atom, the centres,
      // then the angles.
      {"VARY MOL all O1",
       "X_O1 Y_O1 Z_O1 Occ_O1 B_O1 Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1 Xc_entre_Mol2 Yc_entre_Mol2 "
       "Zc_entre_Mol2 Theta_Orient_Mol1 Phi_Orient_Mol1 Chi_Orient_Mol1 Theta_Orient_Mol2 Phi_Orient_Mol2 "
       "Chi_Orient_Mol2",
       "M1.X_O1=1 M1.Y_O1=2 M1.Z_O1=3 M1.B_O1=5 M1.Occ_O1=4 M1.Xc=6 M1.Yc=7 M1.Zc=8 M1.Theta=12 M1.Phi=13 "
       "M1.Chi=14 M2.Xc=9 M2.Yc=10 M2.Zc=11 M2.Theta=15 M2.Phi=16 M2.Chi=17",
       "4 4 4 4 4 -1 -1 -1 -2 -2 -2 -1 -1 -1 -2 -2 -2", "", 0},
      // all without a selector: the free atom, then the refusal.
      {"VARY all C1",
       "X_C1 Y_C1 Z_C1 Occ_C1 B_C1 B11_C1 B22_C1 B33_C1 B12_C1 B13_C1 B23_C1",
       "X_C1=1 Y_C1=2 Z_C1=3 B_C1=5 Occ_C1=4 B11_C1=6 B22_C1=7 B33_C1=8 B12_C1=9 B13_C1=10 B23_C1=11",
       "1 1 1 1 1 1 1 1 1 1 1", "Option Not defined", 0},
      {"VARY cent", "", "", "", "Option Not defined", 0},
      {"VARY xyz Fe1", "", "", "", "", 0},
      {"VARY MOL bani", "", "", "", "Option Not defined", 0},
      {"VARY MOL1 B11_O1", "", "", "", "Option Not defined", 0},
      {"VARY MOL ther\nVARY MOL Th_L_C1\nFIX MOL2 Th_S_C1", "", "", "", "", 0},
      // FIX xyz on codes 5 to 7: every higher code drops by three.
      {"VARY occ C1 biso C1\nVARY occ Fe1 biso Fe1\nVARY xyz C1\nVARY MOL1 occ O1\nFIX xyz C1",
       "Occ_C1 B_C1 Occ_Fe1 B_Fe1 Occ_O1", "B_C1=2 Occ_C1=1 B_Fe1=4 Occ_Fe1=3 M1.Occ_O1=5", "1 1 2 2 4", "", 0},
      {"VARY occ C1 0.1 0.9 0.05 1 7\nVARY biso Fe1 0.5", "Occ_C1[0.1,0.9,0.05,1] B_Fe1[0.5,0.5,0,0]",
       "Occ_C1=1 B_Fe1=2", "1 2", "", 0},
      {"FIX 1 2 3 4 5", "", "", "", "Only numbers in 1 2 3 4 5", 0},
      {"VARY Q_C1", "", "", "", "Code-name not found for Q_C1", 0},
      {"Vary MOL1 biso ! a comment\n  ! skipped\nfixed MOL1 biso C1 H1", "B_O1", "M1.B_O1=1", "4", "", 0},
      // EQUAL.
      {"VARY xyz C1\nVARY MOL1 xyz O1\nEQUAL X_C1 X_O1 -1.0", "X_C1 Y_C1 Z_C1 Y_O1 Z_O1",
       "X_C1=1 Y_C1=2 Z_C1=3 M1.X_O1=1*-1 M1.Y_O1=4 M1.Z_O1=5", "1 1 1 4 4", "", 1},
      {"VARY xyz C1\nVARY MOL1 xyz O1\nEQUAL X_C1 X_O1 0.5 Y_O1", "X_C1 Y_C1 Z_C1 Z_O1",
       "X_C1=1 Y_C1=2 Z_C1=3 M1.X_O1=1*0.5 M1.Y_O1=1 M1.Z_O1=4", "1 1 1 4", "", 2},
      // A free atom before the molecules; the last molecule among them.
      {"VARY xyz C1\nVARY MOL xyz C1\nEQUAL X_C1 Y_C1", "X_C1 Z_C1 X_C1 Y_C1 Z_C1",
       "X_C1=1 Y_C1=1 Z_C1=2 M2.X_C1=3 M2.Y_C1=4 M2.Z_C1=5", "1 1 7 7 7", "", 1},
      {"VARY MOL1 occ H1\nVARY MOL2 occ H1\nVARY MOL1 occ O1\nEQUAL Occ_O1 Occ_H1", "Occ_H1 Occ_O1",
       "M1.Occ_O1=2 M1.Occ_H1=1 M2.Occ_H1=2", "5 4", "", 1},
      {"VARY MOL2 cent\nEQUAL Xc_MOL2 Xc_MOL1", "Xc_entre_Mol2 Yc_entre_Mol2 Zc_entre_Mol2",
       "M1.Xc=1 M2.Xc=1 M2.Yc=2 M2.Zc=3", "-2 -2 -2", "", 1},
      {"VARY MOL cent\nEQUAL Xc_MOL Xc_MOL", "Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1 Yc_entre_Mol2 Zc_entre_Mol2",
       "M1.Xc=1 M1.Yc=2 M1.Zc=3 M2.Xc=1 M2.Yc=4 M2.Zc=5", "-1 -1 -1 -2 -2", "", 3},
      {"VARY MOL1 cent\nEQUAL Xc_MOL1 Xc_MOLA", "Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1",
       "M1.Xc=1 M1.Yc=2 M1.Zc=3 M2.Xc=1", "-1 -1 -1", "", 3},
      {"VARY MOL orie\nEQUAL Theta_MOL2 Theta_MOL1 0.5",
       "Phi_Orient_Mol1 Chi_Orient_Mol1 Theta_Orient_Mol2 Phi_Orient_Mol2 Chi_Orient_Mol2",
       "M1.Theta=3*0.5 M1.Phi=1 M1.Chi=2 M2.Theta=3 M2.Phi=4 M2.Chi=5", "-1 -1 -2 -2 -2", "", 1},
      {"VARY MOL cent\nEQUAL Xc_MOL1 Xc_MOL5", "Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1 Xc_entre_Mol2 "
       "Yc_entre_Mol2 Zc_entre_Mol2", "M1.Xc=1 M1.Yc=2 M1.Zc=3 M2.Xc=4 M2.Yc=5 M2.Zc=6", "-1 -1 -1 -2 -2 -2",
       "Molecule number not valid: Xc_MOL5", 0},
      {"VARY MOL1 cent\nEQUAL Xc_C1 X_C1", "Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1", "M1.Xc=1 M1.Yc=2 M1.Zc=3",
       "-1 -1 -1", "Option no valid", 0},
      {"VARY MOL1 xyz O1\nEQUAL X_O1 B22_O1", "X_O1 Y_O1 Z_O1", "M1.X_O1=1 M1.Y_O1=2 M1.Z_O1=3", "4 4 4",
       "Option no valid", 0},
      {"VARY MOL1 xyz O1\nEQUAL B11_O1 X_O1", "X_O1 Y_O1 Z_O1", "M1.X_O1=1 M1.Y_O1=2 M1.Z_O1=3", "4 4 4",
       "Option no valid", 0},
      {"VARY bani C1\nEQUAL Bns_C1 B11_Fe1", "B11_C1 B22_C1 B33_C1 B12_C1 B13_C1 B23_C1",
       "B11_C1=1 B22_C1=2 B33_C1=3 B12_C1=4 B13_C1=5 B23_C1=6", "1 1 1 1 1 1",
       "No refinable parameter was selected for Bns_C1", 0},
      {"VARY bani C1\nEQUAL B11_C1 Bns_Fe1", "B11_C1 B22_C1 B33_C1 B12_C1 B13_C1 B23_C1",
       "B11_C1=1 B22_C1=2 B33_C1=3 B12_C1=4 B13_C1=5 B23_C1=6 B11_Fe1=1 B22_Fe1=2 B33_Fe1=3 B12_Fe1=4 B13_Fe1=5 "
       "B23_Fe1=6",
       "1 1 1 1 1 1", "", 6},
      // A Bns_ child needs the anisotropic terms of a free-atom father.
      {"VARY MOL1 xyz O1\nEQUAL X_O1 Bns_Fe1", "X_O1 Y_O1 Z_O1", "M1.X_O1=1 M1.Y_O1=2 M1.Z_O1=3", "4 4 4",
       "Option no valid", 0},
      {"VARY MOL1 cent\nEQUAL Th_L_MOL1 Xc_MOL1", "Xc_entre_Mol1 Yc_entre_Mol1 Zc_entre_Mol1",
       "M1.Xc=1 M1.Yc=2 M1.Zc=3", "-1 -1 -1", "No refinable parameter was selected for Th_L_MOL1", 0},
      {"VARY X_C1\nEQUAL X_C1 Th_T_MOL1", "X_C1", "X_C1=1", "1", "", 1},
      {"VARY X_C1\nEQUAL X_C1 X_Q9", "X_C1", "X_C1=1", "1", "Incompatible option for parameter name: X_Q9", 0},
      {"VARY MOL1 occ O1\nEQUAL Occ_O1 Occ_CARBON7", "Occ_O1", "M1.Occ_O1=1 M2.Occ_CARBON7=1", "4", "", 1},
      {"VARY MOL1 occ O1\nEQUAL Occ_O1 Occ_CARBON", "Occ_O1", "M1.Occ_O1=1", "4",
       "Incompatible option for parameter name: Occ_CARBON", 0},
      {"EQUAL X_C1", "", "", "", "EQUAL keyword needs two labels: X_C1", 0},
      {"EQUAL C1 X_C2", "", "", "", "The name C1 does not fit any known code-name of Talvex", 0},
      {"EQUAL X_C1 Y_C1", "", "", "", "No refinable parameter was selected for X_C1", 0},
      {"VARY X_C1\nEQUAL X_C1 Y1", "X_C1", "X_C1=1", "1", "No Talvex code-name was found for Y1", 0},
      {"VARY X_C1\nEQUAL Q_C1 X_C1", "X_C1", "X_C1=1", "1", "Code-name not found for parameter name: Q_C1", 0},
  };
  for (const auto& c : cases) {
    molecules::Molecular_Crystal_Record_Type x = two_molecule_crystal();
    // The longest row frees 17 quantities, so 60 places are enough and a full vector never decides
    // a result here.
    Alloc_Refinable_Vector(60);
    Refinable_Vector.Vector_Count = 0;
    // The count and the codes have to start from zero together. A code left over without its entry
    // would break the agreement that vector_faults checks, and new numbers would not begin at 1.
    Clear_Refinement_Codes(x);
    // This counter runs on through the whole program and is not reset by a new vector or by
    // clearing the codes, so only its rise can be compared.
    const int before = Num_Constraint_Relations;
    const structure_files::File_Lines_Type lines = lines_of(c.text);
    // Line numbers start at 1 and the last one is included.
    Read_Molecular_Crystal_Code_Lines(lines, 1, lines.N_Lines, x);
    // Compares the vector with the codes themselves, without using the row's expected texts, so it
    // also catches a mismatch that a wrongly written row would hide. An empty text means that they
    // agree.
    EXPECT_EQ(vector_faults(x), "") << c.text;
    EXPECT_EQ(entries(), c.entries) << c.text;
    EXPECT_EQ(codes_of(x), c.codes) << c.text;
    EXPECT_EQ(owners(), c.owners) << c.text;
    // The message counts only while the flag is up. It is held in a text of fixed length, hence
    // the trimming.
    EXPECT_EQ(Refcodes_Error_State.flag ? std::string(Refcodes_Error_State.message.trimmed()) : "", c.message)
        << c.text;
    EXPECT_EQ(Num_Constraint_Relations - before, c.relations) << c.text;
  }
}

TEST(CrystalCodes, SelectorErrorsNameTheLineAndStopTheReading) {
  molecules::Molecular_Crystal_Record_Type x = two_molecule_crystal();
  Alloc_Refinable_Vector(20);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(x);
  // The crystal has two molecules, so MOL3 is out of range. The lines before and after it are
  // valid on their own, which lets the result tell a stopped reading from a skipped line.
  const structure_files::File_Lines_Type lines = lines_of("VARY occ C1\nVARY MOL3 cent\nVARY biso C1");
  Read_Molecular_Crystal_Code_Lines(lines, 1, lines.N_Lines, x);
  EXPECT_EQ(std::string(Refcodes_Error_State.message.trimmed()), "Molecule number not valid: MOL3");
  // Counted from 1 within the lines read, so the second line is reported as 2.
  EXPECT_EQ(Refcodes_Error_Line, 2);
  // What was freed before the error stays, and B_C1 is missing because the third line was not
  // reached.
  EXPECT_EQ(entries(), "Occ_C1");
}

TEST(CrystalCodes, NamesOfMoleculesAboveNinetyNineAreWrittenInFull) {
  molecules::Molecular_Crystal_Record_Type x;
  // One-atom molecules make the atom number equal to the molecule number: C1 of the last molecule
  // is atom 123, and only the minus sign in the owners tells the molecule from that atom.
  x.Molecules.assign(123, molecule({{"C1", {0.1f, 0.2f, 0.3f}}}));
  // The count is kept apart from the container and must be set to match its size.
  x.N_Molecules = 123;
  x.Space_Group = space_group("P 1");
  Alloc_Refinable_Vector(10);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(x);
  const structure_files::File_Lines_Type lines = lines_of("VARY MOL123 cent\nVARY MOL123 Theta_C1");
  Read_Molecular_Crystal_Code_Lines(lines, 1, lines.N_Lines, x);
  // Names are cut at 20 characters. Theta_Orient_Mol123 takes 19, so three digits still fit. The
  // angle is asked for through the label C1 but is named after the molecule.
  EXPECT_EQ(entries(), "Xc_entre_Mol123 Yc_entre_Mol123 Zc_entre_Mol123 Theta_Orient_Mol123");
  EXPECT_EQ(owners(), "-123 -123 -123 -123");
  EXPECT_EQ(vector_faults(x), "");
}

TEST(CrystalCodes, FillOutsideTheCrystal) {
  molecules::Molecular_Crystal_Record_Type x = two_molecule_crystal();
  Alloc_Refinable_Vector(20);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(x);
  // Calls the routine directly, with the atom given by number instead of by label. Atoms count
  // from 1, so 0 is just below the range. The last argument is the molecule selector, and -1 means
  // that none was given.
  Fill_Molecular_Crystal_Codes(Directive_Xyz, "var", 0, 0, 0, 0, 0, 0, x, -1);
  EXPECT_EQ(std::string(Refcodes_Error_State.message.trimmed()), "Number of atom no defined");
  // Beyond the last molecule's atoms: no atom; a selector beyond the
  // molecules: no molecule.
  Fill_Molecular_Crystal_Codes(Directive_All, "var", 10, 0, 0, 0, 0, 0, x, 7);
  // The call before this one raised the flag and nothing in the test lowers it, so this also
  // checks that each fill starts by clearing the old error.
  EXPECT_FALSE(Refcodes_Error_State.flag);
  EXPECT_EQ(Refinable_Vector.Vector_Count, 0);
  // Atom 1 exists, but with no directive and index 0 neither a group nor a single quantity is
  // named, so there is nothing to free.
  Fill_Molecular_Crystal_Codes(No_Directive, "var", 1, 0, 0, 0, 0, 0, x, -1);
  EXPECT_EQ(std::string(Refcodes_Error_State.message.trimmed()), "Option Not defined");
  // The vector full while freeing a molecule atom and a centre.
  Alloc_Refinable_Vector(2);
  // The codes of the crystal need no clearing again, since the calls above freed nothing.
  Refinable_Vector.Vector_Count = 0;
  // Atom 3 is the first atom of molecule 1. Xc and Yc take the two places and Zc is the first to
  // be refused.
  Fill_Molecular_Crystal_Codes(Directive_Cent, "var", 3, 0, 0, 0, 0, 0, x, 0);
  EXPECT_EQ(std::string(Refcodes_Error_State.message.trimmed()),
            "The refinable vector is full: no room for Zc_entre_Mol1");
  // The item stopped halfway, yet the two coordinates already freed must still match their
  // entries.
  EXPECT_EQ(vector_faults(x), "");
}

TEST(CrystalCodes, RemovalWithoutMatchRenumbersAndKeepsTheVector) {
  molecules::Molecular_Crystal_Record_Type x = two_molecule_crystal();
  Alloc_Refinable_Vector(10);
  // Only the count is set, to stand for three parameters. The fields below hold numbers 1 and 3,
  // and nothing holds 2.
  Refinable_Vector.Vector_Count = 3;
  Clear_Refinement_Codes(x);
  // Coefficients run 11, 22, 33, 12, 13, 23 from index 0, so index 3 of the second free atom is
  // reported as B12_Fe1. It has to be set after the clearing, which would wipe it.
  x.Free_Atoms[1].U_Code[3] = 3;
  x.Free_Atoms[1].U_Mult[3] = 1;
  // The same number as the free atom's coefficient, placed in the second molecule, so the
  // renumbering has to reach both the free atoms and the molecule tensors.
  x.Molecules[1].L_Tensor_Code[0] = 3;
  x.Molecules[1].L_Tensor_Mult[0] = 1;
  x.Molecules[0].Atom_Biso_Code[2] = 1;
  x.Molecules[0].Atom_Biso_Mult[2] = 1;
  Remove_Molecular_Crystal_Code(2, x);
  // Both fields with 3 drop to 2, while 1 lies below the removed number and stays. The multipliers
  // remain 1 and so are not written.
  EXPECT_EQ(codes_of(x), "B12_Fe1=2 M1.B_H1=1 M2.L1=2");
  // An entry leaves the vector only when some field held the number, so the count is still 3
  // although the highest code is now 2.
  EXPECT_EQ(Refinable_Vector.Vector_Count, 3);
}

}  // namespace
