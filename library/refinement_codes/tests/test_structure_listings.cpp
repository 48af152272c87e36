// The listings of a molecular crystal, a molecule and a magnetic structure
// against golden files checked column by column by hand, and their empty
// cases.
#include "library/refinement_codes/listings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "library/refinement_codes/tests/structure_fixtures.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

// Every listing in these tests goes through this one unit, which captured connects and closes, so
// two captures cannot be nested.
constexpr int Unit = 78;

// A file that does not open yields an empty string, so a missing golden file shows up as a
// difference from any non-empty listing.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with the golden file; a difference also leaves the output in
// <name>.new in the current folder, for review.
void expect_golden(const std::string& out, const std::string& name) {
  const std::string want = golden(name);
  EXPECT_EQ(out, want) << name;
  // EXPECT_EQ does not end the function on a difference, so this line is still reached. The
  // temporary stream closes at the end of the statement.
  if (out != want) std::ofstream(name + ".new") << out;
}

// Runs write with the unit connected to memory and hands back the text. The output is fetched
// before the unit is closed. The status check is EXPECT_EQ because gtest's fatal assertions need a
// function returning void.
template <class F>
std::string captured(F write) {
  runtime::Connect_Unit_To_Memory(Unit);
  EXPECT_EQ(write(Unit), runtime::Io_Ok);
  std::string out = runtime::Memory_Unit_Output(Unit);
  runtime::Close_Unit(Unit);
  return out;
}

// The vector, its count, the relation count and the error state are globals shared by all tests
// here, so each test begins with this call and does not depend on what ran before it.
void fresh(int capacity) {
  Alloc_Refinable_Vector(capacity);
  Refinable_Vector.Vector_Count = 0;
  Num_Constraint_Relations = 0;
  Reset_Refcodes_Error();
}

TEST(StructureListings, MolecularCrystal) {
  fresh(40);
  molecules::Molecular_Crystal_Record_Type x = two_molecule_crystal();
  Clear_Refinement_Codes(x);
  const auto lines = lines_of(
      "VARY xyz C1 occ Fe1 0.1 1 0.01 1\n"
      "VARY MOL1 occ O1 biso O1\n"
      "VARY MOL cent\n"
      "VARY MOL2 orie 0 360 5\n"
      "EQUAL X_C1 Y_C1 -1\n"
      "EQUAL Xc_MOL1 Yc_MOL1 0.5\n"
      "EQUAL Xc_MOL1 Xc_MOL2");
  Read_Molecular_Crystal_Code_Lines(lines, 1, lines.N_Lines, x);
  ASSERT_FALSE(Refcodes_Error_State.flag) << Refcodes_Error_State.message.trimmed();
  // Two T terms of molecule 2 on the parameter of its first angle.
  x.Molecules[1].T_Tensor_Code[0] = x.Molecules[1].Angles_Code[0];
  // The factors differ in size and sign (2 and -0.25), so fields that share one parameter must
  // each be listed with their own multiplier.
  x.Molecules[1].T_Tensor_Mult[0] = 2.0f;
  x.Molecules[1].T_Tensor_Code[3] = x.Molecules[1].Angles_Code[0];
  x.Molecules[1].T_Tensor_Mult[3] = -0.25f;
  // The codes above were set by hand, past the line reader, so the vector is checked again before
  // it is listed.
  ASSERT_EQ(vector_faults(x), "");
  expect_golden(captured([&](int u) { return List_Molecular_Crystal_Params(x, u); }), "list_crystal_params.txt");
}

TEST(StructureListings, Molecule) {
  fresh(40);
  molecules::Molecule_Record_Type m =
      molecule({{"C1", {0.11f, 0.23f, 0.31f}}, {"O1", {0.2f, 0.3f, 0.4f}}, {"Oxygen", {0.3f, 0.4f, 0.5f}}});
  Clear_Refinement_Codes(m);
  // The third line writes the label Oxygen in capitals, so command and atom label differ in case.
  const auto lines = lines_of(
      "VARY xyz C1\n"
      "VARY occ O1 biso O1\n"
      "VARY b_OXYGEN\n"
      "VARY cent\n"
      "EQUAL X_C1 Y_C1 -1\n"
      "EQUAL B_O1 Occ_O1\n"
      "EQUAL Xc_M Yc_M 0.5\n"
      "EQUAL X_C1 Th_S_M");
  Read_Molecule_Code_Lines(lines, 1, lines.N_Lines, m, space_group("P 1"));
  ASSERT_FALSE(Refcodes_Error_State.flag) << Refcodes_Error_State.message.trimmed();
  // The third centre coordinate was freed by VARY cent. One L term and one S term now join its
  // parameter with factors 3 and -1, which puts tensor rows in the listing without any command
  // line for them.
  m.L_Tensor_Code[1] = m.Centre_Code[2];
  m.L_Tensor_Mult[1] = 3.0f;
  m.S_Tensor_Code(2, 3) = m.Centre_Code[2];
  m.S_Tensor_Mult(2, 3) = -1.0f;
  ASSERT_EQ(vector_faults(m), "");
  expect_golden(captured([&](int u) { return List_Molecule_Params(m, u); }), "list_molecule_params.txt");

  // No vector: only the head of the constraint block; nothing without relations.
  Refinable_Vector.Vector_Count = 0;
  // Emptying the vector leaves Num_Constraint_Relations alone: the four EQUAL lines still give the
  // 4 in the expected head.
  EXPECT_EQ(captured([&](int u) { return List_Molecule_Params(m, u); }),
            " \n => Constraints relations:     4\n \n       N.Constr     Name      Father    Factor\n    " +
                std::string(45, '=') + "\n");
  Num_Constraint_Relations = 0;
  EXPECT_EQ(captured([&](int u) { return List_Molecule_Params(m, u); }), "");
}

TEST(StructureListings, Magnetic) {
  fresh(40);
  atoms::Magnetic_Atom_List_Type atoms = magnetic_atoms();
  magnetic::Magnetic_Domain_Set_Type domains = chiral_domains();
  Clear_Refinement_Codes(atoms);
  Clear_Refinement_Codes(domains);
  const auto lines = lines_of(
      "VARY rxyz Fe1 -5 5 0.1\n"
      "VARY MagPh_Mn2 C2_Mn2 C3_Fe1 Iy_Mn2\n"
      "VARY magd dom1b dom2a\n"
      "EQUAL dom2a dom2b -1");
  Read_Magnetic_Code_Lines(lines, 1, lines.N_Lines, atoms, domains);
  ASSERT_FALSE(Refcodes_Error_State.flag) << Refcodes_Error_State.message.trimmed();
  // An atom without a coefficient set has no rows, whatever its codes.
  atoms.Atoms.push_back(atoms.Atoms[1]);
  // The copy brings the codes of the second atom with it, so the missing rows can only come from
  // N_Coef_Sets being 0.
  atoms.Atoms[2].Label = "Ni3";
  atoms.Atoms[2].N_Coef_Sets = 0;
  // N_Atoms is held apart from the size of Atoms and has to be raised by hand after the push_back.
  atoms.N_Atoms = 3;
  magnetic::Magnetic_Model_Type model;
  // The frame name is matched with its case: this lower-case spelling must list as the crystal
  // frame, and only Spherical_Frame below changes the names.
  model.Moment_Frame = "spherical_frame";
  const std::string crystal_frame =
      captured([&](int u) { return List_Magnetic_Params(atoms, domains, model, u); });
  expect_golden(crystal_frame, "list_magnetic_params.txt");
  model.Moment_Frame = "Spherical_Frame";
  std::string spherical = captured([&](int u) { return List_Magnetic_Params(atoms, domains, model, u); });
  // Each text is exactly 8 characters, blanks included, so a swap keeps the columns aligned. Once
  // these four names are put back, the two listings must be equal, so the frame alters nothing
  // else.
  for (const auto& [from, to] : {std::pair{"Rm_Fe1  ", "Rx_Fe1  "}, std::pair{"Rphi_Fe1", "Ry_Fe1  "},
                                 std::pair{"Rth_Fe1 ", "Rz_Fe1  "}, std::pair{"Iphi_Mn2", "Iy_Mn2  "}}) {
    const std::size_t p = spherical.find(from);
    ASSERT_NE(p, std::string::npos) << from;
    spherical.replace(p, 8, to);
  }
  EXPECT_EQ(spherical, crystal_frame);
  // An empty vector is enough for no output here, with the relation count not reset, unlike the
  // molecule listing.
  Refinable_Vector.Vector_Count = 0;
  EXPECT_EQ(captured([&](int u) { return List_Magnetic_Params(atoms, domains, model, u); }), "");
}

}  // namespace
