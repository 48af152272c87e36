// Molecular crystals in keyword structure files: the crystal writers, the
// molecule blocks of a phase with their XYZ_FRAME lines, and the crystal
// read back through Read_Molecular_Crystal_File.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/geometry/rotations.h"
#include "library/molecules/orientation.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure_files/cfl_molecules.h"
#include "library/structure_files/cfl_writer.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"
#include "platform/runtime/tests/unit_output.h"

using namespace qv;
using namespace qv::molecules;
using structure_files::Structure_Files_Error_State;

namespace {

// The expected write failure text below spells out unit 78, so the two must change together.
constexpr int Unit = 78;

// Trimming lets the tests compare the message as a whole with a plain literal.
std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// Fills atom i, counted from 1, of a molecule that Reset_Molecule has already been given the atom
// count for. What x means depends on the molecule's Coordinates_Type: Cartesian coordinates for
// "C"; distance, angle and torsion for "Z", where conn names the atoms they are measured from.
void set_atom(Molecule_Record_Type& m, int i, const char* label, const char* type, Vector3 x, Int3 conn, float b,
              float occ) {
  atom(m.Atom_Label, i) = label;
  atom(m.Atom_Type, i) = type;
  atom(m.Atom_Coords, i) = x;
  atom(m.Atom_Connectivity, i) = conn;
  atom(m.Atom_Biso, i) = b;
  atom(m.Atom_Occ, i) = occ;
}

// Builds a crystal with two free atoms and three molecules that take different paths through
// writer and reader: one placed with Euler angles, tensors and codes, one left unplaced, and one
// given as a Z-matrix with angles of type "P". Both the round trip and the partial writer tests
// start from it, so a changed value here can also change literal texts expected there.
Molecular_Crystal_Record_Type sample_crystal() {
  Molecular_Crystal_Record_Type c;
  Reset_Molecular_Crystal(c, 2, 3);
  const cell::Vector3 l{5.1f, 6.2f, 7.3f}, a{90, 104.5f, 90};
  cell::Set_Cell_Params(l, a, c.Crystal_Cell, "A");
  symmetry::Set_SpaceGroup("P 21/c", c.Space_Group);
  atoms::Atom_Site_Type& f1 = c.Free_Atoms[0];
  f1.Label = "Cu1";
  f1.Chem_Symbol = "Cu";
  f1.X = {0.0f, 0.25f, 0.5f};
  f1.Biso = 0.75f;
  f1.Occ = 0.5f;
  atoms::Atom_Site_Type& f2 = c.Free_Atoms[1];
  f2.Label = "O5";
  f2.Chem_Symbol = "O";
  f2.X = {0.1234f, 0.3456f, 0.789f};
  f2.Biso = 1.5f;
  f2.Occ = 1.0f;
  f2.X_Mult = {1, 1, 1};  // codes the atom lines do not carry

  Molecule_Record_Type& w = c.Molecules[0];
  Reset_Molecule(w, 3);
  w.Molecule_Name = "Water";
  w.Coordinates_Type = "C";
  w.Placed_In_Crystal = true;
  w.Angles_Type = "E";
  w.TLS_Type = "TLS";
  w.Centre = {0.25f, 0.5f, 0.125f};
  w.Angles = {10.5f, 20.25f, -30.75f};
  // The codes 1 to 9 are each used once over centre, angles, T, L and S, so a code that lands in
  // the wrong place changes a compared number.
  w.Centre_Code = {1, 2, 3};
  w.Angles_Code = {0, 0, 4};
  w.T_Tensor = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  w.T_Tensor_Code = {5, 6, 7, 0, 0, 0};
  w.L_Tensor = {1.5f, 2.5f, 3.5f, -0.5f, 0.25f, 0.125f};
  w.L_Tensor_Code = {0, 8, 0, 0, 0, 0};
  // The matrix is not symmetric, so swapping rows and columns on the way out or in would show.
  w.S_Tensor = Matrix3::from_rows({{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}});
  w.S_Tensor_Code(2, 1) = 9;
  set_atom(w, 1, "O1", "O", {0, 0, 0}, {0, 0, 0}, 1.2f, 1.0f);
  set_atom(w, 2, "H1", "H", {0.9572f, 0, 0}, {1, 0, 0}, 2.0f, 1.0f);
  set_atom(w, 3, "H2", "H", {-0.23999f, 0.92663f, 0}, {1, 2, 0}, 2.0f, 0.5f);

  Molecule_Record_Type& b = c.Molecules[1];
  // Placed_In_Crystal and Angles_Type are not set for this molecule, yet it comes back placed and
  // with type "P". Its name holds a blank, which makes the writer quote it.
  Reset_Molecule(b, 2);
  b.Molecule_Name = "Benzene ring";
  b.Coordinates_Type = "C";
  set_atom(b, 1, "C1", "C", {1.39f, 0, 0}, {0, 0, 0}, 0.5f, 1.0f);
  set_atom(b, 2, "C2", "C", {0.695f, 1.20378f, 0}, {1, 0, 0}, 0.5f, 1.0f);

  Molecule_Record_Type& z = c.Molecules[2];
  Reset_Molecule(z, 4);
  z.Molecule_Name = "Zm";
  z.Coordinates_Type = "Z";
  z.Placed_In_Crystal = true;
  z.Angles_Type = "P";
  z.Angles = {45, 60, 270};
  set_atom(z, 1, "C1", "C", {0, 0, 0}, {0, 0, 0}, 0.5f, 1.0f);
  set_atom(z, 2, "C2", "C", {1.54f, 0, 0}, {1, 0, 0}, 0.5f, 1.0f);
  set_atom(z, 3, "C3", "C", {1.54f, 109.47f, 0}, {2, 1, 0}, 0.5f, 1.0f);
  // Connectivity {3, 2, 1} reads as 1.54 from C3, an angle of 109.47 with C2 and a torsion of 300
  // with C1. The first three atoms have fewer earlier atoms to refer to, hence their zeros.
  set_atom(z, 4, "C4", "C", {1.54f, 109.47f, 300}, {3, 2, 1}, 0.5f, 1.0f);
  return c;
}

// Returns the text Write_CFL sends to the unit. A false result is recorded as a test failure
// together with the error message, and the captured text is returned all the same. The title must
// not be null, since a string_view is built from it.
std::string written(const Molecular_Crystal_Record_Type& c, const char* title) {
  return runtime_test::Unit_Output(
      Unit, [&] { EXPECT_TRUE(structure_files::Write_CFL(Unit, c, std::string_view(title))) << message(); });
}

// Goes through a real file, because Read_Molecular_Crystal_File takes a file and not lines. It
// makes no check of the error state: the caller decides whether a failure is expected.
Molecular_Crystal_Record_Type read_back(const std::string& text) {
  Molecular_Crystal_Record_Type back;
  structure_files::Read_Molecular_Crystal_File(sf_test::write_file("crystal.cfl", text), back, "cfl");
  return back;
}

}  // namespace

// Writes the sample crystal, reads it back and compares field by field. The tolerances follow the
// printed decimals, while names, codes, connectivity and the orientation matrix must match
// exactly.
TEST(Cfl_Molecules, a_crystal_comes_back_from_its_file) {
  const Molecular_Crystal_Record_Type c = sample_crystal();
  const std::string text = written(c, "A molecule crystal");
  EXPECT_NE(text.find("\nMOLEX    2  \"Benzene ring\"  C\n"), std::string::npos) << text;
  const Molecular_Crystal_Record_Type back = read_back(text);
  // Fatal on failure, since the loops below index arrays that a failed read may have left short.
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message() << "\n" << text;

  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(back.Crystal_Cell.Lengths[k], c.Crystal_Cell.Lengths[k], 1e-5);
    EXPECT_NEAR(back.Crystal_Cell.Angles[k], c.Crystal_Cell.Angles[k], 1e-4);
  }
  EXPECT_EQ(back.Space_Group.HM_Symbol, c.Space_Group.HM_Symbol);
  ASSERT_EQ(back.N_Free_Atoms, 2);
  for (int i = 1; i <= 2; ++i) {
    const atoms::Atom_Site_Type &a = atom(c.Free_Atoms, i), &r = atom(back.Free_Atoms, i);
    EXPECT_EQ(r.Label, a.Label);
    EXPECT_EQ(r.Chem_Symbol, a.Chem_Symbol);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(r.X[k], a.X[k], 1e-5);
    EXPECT_NEAR(r.Biso, a.Biso, 1e-5);
    EXPECT_NEAR(r.Occ, a.Occ, 1e-5);
  }

  ASSERT_EQ(back.N_Molecules, 3);
  for (int m = 1; m <= 3; ++m) {
    SCOPED_TRACE(m);
    const Molecule_Record_Type &w = atom(c.Molecules, m), &r = atom(back.Molecules, m);
    EXPECT_EQ(r.Molecule_Name, w.Molecule_Name);
    EXPECT_EQ(r.Coordinates_Type, w.Coordinates_Type);
    EXPECT_TRUE(r.Placed_In_Crystal && r.Has_Euler_Matrix);  // every molecule of a crystal with a cell
    // Only "E" survives as written; the other molecules, whether they had "P" or no type set, come
    // back as "P".
    EXPECT_EQ(r.Angles_Type, w.Angles_Type == "E" ? "E" : "P");
    // Compares only whether each of the letters T, L and S is present in its position, so the way
    // an absent letter is stored does not matter. For the molecules without tensors all three must
    // be absent on both sides.
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(r.TLS_Type(k) == "TLS"[k - 1], w.TLS_Type(k) == "TLS"[k - 1]);
    for (std::size_t k = 0; k < 3; ++k) {
      // The numbers are printed with five decimals, so rounding can move a value by at most half
      // of the last place, 5e-6.
      EXPECT_NEAR(r.Centre[k], w.Centre[k], 5e-6);
      EXPECT_NEAR(r.Angles[k], w.Angles[k], 5e-6);
      // The code numbers are written and read back as the multipliers.
      EXPECT_EQ(r.Centre_Mult[k], static_cast<float>(w.Centre_Code[k]));
      EXPECT_EQ(r.Angles_Mult[k], static_cast<float>(w.Angles_Code[k]));
    }
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_NEAR(r.T_Tensor[k], w.T_Tensor[k], 5e-6);
      EXPECT_NEAR(r.L_Tensor[k], w.L_Tensor[k], 5e-6);
      EXPECT_EQ(r.T_Tensor_Mult[k], static_cast<float>(w.T_Tensor_Code[k]));
      EXPECT_EQ(r.L_Tensor_Mult[k], static_cast<float>(w.L_Tensor_Code[k]));
    }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(r.S_Tensor(i, j), w.S_Tensor(i, j), 5e-6);
        EXPECT_EQ(r.S_Tensor_Mult(i, j), static_cast<float>(w.S_Tensor_Code(i, j)));
      }
    Matrix3 e;
    // The matrix is computed from the angles as read, not from the original ones. Both sides then
    // start from the same floats, which is why the comparison below can be exact.
    Get_Orientation_Matrix(r.Angles_Type.view(), r.Angles[0], r.Angles[1], r.Angles[2], e);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(r.Euler_Matrix(i, j), e(i, j));
    // The atom loop runs to the original count and indexes the arrays read back, so unequal counts
    // must stop the test here.
    ASSERT_EQ(r.N_Atoms, w.N_Atoms);
    for (int i = 1; i <= w.N_Atoms; ++i) {
      EXPECT_EQ(atom(r.Atom_Label, i), atom(w.Atom_Label, i));
      EXPECT_EQ(atom(r.Atom_Type, i), atom(w.Atom_Type, i));
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(atom(r.Atom_Coords, i)[k], atom(w.Atom_Coords, i)[k], 5e-6);
      EXPECT_EQ(atom(r.Atom_Connectivity, i), atom(w.Atom_Connectivity, i));
      EXPECT_NEAR(atom(r.Atom_Biso, i), atom(w.Atom_Biso, i), 5e-6);
      EXPECT_NEAR(atom(r.Atom_Occ, i), atom(w.Atom_Occ, i), 5e-6);
    }
  }
  EXPECT_EQ(atom(atom(back.Molecules, 3).Atom_Coords, 4)[2], 300.0f);  // torsion kept as written
}

TEST(Cfl_Molecules, crystal_writers_by_parts) {
  Molecular_Crystal_Record_Type c = sample_crystal();
  const std::string free_text =
      runtime_test::Unit_Output(Unit, [&] { EXPECT_TRUE(structure_files::Write_CFL_Free_Atoms(c, Unit)); });
  // Searching backwards from position 0 can only match at the start, so this checks what the text
  // begins with.
  EXPECT_EQ(free_text.rfind("!     ", 0), 0u);
  EXPECT_NE(free_text.find("Atom     Cu1  Cu"), std::string::npos) << free_text;
  // The count decides what is written, not the array: Free_Atoms still holds two entries, yet only
  // the notice line comes out.
  c.N_Free_Atoms = 0;
  EXPECT_EQ(runtime_test::Unit_Output(Unit, [&] { structure_files::Write_CFL_Free_Atoms(c, Unit); }),
            "!  No atoms ...\n");
  // In the same way only Water is written, although Molecules still holds three.
  c.N_Molecules = 1;
  const std::string mol_text =
      runtime_test::Unit_Output(Unit, [&] { structure_files::Write_CFL_Molecular_Crystal(c, Unit); });
  // The 23 characters run from the leading line break to the "!" that opens the next line. A name
  // without blanks is written without quotes, unlike "Benzene ring".
  EXPECT_EQ(mol_text.substr(0, 23), "\nMOLEX    3  Water  C\n!") << mol_text;
  // The codes stand on a line of their own below the values, in the same order: 1 2 3 for the
  // centre, then 0 0 4 for the angles.
  EXPECT_NE(mol_text.find("\n    0.25000    0.50000    0.12500   10.50000   20.25000  -30.75000      E          TLS\n"
                          "          1         2         3         0         0         4   ! Refinemencodes\n"),
            std::string::npos)
      << mol_text;
  EXPECT_NE(mol_text.find("\n!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ \n"
                          "O1                    O        0.00000     0.00000     0.00000   0   0   0     1.20000"),
            std::string::npos)
      << mol_text;
  // A closed unit is a failure named with the writer, unit and line.
  runtime::Close_Unit(Unit);
  EXPECT_FALSE(structure_files::Write_CFL_Molecular_Crystal(c, Unit));
  EXPECT_NE(message().find("Write_CFL_Molecular_Crystal: unit 78: write failed at line 1"), std::string::npos)
      << message();
}

TEST(Cfl_Molecules, xyz_frame_places_the_molecule) {
  const std::string text =
      "TITLE molecule with a frame\ncell 5 6 7 90 90 90\nspgr P 1\n"
      "MOLE 1 A C\nA1 A 0 0 0\nXYZ_FRAME 0.3 0.1 0.2  0.1 0.4 0.2  0.1 0.1 0.2\n"
      "MOLE 1 B C\nB1 B 1 1 1\n";
  Molecular_Crystal_Record_Type c;
  // The cell is set by hand because Read_CFL_Molecules is called on its own here. Turning the
  // three fractional points of XYZ_FRAME into angles needs the cell's Cr_Orth_cel matrix.
  cell::Set_Cell_Params({5, 6, 7}, {90, 90, 90}, c.Crystal_Cell, "A");
  const std::vector<std::string> lines = sf_test::lines_of(text);
  structure_files::Reset_Structure_Files_Error();
  structure_files::Read_CFL_Molecules(lines, static_cast<int>(lines.size()), c);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(c.N_Molecules, 2);  // the title holding "molecule" is not a block
  const Molecule_Record_Type& a = c.Molecules[0];
  // The third point of the frame becomes the centre. In this cell the first point lies 0.2 x 5 =
  // 1.0 along a from it, and the second 0.3 x 6 = 1.8 along b.
  EXPECT_EQ(a.Centre, (Vector3{0.1f, 0.1f, 0.2f}));
  float phi = 0, theta = 0, chi = 0;
  geometry::get_euler_from_fract({0.3f, 0.1f, 0.2f}, {0.1f, 0.4f, 0.2f}, {0.1f, 0.1f, 0.2f},
                                 c.Crystal_Cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
  // Exact equality holds because the expected angles come from the same function with the same
  // nine numbers.
  EXPECT_EQ(a.Angles, (Vector3{phi, theta, chi}));
  EXPECT_TRUE(a.Placed_In_Crystal && a.Has_Euler_Matrix);
  Matrix3 e;
  Get_Orientation_Matrix("P", phi, theta, chi, e);
  EXPECT_EQ(a.Euler_Matrix(2, 3), e(2, 3));
  // The frame line belongs to the block it stands in, so the molecule after it stays unplaced even
  // though the crystal has a cell.
  EXPECT_FALSE(c.Molecules[1].Placed_In_Crystal);
  EXPECT_EQ(atom(c.Molecules[1].Atom_Label, 1), "B1");
}

TEST(Cfl_Molecules, failures_name_the_line) {
  // The last member is the number of molecules that must remain after the failure, which tells
  // whether the block at fault was kept.
  struct Case {
    const char* text;
    const char* message;
    int molecules;
  };
  const Case cases[] = {
      {"cell 5 6 7 90 90 90\nMOLE 1 A C\nA1 A\nMOLE 2 B C\nB1 B\n",
       "f.cfl: line 4: Error reading the number of atoms in a molecule: MOLE 2 B C", 1},
      {"MOLE 1 A C\nA1 A\nXYZ_FRAME 1 2 3 4 5 6 7 8\n", "f.cfl: line 3: field XYZ_FRAME: nine numbers expected", 1},
      {"MOLE 1 A C\nA1 A\nXYZ_FRAME 0 0 0 0 0 0 0 0 0\n",
       "f.cfl: line 3: field XYZ_FRAME: get_euler_from_fract: coincident or collinear points", 1},
      {"MOLE 1 A C\nA1 A 1 2 3 VARY\nMOLE 1 B C\nB1 B\n",
       "f.cfl: line 3: Error reading the refinement codes of atoms in the molecule: A", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = sf_test::lines_of(c.text);
    Molecular_Crystal_Record_Type crystal;
    cell::Set_Cell_Params({5, 6, 7}, {90, 90, 90}, crystal.Crystal_Cell, "A");
    // The state is shared by the whole program, so it is cleared for each case; otherwise the flag
    // from the case before would satisfy the check.
    structure_files::Reset_Structure_Files_Error();
    // The name given last is put in front of the line number in the messages.
    structure_files::Read_CFL_Molecules(lines, static_cast<int>(lines.size()), crystal, std::nullopt, "f.cfl");
    EXPECT_TRUE(Structure_Files_Error_State.flag);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(crystal.N_Molecules, c.molecules);
    // The array must shrink to the count, leaving no half-read molecule behind it.
    EXPECT_EQ(crystal.Molecules.size(), static_cast<std::size_t>(c.molecules));
  }
}

// A raised flag does not mean an empty crystal: the molecule is there, but the cell and the free
// atoms are not usable. Callers have to look at the flag and not only at N_Molecules.
TEST(Cfl_Molecules, the_structure_readers_failure_stands) {
  // No cell: the structure reader fails, the molecules read all the same,
  // and the failure is not lost; the crystal has no free atoms then.
  const Molecular_Crystal_Record_Type back =
      read_back("spgr P 1\natom O1 O 0 0 0\nMOLE 1 A C\nA1 A 0 0 0\n");
  EXPECT_TRUE(Structure_Files_Error_State.flag);
  EXPECT_EQ(back.N_Molecules, 1);
  EXPECT_EQ(back.N_Free_Atoms, 0);
  EXPECT_FALSE(back.Molecules[0].Placed_In_Crystal);
  // A cell with a zero length places no molecule.
  const Molecular_Crystal_Record_Type flat = read_back("cell 5 0 7 90 90 90\nspgr P 1\nMOLE 1 A C\nA1 A\n");
  // Atom lines may leave out their coordinates, so this block still counts as read.
  EXPECT_EQ(flat.N_Molecules, 1);
  EXPECT_FALSE(flat.Molecules[0].Placed_In_Crystal);
}
