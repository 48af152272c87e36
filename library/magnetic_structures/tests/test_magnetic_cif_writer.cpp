// The magnetic CIF writer, line by line: two golden files checked by hand
// (and read by gemmi, data/check_written_mcif.py), and the edge cases of
// its layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "library/magnetic_structures/magnetic_cif.h"
#include "library/magnetic_structures/tests/mcif_support.h"
#include "library/spacegroups/set_spacegroup.h"

using namespace qv;

namespace {

// A group read from its operators: P 4/m m m' style, every operator of
// P 4/m m m with the time inversion of the sign of its mirror part.
magnetic::Magnetic_Space_Group_Type group_16() {
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup("P 4/m m m", sg);
  std::string text = "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n";
  // The time inversion follows the sign of the determinant: the identity gets ",+1" and the
  // inversion, with determinant -1, gets ",-1". The ids count from 1 while Ops and Op_Texts count
  // from 0.
  for (int i = 0; i < sg.Multiplicity; ++i)
    text += std::to_string(i + 1) + " " + std::string(sg.Op_Texts[static_cast<std::size_t>(i)].trimmed()) +
            (math3d::Determinant_3x3_Int(sg.Ops[static_cast<std::size_t>(i)].Rotation) > 0 ? ",+1\n" : ",-1\n");
  cell::Cell_Type cell;
  magnetic::Magnetic_Space_Group_Type g;
  atoms::Magnetic_Atom_List_Type atoms;
  magnetic_structures::Load_Magnetic_CIF_Lines(mcif_support::lines_of(text), "g", cell, g, atoms);
  EXPECT_FALSE(magnetic::Magnetic_Error_State.flag) << magnetic::Magnetic_Error_State.message.trimmed();
  return g;
}

std::string masked(std::string text) {
  // The fifth line is the time stamp.
  std::size_t p = 0;
  // Each step jumps past one line end, so after four of them p stands at the start of the fifth
  // line. Where no line end is left, find gives npos, npos + 1 wraps to 0 and the search starts
  // again at the top; the check of the prefix below then reports the wrong line.
  for (int k = 0; k < 4; ++k) p = text.find('\n', p) + 1;
  const std::size_t e = text.find('\n', p);
  EXPECT_EQ(text.substr(p, 10), "#   Date: ");
  return text.replace(p, e - p, "#   Date: (the time stamp)");
}

// Compares the masked text byte for byte with the stored file, hence the binary mode. With
// QV_WRITE_GOLDEN set the file is first rewritten from the same text, so only a run without the
// variable tests the layout. The temporary ofstream closes at the end of its statement, before the
// file is opened for reading.
void expect_golden(const std::string& text, const std::string& name) {
  const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name;
  if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << masked(text);
  std::ifstream in(path, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(masked(text), want.str()) << name;
}

atoms::Magnetic_Atom_List_Type two_atoms() {
  atoms::Magnetic_Atom_List_Type list;
  atoms::Allocate_MagAtom_List(2, list);
  auto& a = list.Atoms[0];
  a.Label = "Fe1abcd";
  a.Species = "Fe3+";
  a.X = {0.0f, 0.0f, 0.25f};
  a.X_Sigma = {0.0f, 0.0f, 0.0012f};
  // Divided by 8 pi squared, about 78.957, this is the U of the atom line: 0.7895683 gives 0.0100
  // and the sigma 0.001, written together as 0.0100(10).
  a.Biso = 0.7895683f;
  a.Biso_Sigma = 0.078957f;
  // Occ is the site occupancy times Mult over the 16 operators: 0.125 * 16 / 2 = 1.00 and 0.00625
  // * 8 = 0.05, which the atom line shows as 1.00(5). For O1 the same rule gives 0.25 * 16 / 4 =
  // 1.
  a.Occ = 0.125f;
  a.Occ_Sigma = 0.00625f;
  a.Mult = 2;  // 0,0,z in a group of 16 operators
  a.Wyckoff = "e";
  // The expected moment line shows 3.25(5), the values of Rk[0] and Rk_Std[0], and not this
  // number.
  a.Moment = 99.0f;
  a.Rk[0] = {0.0f, 0.0f, 3.25f};
  a.Rk_Std[0] = {0.0f, 0.0f, 0.05f};
  a.Info = "Fe1abcd 0,0,mz";
  auto& o = list.Atoms[1];
  o.Label = "O1";
  o.Species = "O";
  o.X = {0.5f, 0.1234f, 0.0f};
  o.X_Sigma = {0.0f, 0.0003f, 0.0f};
  o.Occ = 0.25f;
  o.Mult = 4;
  o.Wyckoff = "j";
  return list;
}

}  // namespace

TEST(MagneticCifWriter, NoCellNoIrrepsNoVectors) {
  auto g = group_16();
  g.Magnetic_Cell = false;
  g.Parent_Symbol = "P 4/m m m";
  g.Parent_Number = 123;
  g.Transform_From_Parent = "a,b,c;0,0,0";
  g.BNS_Number = "123.345";
  g.BNS_Symbol = "P4/mm'm'";
  cell::Cell_Type cell;
  const auto atoms = two_atoms();
  const std::string text =
      mcif_support::unit_text(67, [&] { magnetic_structures::Write_Magnetic_CIF(67, cell, g, atoms); });
  expect_golden(text, "written_no_cell.mcif");
  // The atom line: a label of seven characters whole, the site occupancy.
  EXPECT_NE(text.find("\nFe1abcd  Fe3+ 0.00000      0.00000      0.2500(12)   0.0100(10) 1.00(5)      2 e\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nFe1abcd  0.00000     0.00000     3.25(5)    \n"), std::string::npos);
  // When the first and the last match coincide, at most one line begins with O1, the one of the
  // atom loop.
  EXPECT_EQ(text.find("\nO1 "), text.rfind("\nO1 "));  // no moment line for O1
  EXPECT_EQ(text.find("_cell_length_a"), std::string::npos);
}

TEST(MagneticCifWriter, CellIrrepsVectorsConstraints) {
  auto g = group_16();
  g.Standard_Setting = true;
  g.Magnetic_Cell = true;
  g.Moment_Constraints = true;
  g.Parent_Symbol = "P 4/m m m";
  g.Parent_Number = 123;
  g.OG_Number = "123.5.1005";
  g.OG_Symbol = "P4/mm'm'";
  g.Irrep_Count = 2;
  g.Irrep_Id = {"mGM1+", "mGM3-"};
  g.Irrep_Dimension = {1, 2};
  // A zero here or in Irrep_Modes_Number is written as ?: the first row shows it in both columns,
  // while the second row shows its 1 and 3.
  g.Small_Irrep_Dimension = {0, 1};
  g.Irrep_Direction = {"(a)", "(a,0)"};
  g.Irrep_Action = {"primary", "secondary"};
  g.Irrep_Modes_Number = {0, 3};
  g.Propagation_Vector_Count = 2;
  g.Propagation_Vector_Label = {"k1", "k2"};
  g.Propagation_Vectors = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 1.0f / 3.0f}};
  cell::Cell_Type cell;
  const math3d::Vector3<float> ls{0.0012f, 0.0012f, 0.003f}, as{0, 0, 0};
  cell::Set_Cell_Params({5.4321f, 5.4321f, 7.891f}, {90.0f, 90.0f, 90.0f}, cell, {}, &ls, &as);
  const auto atoms = two_atoms();
  const std::string text =
      mcif_support::unit_text(67, [&] { magnetic_structures::Write_Magnetic_CIF(67, cell, g, atoms); });
  expect_golden(text, "written_cell_irreps.mcif");
  // A column of the header has a value in every row.
  EXPECT_NE(text.find("\nmGM1+     1   ?   (a)  primary   ?\n"), std::string::npos);
  EXPECT_NE(text.find("\nmGM3-     2   1   (a,0)  secondary   3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("k2  '1/2,0,1/3'\n"), std::string::npos);
  // Read back: the same group, cell, atoms and moments.
  cell::Cell_Type cell2;
  magnetic::Magnetic_Space_Group_Type g2;
  atoms::Magnetic_Atom_List_Type atoms2;
  magnetic_structures::Load_Magnetic_CIF_Lines(mcif_support::lines_of(text), "w", cell2, g2, atoms2);
  ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << magnetic::Magnetic_Error_State.message.trimmed();
  EXPECT_EQ(g2.Multiplicity, 16);
  EXPECT_EQ(g2.Group_Type, g.Group_Type);
  EXPECT_TRUE(g2.Standard_Setting);
  EXPECT_EQ(g2.OG_Symbol.trimmed(), "P4/mm'm'");
  EXPECT_FLOAT_EQ(cell2.Lengths[2], 7.891f);
  EXPECT_FLOAT_EQ(cell2.Length_Std[2], 0.003f);
  EXPECT_EQ(g2.Irrep_Count, 2);
  EXPECT_EQ(g2.Irrep_Modes_Number[1], 3);
  // The vector was written as fractions, so 1/3 comes back to float precision, which a rounded
  // decimal such as 0.3333 would not give.
  EXPECT_FLOAT_EQ(g2.Propagation_Vectors[1][2], 1.0f / 3.0f);
  ASSERT_EQ(atoms2.N_Atoms, 2);
  EXPECT_EQ(atoms2.Atoms[0].Label.trimmed(), "Fe1abcd");
  // Turned back from the site occupancy: 1.00 * 2 / 16 = 0.125.
  EXPECT_FLOAT_EQ(atoms2.Atoms[0].Occ, 0.125f);
  EXPECT_EQ(atoms2.Atoms[0].Mult, 2);
  EXPECT_FLOAT_EQ(atoms2.Atoms[0].Rk[0][2], 3.25f);
  // The file holds U as 0.0100, and 0.0100 * 78.95683 is 0.7895683 again. A Biso whose U needs
  // more digits than are written would not come back this closely.
  EXPECT_FLOAT_EQ(atoms2.Atoms[0].Biso, 0.7895683f);
}
