// The magnetic CIF reader on small hand-made files: keys and value forms,
// loops and their headers, operator and centring rows, propagation vectors,
// irreps, the atom stage, and every refusal with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/magnetic_structures/magnetic_cif.h"
#include "library/magnetic_structures/tests/mcif_support.h"
#include "library/structure/chem_tables.h"

using namespace qv;

namespace {

// The outcome of one load. Records and message are held by value, so several results can be
// compared after later loads have overwritten the shared error state.
struct Read {
  cell::Cell_Type cell;
  magnetic::Magnetic_Space_Group_Type g;
  atoms::Magnetic_Atom_List_Type atoms;
  bool ok = false;
  std::string message;
};

// Loads a text from memory and takes a copy of the error state straight after. Nothing is reset
// here, so the tests also rely on a good load leaving the flag clear after a refused one. `start`
// preloads the cell, to show what a text without a usable cell leaves in place.
Read read(const std::string& text, cell::Cell_Type start = {}) {
  Read r;
  r.cell = start;
  magnetic_structures::Load_Magnetic_CIF_Lines(mcif_support::lines_of(text), "test.mcif", r.cell, r.g, r.atoms);
  r.ok = !magnetic::Magnetic_Error_State.flag;
  r.message = std::string(magnetic::Magnetic_Error_State.message.trimmed());
  return r;
}

// Four operators: the identity, the two-fold axis along z, and those along y and x with time
// reversal. A general site has 4 positions, one on the z axis 2, the origin 1. The text is eight
// lines long with its closing blank line, and P1 five; the lines named in the messages of the
// refusal test depend on these lengths.
const std::string P222 =
    "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
    "1 x,y,z,+1\n2 -x,-y,z,+1\n3 -x,y,-z,-1\n4 x,-y,-z,-1\n\n";
const std::string P1 = "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n\n";

// Builds an atom-site loop with the label as its first column. Each header key and each row must
// bring its own newline; the blank line added at the end closes the loop.
std::string sites(const std::string& header, const std::string& rows) {
  return "loop_\n_atom_site_label\n" + header + rows + "\n";
}
const std::string XYZ = "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";

}  // namespace

TEST(MagneticCifReader, KeysAndValueForms) {
  // The text mixes dotted and underscore spellings, an upper-case key and both kinds of quotes.
  // _cell_length_a_extra must not be taken for _cell_length_a, or length a would not stay 5.4321.
  const Read r = read(
      "# comment\ndata_x\n_CELL_LENGTH_A 5.4321(12)\n_cell_length_b\t6.0\n_cell_length_c 7\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 100.5(3)\n_cell_angle_gamma 90\n"
      "_parent_space_group.name_H-M \"P 4/m m m\"\n_parent_space_group.IT_number 123\n"
      "_magnetic_space_group_standard_setting 'yes'\n_space_group_magn.number_BNS 123.341\n"
      "_space_group.magn_name_BNS \"P4'/m'm'm\"\n_space_group_magn.number_OG 123.3.1001\n"
      "_cell_length_a_extra 9\n" + P1);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 5.4321f);
  // The number in brackets counts units of the last digit given: 5.4321(12) has a deviation of
  // 0.0012, and 100.5(3) one of 0.3.
  EXPECT_FLOAT_EQ(r.cell.Length_Std[0], 0.0012f);
  EXPECT_FLOAT_EQ(r.cell.Lengths[1], 6.0f);  // a TAB is a blank
  EXPECT_FLOAT_EQ(r.cell.Angles[1], 100.5f);
  EXPECT_FLOAT_EQ(r.cell.Angle_Std[1], 0.3f);
  EXPECT_TRUE(r.g.Magnetic_Cell);
  EXPECT_EQ(r.g.Parent_Symbol.trimmed(), "P 4/m m m");
  EXPECT_EQ(r.g.Parent_Number, 123);
  EXPECT_TRUE(r.g.Standard_Setting);
  EXPECT_EQ(r.g.BNS_Number.trimmed(), "123.341");
  EXPECT_EQ(r.g.BNS_Symbol.trimmed(), "P4'/m'm'm");
  EXPECT_EQ(r.g.OG_Number.trimmed(), "123.3.1001");

  // Unquoted values, as CIF writes a value without blanks, are taken whole
  // (Pnma, yes); no cell length a, no cell.
  cell::Cell_Type start;
  // Values that the text does not contain, to tell a cell left alone from one reset or partly
  // filled.
  start.Lengths = {1, 2, 3};
  const Read s = read("_parent_space_group_name_H-M Pnma\n_magnetic_space_group.standard_setting yes\n"
                      "_space_group.magn_name_BNS Pn'ma'\n_cell_length_b 6.0\n" + P1, start);
  ASSERT_TRUE(s.ok) << s.message;
  EXPECT_EQ(s.g.Parent_Symbol.trimmed(), "Pnma");
  EXPECT_EQ(s.g.BNS_Symbol.trimmed(), "Pn'ma'");
  EXPECT_TRUE(s.g.Standard_Setting);
  // A quoted value cut at 40 characters keeps its last character.
  const Read t = read("_magnetic_space_group.transform_from_parent_Pp_abc \"a,b,c;0,0,0 1234567890123456789012345678\"\n" + P1);
  ASSERT_TRUE(t.ok) << t.message;
  // 39 characters come back: 12 for "a,b,c;0,0,0 " and 27 of the 28 digits. With the opening quote
  // that makes the 40.
  EXPECT_EQ(t.g.Transform_From_Parent.trimmed(), "a,b,c;0,0,0 123456789012345678901234567");
  EXPECT_FALSE(s.g.Magnetic_Cell);
  // Length b was given as 6.0, yet all three lengths remain 1, 2, 3: without length a the other
  // cell items are not taken over.
  EXPECT_EQ(s.cell.Lengths, start.Lengths);
}

TEST(MagneticCifReader, OperatorAndCentringRows) {
  Read r = read("loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
                "1 x,y,z,+1\n2 -x,-y,-z,-1\n");  // rows to the end of the file
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.g.Multiplicity, 2);
  EXPECT_EQ(r.g.Magnetic_Operators[1].Phase, -1.0f);
  EXPECT_EQ(r.g.Operator_Text[1].trimmed(), "-x,-y,-z");
  // A moment is an axial vector, so its matrix is the rotation times its determinant times the
  // time-reversal sign. For the inversion with -1 this is (-1)(-1)(-1) = -1 on each component.
  EXPECT_EQ(r.g.Moment_Operator_Text[1].trimmed(), "-mx,-my,-mz");
  EXPECT_EQ(r.g.Magnetic_Operators[1].Rotation(1, 1), -1);
  // Type 3: half of the operators carry time reversal, and none of those is a pure translation.
  EXPECT_EQ(r.g.Group_Type, 3);

  r = read("loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
           "_space_group_symop.magn_operation_mxmymz\n1 x,y,z,+1 mx,my,mz\n\n"
           "loop_\n_space_group_symop.magn_centering_id\n_space_group_symop.magn_centering_xyz\n"
           "_space_group_symop.magn_centering_mxmymz\n1 x,y,z,+1 mx,my,mz\n2 x+1/2,y+1/2,z,-1 -mx,-my,-mz\n\n");
  ASSERT_TRUE(r.ok) << r.message;
  // One operator row times two centring rows gives the two operators; the second is the centring
  // itself.
  ASSERT_EQ(r.g.Multiplicity, 2);
  EXPECT_EQ(r.g.Operators[1].Translation, (math3d::Vector3<float>{0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(r.g.Magnetic_Operators[1].Phase, -1.0f);
  EXPECT_EQ(r.g.Magnetic_Operators[1].Rotation(2, 2), -1);
  // Type 4, because time reversal comes here with a pure translation, (1/2,1/2,0).
  EXPECT_EQ(r.g.Group_Type, 4);

  // The four-column layout of the early spelling.
  r = read("loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n"
           "_magnetic_space_group_symop_operation_mxmymz\n_magnetic_space_group_symop_operation_timereversal\n"
           "1 x,y,z mx,my,mz 1\n2 -x,-y,z mx,my,-mz -1\n\n");
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.g.Magnetic_Operators[1].Phase, -1.0f);
  // The sign comes from a column of its own here. The two-fold axis along z has the diagonal
  // -1,-1,1 and determinant 1; time reversal turns it into 1,1,-1, in line with the row's
  // mx,my,-mz.
  EXPECT_EQ(r.g.Magnetic_Operators[1].Rotation(3, 3), -1);

  // A centring loop with one row adds nothing.
  r = read(P222 + "loop_\n_space_group_symop_magn_centering.id\n_space_group_symop_magn_centering.xyz\n1 x,y,z,+1\n\n");
  ASSERT_TRUE(r.ok) << r.message;
  // The single centring row is the identity, which the operator loop already holds, so the count
  // stays at the four of P222.
  EXPECT_EQ(r.g.Multiplicity, 4);
}

TEST(MagneticCifReader, PropagationVectorsIrrepsTransforms) {
  const Read r = read(
      "loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kxkykz\nk1 [1/2,0,1/2]\nk2 '0.5,0,0.25'\n\n"
      "loop_\n_irrep_id\n_irrep_dimension\n_irrep_small_dimension\n_irrep_direction_type\n_irrep_action\n"
      "_irrep_modes_number\n_irrep_presence\nmX1 two 1 (a,0) primary 3 yes\n\n"
      "loop_\n_space_group_magn_transforms.id\n_space_group_magn_transforms.Pp_abc\n"
      "_space_group_magn_transforms.source\n1 a,b,c;0,0,0 \"BNS\"\n2 whatever\n" + P1);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.g.Propagation_Vector_Count, 2);
  // The vector may stand in square brackets or in quotes, with fractions or decimals; both forms
  // end as plain numbers.
  EXPECT_EQ(r.g.Propagation_Vectors[0], (math3d::Vector3<float>{0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(r.g.Propagation_Vectors[1], (math3d::Vector3<float>{0.5f, 0.0f, 0.25f}));
  ASSERT_EQ(r.g.Irrep_Count, 1);
  EXPECT_EQ(r.g.Irrep_Id[0].trimmed(), "mX1");
  // The word "two" leaves the dimension at 0 and does not refuse the file; the columns after it
  // are still read in their places.
  EXPECT_EQ(r.g.Irrep_Dimension[0], 0);  // unreadable
  EXPECT_EQ(r.g.Small_Irrep_Dimension[0], 1);
  EXPECT_EQ(r.g.Irrep_Direction[0].trimmed(), "(a,0)");
  EXPECT_EQ(r.g.Irrep_Modes_Number[0], 3);
  // Taken from the row whose source is "BNS". The second row, which has no source, neither
  // replaces it nor causes a refusal.
  EXPECT_EQ(r.g.Transform_To_Standard.trimmed(), "a,b,c;0,0,0");

  // The same vector in three separate columns. The irrep row made of question marks alone carries
  // no value and must not count as an irrep.
  const Read s = read("loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kx\n"
                      "_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\nk1 1/2 0 1/2\n\n"
                      "loop_\n_irrep_id\n_irrep_dimension\n?  ?\n\n"
                      "loop_\n_unknown_loop_key\n_parent_space_group.IT_number 99\n\n" + P1);
  ASSERT_TRUE(s.ok) << s.message;
  EXPECT_EQ(s.g.Propagation_Vectors[0], (math3d::Vector3<float>{0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(s.g.Irrep_Count, 0);
  EXPECT_EQ(s.g.Parent_Number, 99);  // an unknown loop's lines are ordinary lines
}

TEST(MagneticCifReader, AtomStage) {
  const Read r = read(
      P222 +
      sites("_atom_site_type_symbol\n" + XYZ + "_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n",
            "Fe1 Fe3+ 0 0 0 0.01 1\nHo Ho3+ 0.1 0.2 0.3 0.01(1) 1\nO1 O 0.1234(5) 0.5 0.25 ? .\n"
            "Ce2 Ce 0.1 0.1 0.1 0.01 1\nMn1 Mn 0.2 0.2 0.2 0.01 1\nZz1 Zz 0.3 0.3 0.3 0.01 1\n") +
      "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
      "_atom_site_moment_crystalaxis_z\nFe1 1.5(1) 0 0\nHo 1 2 3\nMn1 1 2 3\n\n"
      "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
      "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\nFe1 mx,0,mz\nHo mx,mx,0\nMn1 mx my 0\n\n"
      "loop_\n_atom_type_symbol\n_atom_type_symbol_a\n_atom_type_symbol_b\n_atom_type_symbol_c\nO . ? ?\n\n");
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.atoms.N_Atoms, 6);
  const auto& fe = r.atoms.Atoms[0];
  const auto& ho = r.atoms.Atoms[1];
  const auto& o = r.atoms.Atoms[2];
  EXPECT_EQ(fe.Chem_Symbol.view(), "Fe");
  EXPECT_EQ(fe.Species.trimmed(), "Fe3+");
  // Fe1 sits at the origin, which all four operators of P222 map onto itself, so its orbit is one
  // position.
  EXPECT_EQ(fe.Mult, 1);
  // The file gives the occupancy of the site, the record holds it scaled by site over group
  // multiplicity: 1 x 1 / 4 = 0.25 for Fe1, and 1 x 4 / 4 = 1 for the general site of Ho.
  EXPECT_FLOAT_EQ(fe.Occ, 0.25f);
  EXPECT_EQ(ho.Mult, 4);
  EXPECT_FLOAT_EQ(ho.Occ, 1.0f);
  // B = 8 pi^2 U, so 0.01 x 78.95683 = 0.7895683. Ho has the deviation 0.01(1), which scales to
  // the same number.
  EXPECT_FLOAT_EQ(fe.Biso, 0.7895683f);
  EXPECT_FLOAT_EQ(ho.Biso_Sigma, 0.7895683f);
  EXPECT_FLOAT_EQ(fe.U_Equiv, 0.01f);
  EXPECT_EQ(fe.U_Type.view(), "u_ij");
  EXPECT_FLOAT_EQ(o.X[0], 0.1234f);
  EXPECT_FLOAT_EQ(o.X_Sigma[0], 0.0005f);
  EXPECT_FLOAT_EQ(o.Biso, 0.0f);  // "?" is no value
  EXPECT_EQ(o.Mult, 4);
  EXPECT_FLOAT_EQ(o.Occ, 1.0f);  // "." is no value: occupancy 1
  // The moment, then its constraint, on all twelve coefficients.
  EXPECT_EQ(fe.Rk[0], (math3d::Vector3<float>{1.5f, 0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(fe.Rk_Std[0][0], 0.1f);
  // The constraint is evaluated on the moment just read: mx,mx,0 turns 1 2 3 into 1 1 0, so the
  // given my is replaced and not checked against mx.
  EXPECT_EQ(ho.Rk[0], (math3d::Vector3<float>{1.0f, 1.0f, 0.0f}));
  EXPECT_EQ(r.atoms.Atoms[4].Rk[0], (math3d::Vector3<float>{1.0f, 2.0f, 0.0f}));  // "mx my 0"
  // The constraint row, with its label, is kept as text beside the moment.
  EXPECT_EQ(fe.Info.trimmed(), "Fe1 mx,0,mz");
  EXPECT_EQ(fe.Moment, 99.0f);
  // The row "O . ? ?" of the last loop replaces the species of O1, and its first value column is
  // taken as it stands.
  EXPECT_EQ(o.Species.trimmed(), ".");
  EXPECT_EQ(o.Moment, 0.0f);
  EXPECT_EQ(r.atoms.Atoms[3].Moment, 0.0f);
  // Form factors: the row of the code in the <j0> table.
  auto row_of = [](std::string_view code) {
    // Counted from 1, so that 0 can mean that no row has the code, the same convention the test
    // expects in Index.
    int row = 1;
    for (const auto& rec : chem_tables::MagFF_J0_Table) {
      if (rec.Symbol.view() == code) return row;
      ++row;
    }
    return 0;
  };
  EXPECT_EQ(fe.Index[0], row_of("MFE3"));
  // Without this check the comparison above would also hold if the code were missing from the
  // table and both sides were 0.
  EXPECT_GT(fe.Index[0], 0);
  EXPECT_EQ(ho.Index[0], row_of("JHO3"));
  // Ce and Mn are given without a charge; the reader is expected to settle on JCE3 and MMN2 for
  // them.
  EXPECT_EQ(r.atoms.Atoms[3].Index[0], row_of("JCE3"));
  EXPECT_EQ(r.atoms.Atoms[4].Index[0], row_of("MMN2"));
  EXPECT_EQ(r.atoms.Atoms[5].Index[0], 0);  // no such code
}

TEST(MagneticCifReader, RowsNameEveryAtomOfTheirLabel) {
  // Fe1 twice, labels cut at ten characters (two long ones become the same),
  // a label that names nothing, and species repeated and mixed (each atom
  // keeps the form factor of its own species).
  const Read r = read(
      P1 + sites("_atom_site_type_symbol\n" + XYZ,
                 "Fe1 Fe3+ 0 0 0\nFe2 Fe2+ 0 0 0\nFe1 Fe3+ .5 0 0\nLongLabel12 Fe3+ 0 0 0\nLongLabel1 Fe2+ 0 0 0\n"
                 "Mn1 Mn2+ 0 0 0\n") +
      "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
      "_atom_site_moment_crystalaxis_z\nFe1 1 2 3\nLongLabel19 4 5 6\nNone 7 8 9\n\n"
      "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
      "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\nFe1 mx,0,mz\n\n");
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.atoms.N_Atoms, 6);
  const auto& a = r.atoms.Atoms;
  using V = math3d::Vector3<float>;
  // Both atoms called Fe1 get the moment 1 2 3 and then the constraint mx,0,mz, which makes it 1 0
  // 3. A search that stopped at the first match would leave the third atom without either.
  EXPECT_EQ(a[0].Rk[0], (V{1, 0, 3}));
  EXPECT_EQ(a[2].Rk[0], (V{1, 0, 3}));
  EXPECT_EQ(a[1].Rk[0], (V{0, 0, 0}));
  EXPECT_EQ(a[1].Moment, 0.0f);
  // LongLabel12 in the site loop and LongLabel19 in the moment loop are both cut to LongLabel1, so
  // the one row reaches this atom and the next.
  EXPECT_EQ(a[3].Rk[0], (V{4, 5, 6}));
  EXPECT_EQ(a[4].Rk[0], (V{4, 5, 6}));
  // The row for None matches no atom. It is dropped without a refusal and does not slip to a
  // neighbouring atom.
  EXPECT_EQ(a[5].Moment, 0.0f);
  EXPECT_EQ(a[0].Index[0], a[2].Index[0]);
  // Form factors follow the species and not the label: atoms 0, 2 and 3 are Fe3+, atoms 1 and 4
  // are Fe2+, although 3 and 4 end with the same label.
  EXPECT_EQ(a[0].Index[0], a[3].Index[0]);
  EXPECT_EQ(a[1].Index[0], a[4].Index[0]);
  EXPECT_NE(a[0].Index[0], a[1].Index[0]);
  EXPECT_NE(a[1].Index[0], a[5].Index[0]);
  EXPECT_GT(a[5].Index[0], 0);
}

TEST(MagneticCifReader, OrbitsUnderAnOperatorSetThatIsNoGroup) {
  // Two two-fold axes without the third: on the missing axis the images
  // under the two that are given coincide although neither fixes the
  // point, so the count cannot assume one image per operator.
  const Read r = read(
      "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n2 -x,-y,z,+1\n3 x,-y,-z,+1\n\n" +
      sites(XYZ, "A1 0 0.2 0\nA2 0.1 0.2 0.3\n"));
  ASSERT_EQ(r.atoms.N_Atoms, 2) << r.message;
  // A1 goes to (0,-0.2,0) under both two-fold axes, which leaves 2 positions; dividing three
  // operators by the one that fixes the point would give 3. A2 has three different images.
  EXPECT_EQ(r.atoms.Atoms[0].Mult, 2);
  EXPECT_EQ(r.atoms.Atoms[1].Mult, 3);
}

TEST(MagneticCifReader, ChemicalSymbolsAndDisplacements) {
  // There is no type-symbol column, so element and species must come from the label: Fe1 gives Fe,
  // O1 gives O, and Ho stays whole.
  const Read r = read(P1 + sites(XYZ + "_atom_site_B_iso_or_equiv\n_atom_site_symmetry_multiplicity\n_atom_site_Wyckoff_label\n",
                                 "Fe1 0 0 0 0.79 1 b\nO1 0 0 0 0.79 1 c\nHo 0 0 0 0.79 1 d\n"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.atoms.Atoms[0].Chem_Symbol.view(), "Fe");
  EXPECT_EQ(r.atoms.Atoms[0].Species.trimmed(), "Fe");
  EXPECT_EQ(r.atoms.Atoms[1].Chem_Symbol.trimmed(), "O");
  EXPECT_EQ(r.atoms.Atoms[2].Species.trimmed(), "Ho");
  // The reverse of the conversion in AtomStage: given B, U is B divided by 8 pi^2.
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].U_Equiv, 0.79f / 78.95683f);
  EXPECT_EQ(r.atoms.Atoms[0].Mult, 1);  // as the column says
  EXPECT_EQ(r.atoms.Atoms[0].Wyckoff.view(), "b");
}

// Every refusal names what failed; rows name their file line.
TEST(MagneticCifReader, Refusals) {
  // A text that must be refused, and the beginning of the message it must give.
  struct Case {
    std::string text, message;
  };
  const std::string site_row_header = "_atom_site_type_symbol\n" + XYZ;
  const std::vector<Case> cases = {
      {"_cell_length_a 5.0\n_cell_length_b 5\n_cell_length_c 5\n", " No symmetry operators have been provided in the MCIF file test.mcif"},
      {"_parent_space_group.IT_number P4\n" + P1, " Error reading the number of the parent space group"},
      {"_cell_length_b 5.x(3\n" + P1, " Error reading the magnetic unit cell parameter 'b' -> "},
      {"loop_\n_space_group_magn_transforms.id\n_x\n", " Error reading _space_group_magn_transforms in loop"},
      {"loop_\n_magnetic_propagation_vector_seq_id\n_k\n", " Error reading the propagation vector loop"},
      {"loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\nFe1 mx,my,mz\n",
       " Error reading the magnetic_atom_site_moment_symmetry_constraints loop"},
      {"loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n1 x,y,z\n",
       " Error reading the _magnetic_space_group_symop_operation loop"},
      {"loop_\n_space_group_symop_magn_operation.id\n1 x,y,z,+1\n", " Error reading the _space_group_symop_magn_operation loop"},
      {"loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n1 x,y,z,+1\n",
       " Error reading the _space_group_symop.magn_operation loop"},
      {"loop_\n_space_group_symop_magn_id\n1 x,y,z,+1\n", " Error reading the _space_group_symop.magn_operation loop"},
      {"loop_\n_space_group_symop.magn_centering_id\n1 x,y,z,+1\n", " Error reading the _space_group_symop_magn_centering loop"},
      {"loop_\n_space_group_symop_magn_centering.id\n1 x,y,z,+1\n",
       " Error reading the _space_group_symop_magn_centering.xyz loop"},
      {"loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n1 2\n", " Error reading the magnetic_atom_site_moment loop"},
      {sites("_atom_site_other\n_atom_site_fract_y\n_atom_site_fract_z\n", "Fe1 0 0 0\n"),
       " Error reading the asymmetric unit of magnetic atoms"},
      {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 -x,-y,z,x\n",
       " Error reading the time inversion in line: 2 -x,-y,z,x"},
      {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 -x,-q,z,-1\n",
       " Error reading the symmetry operator in line 5: 2 -x,-q,z,-1"},
      {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 x+1/2,y+1/2,z,+1\n"
       "3 -x,-y,z,+1\n",
       " Warning! Multip=   3 Calculated Multip:    4"},
      {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 -x,-y,z,+1\n",
       "The identity operator is not provided in the mCIF file"},
      {"loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kxkykz\nk1 [1/2,0]\n\n" + P1,
       " Error reading the propagation vector in line 4: k1 [1/2,0]"},
      {P1 + sites(site_row_header, "Fe1 Fe 0.1 zz 0\n"), " Error reading the y coordinate of atom Fe1 in line 12: Fe1 Fe 0.1 zz 0"},
      {P1 + sites(site_row_header, "Fe1 Fe nan 0 0\n"), " Error reading the x coordinate of atom Fe1 in line 12: Fe1 Fe nan 0 0"},
      {P1 + sites(site_row_header, "Fe1 \"Fe 0 0 0\n"), " Error reading the atom in line 12: Fe1 \"Fe 0 0 0"},
      {P1 + sites(XYZ + "_atom_site_symmetry_multiplicity\n", "Fe1 0 0 0 x\n"),
       " Error reading the multiplicity of atom Fe1 in line 12: Fe1 0 0 0 x"},
      // a multiplicity the group and the site cannot have
      {P1 + sites(XYZ + "_atom_site_symmetry_multiplicity\n", "Fe1 0.1 0.2 0.3 48\n"),
       " Error reading the multiplicity of atom Fe1 in line 12: Fe1 0.1 0.2 0.3 48: the group gives the site 1 position"},
      {P222 + sites(XYZ + "_atom_site_symmetry_multiplicity\n", "Fe1 0 0 0.25 4\n"),
       " Error reading the multiplicity of atom Fe1 in line 15: Fe1 0 0 0.25 4: the group gives the site 2 positions"},
      // an operator given twice, a centring given twice
      {"loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 x,y,z,+1\n",
       " Error reading the symmetry operator in line 5: 2 x,y,z,+1: the same operator as line 4"},
      {P222 + "loop_\n_space_group_symop_magn_centering.id\n_space_group_symop_magn_centering.xyz\n1 x,y,z,+1\n"
              "2 x+1/2,y+1/2,z,+1\n3 x-1/2,y+1/2,z+1,+1\n\n",
       " Error reading the centring operator in line 14: 3 x-1/2,y+1/2,z+1,+1: the same operator as line 13"},
      {P222 + "loop_\n_space_group_symop_magn_centering.id\n_space_group_symop_magn_centering.xyz\n1 x,y,z,+1\n"
              "2 x,y,z+1,+1\n\n",
       " Error reading the centring operator in line 13: 2 x,y,z+1,+1: the same operator as line 12"},
      // two spellings of one name that disagree
      {"_cell_length_a 5.0\n_cell.length_a 5.1\n" + P1,
       " => _cell_length_a (line 1) and _cell.length_a (line 2) give different values"},
      {P1 + sites(XYZ, "Fe1 0 0 0\n") + "loop_\n_atom_site.label\n_atom_site.fract_x\n_atom_site.fract_y\n"
                                      "_atom_site.fract_z\nFe1 0 0 0.5\n",
       " => _atom_site_label (line 7) and _atom_site.label (line 14) give different values"},
      {P1 + sites(XYZ, "Fe1 0 0 0\n") +
           "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
           "_atom_site_moment_crystalaxis_z\nFe1 1 2\n",
       " Error reading magnetic moment #   1 -> 4-5 items expected in this line: 'Label mx my mz', read: Fe1 1 2"},
      {P1 + sites(XYZ, "Fe1 0 0 0\n") +
           "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
           "_atom_site_moment_crystalaxis_z\nFe1 1 2 q\n",
       " Error reading the mz component of the moment of atom Fe1 in line 18: Fe1 1 2 q"},
      {P1 + sites(XYZ, "Fe1 0 0 0\n") +
           "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
           "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\nFe1 mx,mq,0\n",
       " Error reading the moment constraint of atom Fe1 in line 16: Fe1 mx,mq,0"},
      {"_cell_length_a -5\n" + P1, " Error in the magnetic unit cell:"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    // Only as much of the message as the case spells out is compared, so a case may stop before a
    // variable ending, such as after "'b' -> ". A shorter message than expected still fails.
    EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << c.text;
  }
  // What was read before the failure stays.
  const Read r = read("_cell_length_a 5.0\n_space_group_magn.number_BNS 1.1\n");
  // This text is refused too, since it has no operators, but the cell length and the BNS number
  // read before that remain in the records.
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 5.0f);
  EXPECT_EQ(r.g.BNS_Number.trimmed(), "1.1");
}

TEST(MagneticCifReader, AFileThatCannotBeReadIsNamed) {
  cell::Cell_Type cell;
  magnetic::Magnetic_Space_Group_Type g;
  atoms::Magnetic_Atom_List_Type atoms;
  // Goes through the loader that takes a file name, which read() bypasses. A missing file comes
  // back through the error state, in the words for a file without content.
  magnetic_structures::Load_Magnetic_CIF("no_such_file.mcif", cell, g, atoms);
  ASSERT_TRUE(magnetic::Magnetic_Error_State.flag);
  EXPECT_EQ(magnetic::Magnetic_Error_State.message.trimmed(), "The file no_such_file.mcif contains nothing");
}

TEST(MagneticCifReader, LongRowsAreNotCut) {
  std::string header = XYZ + "_atom_site_occupancy\n";
  // The row has 21 items for five columns. The surplus is ignored, and the occupancy in the fifth
  // column must still be found.
  const Read r = read(P1 + sites(header, "Fe1 0.1 0.2 0.3 0.5 a b c d e f g h i j k l m n o p\n"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Occ, 0.5f);
}

// Multiplicities from the orbit near a special position, in a hexagonal group
// whose rotations stretch fractional differences up to twice: a point 1e-4 off
// the three-fold axis has six images, one 2e-6 off it the two of the axis (the
// tolerance is 1e-5), and one 3e-5 off it, between the two, six.
TEST(MagneticCifReader, OrbitsNearASpecialPosition) {
  // The six rotations about the hexagonal axis. The point (1/3,2/3) is fixed by the three-fold
  // rotations and taken to (2/3,1/3) by the others, which gives the multiplicity of 2.
  const std::string P6 =
      "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n2 -y,x-y,z,+1\n3 -x+y,-x,z,+1\n4 -x,-y,z,+1\n5 y,-x+y,z,+1\n6 x-y,x,z,+1\n\n";
  struct Case {
    const char* x;
    int mult;
  };
  // The second entry is the axis itself; the next three are off it in x by 1e-4, 2e-6 and 3e-5.
  // The first is a general point and the last the six-fold axis, with 6 and 1 positions as the
  // outer bounds.
  const Case cases[] = {{"0.1", 6}, {"0.33333333", 2}, {"0.33343333", 6}, {"0.33333533", 2}, {"0.33336333", 6},
                        {"0.0", 1}};
  std::string rows;
  // y is chosen to suit x: 0.2 for the general point, 0 for the six-fold axis and 2/3 near the
  // three-fold one. The rows keep the order of cases, and the check below pairs them by index
  // because all atoms share the label A.
  for (const Case& c : cases)
    rows += std::string("A ") + c.x + (std::string(c.x) == "0.1" ? " 0.2 0.3\n" : std::string(c.x) == "0.0" ? " 0.0 0.3\n" : " 0.66666667 0.3\n");
  const Read r = read(P6 + sites(XYZ, rows));
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.atoms.N_Atoms, 6);
  for (std::size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(r.atoms.Atoms[k].Mult, cases[k].mult) << cases[k].x;
}

// The core names in their dotted spellings read as the underscore ones.
TEST(MagneticCifReader, DottedCoreNames) {
  const std::string underscore =
      "_cell_length_a 5.1\n_cell_length_b 5.2\n_cell_length_c 41.2\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
      "_cell_angle_gamma 90\n" + P222 +
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n_atom_site_symmetry_multiplicity\n"
      "Fe1 Fe3+ 0 0 0.25 0.011 1 2\nO1 O 0.1 0.2 0.3 0.02 0.5 4\n\n"
      "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
      "_atom_site_moment_crystalaxis_z\nFe1 0 0 3.5\n\n";
  std::string dotted = underscore;
  // Each pair is replaced until the old spelling is gone. This ends only because no new spelling
  // contains its old one; a pair added here has to keep to that.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"_cell_length_", "_cell.length_"}, {"_cell_angle_", "_cell.angle_"}, {"_atom_site_label", "_atom_site.label"},
           {"_atom_site_type_symbol", "_atom_site.type_symbol"}, {"_atom_site_fract_", "_atom_site.fract_"},
           {"_atom_site_U_iso", "_atom_site.U_iso"}, {"_atom_site_occupancy", "_atom_site.occupancy"},
           {"_atom_site_symmetry_multiplicity", "_atom_site.symmetry_multiplicity"},
           {"_atom_site_moment_label", "_atom_site_moment.label"},
           {"_atom_site_moment_crystalaxis_", "_atom_site_moment.crystalaxis_"}})
    for (std::size_t at; (at = dotted.find(from)) != std::string::npos;) dotted.replace(at, from.size(), to);
  // Shows that the replacement took place; otherwise the same text would be read twice and every
  // comparison below would hold trivially.
  ASSERT_NE(dotted.find("_atom_site.fract_y"), std::string::npos);
  const Read a = read(underscore), b = read(dotted);
  ASSERT_TRUE(a.ok) << a.message;
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_EQ(b.cell.Lengths, a.cell.Lengths);
  ASSERT_EQ(b.atoms.N_Atoms, 2);
  for (int k = 0; k < 2; ++k) {
    // The values are compared exactly and without tolerance, since both texts hold the same digits
    // and differ only in the names.
    const auto &p = a.atoms.Atoms[static_cast<std::size_t>(k)], &q = b.atoms.Atoms[static_cast<std::size_t>(k)];
    EXPECT_EQ(q.X, p.X);
    EXPECT_EQ(q.Occ, p.Occ);
    EXPECT_EQ(q.Mult, p.Mult);
    EXPECT_EQ(q.Biso, p.Biso);
    EXPECT_EQ(q.Species.trimmed(), p.Species.trimmed());
    EXPECT_EQ(q.Moment, p.Moment);
  }
  // A value known in advance, because comparing the two results alone would not notice a moment
  // lost in both.
  EXPECT_FLOAT_EQ(b.atoms.Atoms[0].Rk[0][2], 3.5f);
  EXPECT_FLOAT_EQ(b.atoms.Atoms[0].Occ, 0.5f);  // 1 x 2 / 4
}

// Loops that no blank line closes end at the next item or loop, comment
// lines among the rows are passed over, and the atom-site and moment loops
// take their columns by name wherever they stand; an atom-type loop of the
// columns of a plain CIF is passed over.
TEST(MagneticCifReader, LoopsWithoutBlankLinesAndColumnsByName) {
  const Read r = read(
      "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n# the twofold axis\n2 -x,-y,z,-1\n"
      "loop_\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_label\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_adp_type\n_atom_site_B_iso_or_equiv\n_atom_site_occupancy\n"
      "Fe 0.1 Fe1 0.2 0.3 Biso 0.5 0.25\n"
      "_cell_length_a 5.0\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
      "_cell_angle_gamma 90\nloop_\n_atom_site_moment.crystalaxis_y\n_atom_site_moment.label\n_atom_site_moment.crystalaxis_z\n"
      "_atom_site_moment.crystalaxis_x\n2.0 Fe1 3.0 1.0\n"
      // An atom-type loop as CIF files carry it (oxidation numbers) is
      // passed over; it was refused as a species loop without its lines.
      "loop_\n_atom_type_symbol\n_atom_type_oxidation_number\nFe3+ 3\nO2- -2\n");
  ASSERT_TRUE(r.ok) << r.message;
  // The second operator stands after a comment line. It is counted only if the comment is skipped
  // without ending the loop.
  EXPECT_EQ(r.g.Multiplicity, 2);
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 5.0f);
  // The cell items follow the atom row directly. They have to end the loop, so that they are read
  // as the cell and not as further atoms.
  ASSERT_EQ(r.atoms.N_Atoms, 1);
  const auto& a = r.atoms.Atoms[0];
  EXPECT_EQ(a.Label.trimmed(), "Fe1");
  // Label and coordinates are mixed in the header, so 0.1 before the label and 0.2, 0.3 after it
  // must be assigned by column name.
  EXPECT_EQ(a.X, (math3d::Vector3<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_FLOAT_EQ(a.Biso, 0.5f);
  EXPECT_FLOAT_EQ(a.Occ, 0.25f);  // 0.25 x 2 / 2
  // The columns are y, label, z, x and the row is "2.0 Fe1 3.0 1.0", which gives (1,2,3) in the
  // usual order; reading by position would mix up the components.
  EXPECT_EQ(a.Rk[0], (math3d::Vector3<float>{1.0f, 2.0f, 3.0f}));
}
