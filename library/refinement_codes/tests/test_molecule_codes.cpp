// FIX, VARY and EQUAL lines of one molecule, the removal of a parameter
// throughout it and its transfer, with the vector and the codes checked
// after every text.
#include "library/refinement_codes/molecule_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "library/refinement_codes/tests/structure_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

// What one text leaves behind, flattened to strings so that a case can be written as a row of
// literals. The same parameters are seen from two sides: entries and owners follow the positions
// in the vector, codes follow the fields of the molecule.
struct Outcome {
  std::string entries, codes, owners, message;
  // Relations added by this text alone, not the running total.
  int relations;
};

// Starts from an empty vector and a molecule without codes, reads all lines of the text and
// collects the result. The consistency check sits here, so even a text refused half way has to
// leave vector and molecule in agreement. The space group is fixed because it decides which
// coordinates of an atom on a special position are free.
Outcome read_molecule(molecules::Molecule_Record_Type& m, std::string_view text, int capacity = 60) {
  Alloc_Refinable_Vector(capacity);
  // Allocation leaves the count as it was; without this line the codes of the new text would
  // follow on from those of the previous one.
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(m);
  // The relation counter is not reset here, so only its growth can be compared.
  const int before = Num_Constraint_Relations;
  const structure_files::File_Lines_Type lines = lines_of(text);
  Read_Molecule_Code_Lines(lines, 1, lines.N_Lines, m, space_group("P 3 2 1"));
  const std::string faults = vector_faults(m);
  EXPECT_EQ(faults, "") << text;
  return {entries(), codes_of(m), owners(),
          Refcodes_Error_State.flag ? std::string(Refcodes_Error_State.message.trimmed()) : "",
          Num_Constraint_Relations - before};
}

// A code is a position in the vector, counted from 1. In the row that ends with FIX Xc_C1 seven
// parameters get the codes 1 to 7, Xc being 4; its removal moves Yc from 5 to 4, Zc from 6 to 5
// and Occ_C4 from 7 to 6.
TEST(MoleculeCodes, Lines) {
  // EQUAL gives the later parameter the code of the first and gives up its own entry. With X_C1,
  // Y_C1 and Z_C1 at 1, 2 and 3, EQUAL X_C1 Y_C1 sets Y_C1 to 1, entry 2 goes and Z_C1 drops to 2.
  // A factor becomes the multiplier, printed as 1*-1 for -1.0.
  const struct {
    const char* text;
    // In vector order; the brackets hold lower bound, upper bound, step and condition.
    const char* entries;
    const char* codes;
    // Atom number counted from 1, or 0 for a parameter of the molecule as a whole. A shared entry
    // has one owner: after EQUAL X_C1 X_C3 it is atom 1.
    const char* owners;
    // Compared with its leading blank, which trimmed() leaves in place.
    const char* message;
    // Counts relations made, not relations in force: FIX orie after an EQUAL with two partners
    // clears the codes and the count stays 2, and repeating a relation with another factor counts
    // it again.
    int relations;
  } cases[] = {
      // Blank piece over twelve atoms: the first call frees the centre.
      {"VARY cent", "Xc_Mol Yc_Mol Zc_Mol", "Xc=1 Yc=2 Zc=3", "0 0 0", "", 0},
      {"VARY orie 0 360 5 1", "Theta_Mol[0,360,5,1] Phi_Mol[0,360,5,1] Chi_Mol[0,360,5,1]", "Theta=1 Phi=2 Chi=3",
       "0 0 0", "", 0},
      // all: the atom, the centre with the item's condition, the angles with 0.
      {"VARY all C1 0 360 5 1",
       "X_C1[0,360,5,1] Y_C1[0,360,5,1] Z_C1[0,360,5,1] Occ_C1[0,360,5,1] B_C1[0,360,5,1] "
       "Xc_entre_Mol[0,360,5,1] Yc_entre_Mol[0,360,5,1] Zc_entre_Mol[0,360,5,1] Theta_Orient_Mol[0,360,5,0] "
       "Phi_Orient_Mol[0,360,5,0] Chi_Orient_Mol[0,360,5,0]",
       "X_C1=1 Y_C1=2 Z_C1=3 B_C1=5 Occ_C1=4 Xc=6 Yc=7 Zc=8 Theta=9 Phi=10 Chi=11", "1 1 1 1 1 0 0 0 0 0 0", "", 0},
      {"VARY Theta_C3 0 360 5 1", "Theta_Mol[0,360,5,0]", "Theta=1", "0", "", 0},
      // Any atom label reaches the centre.
      {"VARY Xc_C1 -1 1", "Xc_Mol[-1,1,0,0]", "Xc=1", "0", "", 0},
      {"VARY Xc_Q9", "", "", "", " Atom label not found for Xc_Q9", 0},
      // C2 on 3e: only x is free; the owner is the atom's position.
      {"VARY xyz C2 C1", "X_C2 X_C1 Y_C1 Z_C1", "X_C1=2 Y_C1=3 Z_C1=4 X_C2=1", "2 1 1 1", "", 0},
      {"VARY all C1\nFIX all C1", "", "", "", "", 0},
      {"VARY xyz C1 cent\nFIX cent", "X_C1 Y_C1 Z_C1", "X_C1=1 Y_C1=2 Z_C1=3", "1 1 1", "", 0},
      // Angles tied by EQUAL: the first removal fixes all three.
      {"VARY orie\nEQUAL Theta_C1 Phi_C1 Chi_C1", "Theta_Mol", "Theta=1 Phi=1 Chi=1", "0", "", 2},
      {"VARY orie\nEQUAL Theta_C1 Phi_C1 Chi_C1\nFIX orie", "", "", "", "", 2},
      {"VARY ther\nVARY Th_L_C1\nFIX Th_S_C1", "", "", "", "", 0},
      {"VARY B11_C1", "", "", "", "Option not defined", 0},
      {"VARY Occ_C1 Bns_C1", "Occ_C1", "Occ_C1=1", "1", "Option not defined", 0},
      // A bani piece stops the reading with its message.
      {"VARY cent bani occ\nVARY biso", "Xc_Mol Yc_Mol Zc_Mol", "Xc=1 Yc=2 Zc=3", "0 0 0", "Option not defined", 0},
      // Removal of entry 4 lowers every higher code of the molecule.
      {"VARY occ C1\nVARY biso C1\nVARY Occ_C3\nVARY cent\nVARY Occ_C4\nFIX Xc_C1",
       "Occ_C1 B_C1 Occ_C3 Yc_Mol Zc_Mol Occ_C4", "B_C1=2 Occ_C1=1 Occ_C3=3 Occ_C4=6 Yc=4 Zc=5", "1 1 3 0 0 4", "",
       0},
      {"VARY 1 2 3 4 5", "", "", "", "Only numbers in 1 2 3 4 5", 0},
      {"VARY Q_C1", "", "", "", "Code-name not found for Q_C1", 0},
      // Seven-character labels are never addressed.
      {"VARY xyz CARBON1", "X_CARBON1 Y_CARBON1 Z_CARBON1", "X_CARBON1=1 Y_CARBON1=2 Z_CARBON1=3", "12 12 12", "", 0},
      {"VARY xyz CARBON", "", "", "", " Atom label not found for CARBON", 0},
      // EQUAL.
      {"VARY xyz C1\nVARY xyz C3\nEQUAL X_C1 X_C3 -1.0", "X_C1 Y_C1 Z_C1 Y_C3 Z_C3",
       "X_C1=1 Y_C1=2 Z_C1=3 X_C3=1*-1 Y_C3=4 Z_C3=5", "1 1 1 3 3", "", 1},
      {"VARY xyz C1\nEQUAL X_C1 Y_C1", "X_C1 Z_C1", "X_C1=1 Y_C1=1 Z_C1=2", "1 1", "", 1},
      {"VARY x_C3\nVARY X_C1\nEQUAL X_C1 X_C3", "X_C1", "X_C1=1 X_C3=1", "1", "", 1},
      {"VARY xyz C1\nEQUAL X_C1 Y_C1 0.5\nEQUAL X_C1 Y_C1 0.25", "X_C1 Z_C1", "X_C1=1 Y_C1=1*0.25 Z_C1=2", "1 1",
       "", 2},
      {"VARY cent\nEQUAL Xc_M Yc_M Zc_M", "Xc_Mol", "Xc=1 Yc=1 Zc=1", "0", "", 2},
      {"VARY orie\nEQUAL Theta_M Phi_M 0.5", "Theta_Mol Chi_Mol", "Theta=1 Phi=1*0.5 Chi=2", "0 0", "", 1},
      {"VARY cent\nEQUAL Th_L_M Xc_C1", "Xc_Mol Yc_Mol Zc_Mol", "Xc=1 Yc=2 Zc=3", "0 0 0",
       "No refinable parameter was selected for Th_L_M", 0},
      {"VARY X_C1\nEQUAL X_C1 Th_S_M", "X_C1", "X_C1=1", "1", "", 1},
      {"VARY X_C1\nEQUAL X_C1 B11_C3", "X_C1", "X_C1=1", "1", "Incompatible Code-name for B11_C3", 0},
      {"VARY X_C1\nEQUAL B11_C1 X_C1", "X_C1", "X_C1=1", "1", "Incompatible Code-name for parameter name: B11_C1", 0},
      {"VARY X_C1\nEQUAL X_C1 Y_C1 X_Q9 0.5", "X_C1", "X_C1=1 Y_C1=1", "1", "Incompatible relation: X_Q9", 1},
      {"VARY X_C1\nEQUAL X_Q9 X_C1", "X_C1", "X_C1=1", "1", "Incompatible relation: X_Q9", 0},
      {"EQUAL X_C1", "", "", "", "EQUAL keyword needs two labels: X_C1", 0},
      {"EQUAL C1 X_C2", "", "", "", "The name C1 does not fit any known code-name of Talvex", 0},
      {"VARY X_C1\nEQUAL X_C1 C2", "X_C1", "X_C1=1", "1", "No Talvex code-name was found for C2", 0},
      {"VARY X_C1\nEQUAL X_C1 Q_C2", "X_C1", "X_C1=1", "1", "Code-name not found for Q_C2", 0},
      {"EQUAL Xc_M X_C1", "", "", "", "No refinable parameter was selected for Xc_M", 0},
      {"VARY X_C2\nEQUAL X_CARBON X_C2", "X_C2", "X_C2=1", "2", "Incompatible relation: X_CARBON", 0},
      // An EQUAL error does not stop the reading; the next item clears it.
      {"EQUAL C1 X_C2\nVARY occ C9", "Occ_C9", "Occ_C9=1", "9", "", 0},
      // Other keywords are passed over.
      {"AFIX C1 C2 C3 109 1\nDFIX 1.5 0.1 C1 C2\nGVARY Scalef\nVARY biso O2", "B_O2", "B_O2=1", "11", "", 0},
  };
  for (const auto& c : cases) {
    // A new molecule for each row, while the vector and the relation counter are shared by all
    // rows.
    molecules::Molecule_Record_Type m = twelve_atoms();
    const Outcome r = read_molecule(m, c.text);
    EXPECT_EQ(r.entries, c.entries) << c.text;
    EXPECT_EQ(r.codes, c.codes) << c.text;
    EXPECT_EQ(r.owners, c.owners) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
    EXPECT_EQ(r.relations, c.relations) << c.text;
  }
}

// X_CARBON names the atom CARBON, but X_CARBON1 is not cut back to six characters to match it.
TEST(MoleculeCodes, LabelsMatchedWholeAndEmptyMolecules) {
  molecules::Molecule_Record_Type m = molecule({{"CARBON", {0.1f, 0.2f, 0.3f}}, {"C2", {0.2f, 0.3f, 0.4f}}});
  Outcome r = read_molecule(m, "VARY X_C2\nEQUAL X_C2 X_CARBON -1");
  EXPECT_EQ(r.codes, "X_CARBON=1*-1 X_C2=1");
  EXPECT_EQ(r.message, "");
  r = read_molecule(m, "VARY X_C2\nEQUAL X_C2 X_CARBON1 -1");
  // The refused relation takes nothing back: the code that VARY gave to X_C2 stands.
  EXPECT_EQ(r.codes, "X_C2=1");
  EXPECT_EQ(r.message, "Incompatible relation: X_CARBON1");

  // No atoms: a blank piece makes no call, so not even the centre is freed;
  // a label item finds no atom.
  molecules::Molecule_Record_Type empty = molecule({});
  r = read_molecule(empty, "VARY cent\nVARY orie 0 360");
  EXPECT_EQ(r.entries, "");
  EXPECT_EQ(r.message, "");
  r = read_molecule(empty, "VARY cent C1");
  EXPECT_EQ(r.message, " Atom label not found for C1");
}

TEST(MoleculeCodes, ErrorsNameTheLineAndTheFullVectorRefuses) {
  molecules::Molecule_Record_Type m = twelve_atoms();
  // Room for three: Occ_C1 takes entry 1 and the centre takes 2 and 3 before Zc is refused. A
  // directive can thus be carried out in part, and what fitted stays.
  Outcome r = read_molecule(m, "VARY occ C1\n! note\nVARY cent\nVARY biso", 3);
  EXPECT_EQ(r.entries, "Occ_C1 Xc_Mol Yc_Mol");
  EXPECT_EQ(r.codes, "Occ_C1=1 Xc=2 Yc=3");
  EXPECT_EQ(r.message, "The refinable vector is full: no room for Zc_Mol");
  EXPECT_EQ(Refcodes_Error_Line, 3);

  // A coordinate through the site constraints is refused the same way.
  r = read_molecule(m, "VARY xyz C1", 2);
  EXPECT_EQ(r.codes, "X_C1=1 Y_C1=2");
  EXPECT_EQ(r.message, "The refinable vector is full: no room for Z_C1");

  // The third argument is the atom number, which has to lie in 1 to 12 for this molecule; 0 and 13
  // try both sides. It is checked even for the centre, which belongs to no single atom.
  Fill_Molecule_Codes(Directive_Cent, "var", 0, 0, 0, 0, 0, 0, m, space_group("P 3 2 1"));
  EXPECT_EQ(std::string(Refcodes_Error_State.message.trimmed()), "Number of atom no defined");
  Fill_Molecule_Codes(Directive_Cent, "var", 13, 0, 0, 0, 0, 0, m, space_group("P 3 2 1"));
  EXPECT_EQ(std::string(Refcodes_Error_State.message.trimmed()), "Number of atom no defined");
}

// The codes are written by hand to leave a gap: 1 and 3 are in use and no field holds 2. Tensor
// and atom codes have to drop in the same call, or they would point at another parameter's entry.
TEST(MoleculeCodes, RemovalRenumbersTensorsAndAtomsWithoutMatch) {
  molecules::Molecule_Record_Type m = twelve_atoms();
  Alloc_Refinable_Vector(10);
  Refinable_Vector.Vector_Count = 0;
  for (int k = 1; k <= 3; ++k) set_vector_entry(k, 0, "P", 0, 0, 0, 0, 0);
  Refinable_Vector.Vector_Count = 3;
  // The T tensor and the atom arrays are indexed from 0, the S tensor from 1, so these fields
  // print as T3, Occ_C5 and S23.
  m.T_Tensor_Code[2] = 3;
  m.T_Tensor_Mult[2] = 1;
  m.S_Tensor_Code(2, 3) = 1;
  m.S_Tensor_Mult(2, 3) = 1;
  m.Atom_Occ_Code[4] = 3;
  m.Atom_Occ_Mult[4] = 1;
  // No field holds 2: the codes above it drop all the same, the vector stays.
  Remove_Molecule_Code(2, m);
  EXPECT_EQ(codes_of(m), "Occ_C5=2 T3=2 S23=1");
  EXPECT_EQ(Refinable_Vector.Vector_Count, 3);
  Remove_Molecule_Code(1, m);
  // S23 held code 1 and is cleared, and the two fields at 2 move to 1. As a field did match this
  // time, the vector loses an entry as well.
  EXPECT_EQ(codes_of(m), "Occ_C5=1 T3=1");
  EXPECT_EQ(Refinable_Vector.Vector_Count, 2);
}

// The site's special operator, as cctbx gives it, in apply_vector_sites.txt.
std::array<double, 12> p321_special_op() {
  // If the file cannot be opened the loop reads nothing and op stays zero, which the caller's
  // check of op[0] catches.
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/apply_vector_sites.txt");
  std::string line;
  std::array<double, 12> op{};
  while (std::getline(in, line)) {
    if (line.rfind("p321|", 0) != 0) continue;
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string part; std::getline(s, part, '|');) f.push_back(part);
    // The operator is the seventh field; at() throws if the line is shorter.
    std::istringstream ops(f.at(6));
    for (double& v : op) ops >> v;
  }
  // Nine matrix elements row by row, then the three of the translation.
  return op;
}

// A point on the site is mapped onto itself by the site's operator, so applying the operator to
// the transferred position has to give that position back.
TEST(MoleculeCodes, CoordinatesOnTheSiteStayOnItAfterTheTransfer) {
  molecules::Molecule_Record_Type m = twelve_atoms();
  const Outcome r = read_molecule(m, "VARY xyz C2");
  // The loop writes entry 1 alone, which is enough only while x is the single free parameter.
  ASSERT_EQ(r.codes, "X_C2=1");
  const std::array<double, 12> op = p321_special_op();
  ASSERT_NE(op[0], 0.0);
  std::mt19937 random(7);
  // Reaches half a cell beyond 0 to 1 on both sides, so the relation is tried outside the cell
  // too.
  std::uniform_real_distribution<float> u(-0.5f, 1.5f);
  for (int trial = 0; trial < 20; ++trial) {
    Refinable_Vector.values()(1) = u(random);
    Apply_Vector_To_Molecule(m, "V");
    const molecules::Vector3& x = m.Atom_Coords[1];
    for (int i = 0; i < 3; ++i) {
      double y = op[9 + static_cast<std::size_t>(i)];
      for (int j = 0; j < 3; ++j) y += op[static_cast<std::size_t>(3 * i + j)] * x[static_cast<std::size_t>(j)];
      EXPECT_NEAR(y, x[static_cast<std::size_t>(i)], 1e-6);
    }
    // Exact, unlike the check above: x is the free coordinate with multiplier 1, so the value has
    // to arrive unchanged.
    EXPECT_EQ(x[0], Refinable_Vector.values()(1));
  }
}

}  // namespace
