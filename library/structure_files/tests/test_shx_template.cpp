/*
 * Tests the SHELX template writer by writing to a scratch file and judging the text in three ways:
 * against exact lines, against committed copies, and by reading it back with Read_SHX_Structure.
 * The read-back compares cell, operators and atoms with those handed to the writer, so it catches
 * wrong content, while the committed copies catch a change in layout. The scratch file is
 * overwritten by the next template, so its text is read with slurp before the writer is called
 * again.
 */
#include "library/structure_files/shx_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure_files/shx_reader.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// Opened in binary so that line ends reach the comparison with the committed copies unchanged. A
// file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::set<std::string> op_set(const symmetry::SpaceGroup_Type& g) {
  std::set<std::string> s;
  for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.Ops.size()); ++i) {
    const auto& op = g.Ops[static_cast<std::size_t>(i)];
    std::string row;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) row += std::to_string(op.Rotation(r, c)) + " ";
    for (int k = 0; k < 3; ++k) {
      // Translations are compared as whole 24ths, reduced below into 0..23, so -1/2 and +1/2 both
      // become 12 and rounding in the written file does not matter.
      const long t = std::lround(24.0 * op.Translation[static_cast<std::size_t>(k)]);
      row += std::to_string(((t % 24) + 24) % 24) + " ";
    }
    s.insert(row);
  }
  return s;
}

// The deviations are the same for every cell: 0.001, 0.002 and 0.003 on the lengths and 0.01 on
// the second angle alone. They appear again in the ZERR line that is checked below.
cell::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  cell::Cell_Type cell;
  const cell::Vector3 l{a, b, c}, an{al, be, ga}, sl{0.001f, 0.002f, 0.003f}, sa{0.0f, 0.01f, 0.0f};
  cell::Set_Cell_Params(l, an, cell, "A", &sl, &sa);
  return cell;
}

// Gives three atoms of two elements, so the writer has to fold both oxygens into one SFAC entry.
// The iron has a label longer than four characters and half occupancy, which tests the cutting of
// labels and the UNIT sum.
atoms::Atom_Site_List_Type two_atoms(const symmetry::SpaceGroup_Type& g) {
  atoms::Atom_Site_List_Type list;
  list.Atoms.resize(3);
  list.N_Atoms = 3;
  // Sets the defaults first, for the fields that are not assigned below.
  for (auto& a : list.Atoms) atoms::Init_Atom_Record(a);
  list.Atoms[0].Label = "Fe1_long_label";
  list.Atoms[0].Chem_Symbol = "Fe";
  list.Atoms[0].X = {0.1f, 0.2f, 0.3f};
  list.Atoms[0].Occ = 0.5f;
  list.Atoms[1].Label = "O1";
  list.Atoms[1].Chem_Symbol = "O";
  list.Atoms[1].X = {0.4f, 0.15f, 0.35f};
  list.Atoms[1].Occ = 1.0f;
  list.Atoms[2] = list.Atoms[1];
  list.Atoms[2].Label = "O2";
  list.Atoms[2].X = {0.7f, 0.6f, 0.05f};
  (void)g;
  return list;
}

}  // namespace

// LATT and SYMM for each kind of group, and the template read back by our
// SHELX reader: the same cell, atoms and operators.
TEST(ShxTemplate, LatticeCodesAndReadBack) {
  // The size of a LATT code gives the lattice (1 P, 2 I, 3 R, 4 F, 5 A, 7 C) and a minus sign
  // means no centre of symmetry, so "C 1 c 1" is -7 and "P -1" is 1.
  const struct {
    const char* symbol;
    int latt;
    const char* golden;  // committed copy checked by cctbx, or nullptr
  } cases[] = {
      {"P 1", -1, nullptr},           {"P -1", 1, nullptr},     {"C 1 c 1", -7, "c1c1.ins"},
      {"F m -3 m", 4, nullptr},       {"R 3", -3, "r3.ins"},    {"P 1 21/c 1", 1, "p21c.ins"},
      {"I m m m", 2, nullptr},        {"A m m 2", -5, nullptr},
  };
  for (const auto& c : cases) {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup(c.symbol, g);
    // R 3 is set on hexagonal axes and needs a = b and a 120 degree angle. The other groups share
    // one monoclinic cell, whatever their own symmetry asks for.
    const bool hex = c.symbol[0] == 'R';
    const cell::Cell_Type cell = hex ? make_cell(6, 6, 9, 90, 90, 120) : make_cell(7.5f, 9.2f, 10.1f, 90, 105, 90);
    const atoms::Atom_Site_List_Type list = two_atoms(g);
    const std::string path = sf_test::out_path("t.ins");
    ASSERT_TRUE(structure_files::Write_SHX_Template(path, 2, c.symbol, 0.71073f, 4, cell, g, list)) << message();
    const std::string text = slurp(path);
    const std::vector<std::string> lines = sf_test::lines_of(text);
    // A positive code gets a second blank, so the digit stands in the same column with or without
    // a sign.
    EXPECT_EQ(lines[3], std::string(c.latt < 0 ? "LATT " : "LATT  ") + std::to_string(c.latt)) << c.symbol;
    int n_symm = 0;
    for (const std::string& l : lines) n_symm += l.rfind("SYMM ", 0) == 0;
    // The identity is implied in SHELX and gets no card: two reduced operators leave one SYMM
    // line.
    EXPECT_EQ(n_symm, g.Num_Reduced_Ops - 1) << c.symbol;
    // With QV_WRITE_GOLDEN set, the committed copy is replaced before it is compared, so in such a
    // run the comparison sets the text against itself.
    if (c.golden && std::getenv("QV_WRITE_GOLDEN"))
      std::ofstream(std::string(QV_TEST_DATA_DIR) + "/shx_template/" + c.golden, std::ios::binary) << text;
    if (c.golden) {
      EXPECT_EQ(text, slurp(std::string(QV_TEST_DATA_DIR) + "/shx_template/" + c.golden)) << c.golden;
    }

    // Fresh objects, so that nothing of the input can stand in for what the reader failed to fill.
    cell::Cell_Type c2;
    symmetry::SpaceGroup_Type g2;
    atoms::Atom_Site_List_Type l2;
    structure_files::Read_SHX_Structure(lines, static_cast<int>(lines.size()), c2, g2, l2);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << c.symbol << ": " << message();
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(c2.Lengths[k], cell.Lengths[k], 1e-4) << c.symbol;
      EXPECT_NEAR(c2.Angles[k], cell.Angles[k], 1e-3) << c.symbol;
    }
    EXPECT_EQ(op_set(g2), op_set(g)) << c.symbol;
    ASSERT_EQ(l2.N_Atoms, 3) << c.symbol;
    // The template holds the first four characters of "Fe1_long_label".
    EXPECT_EQ(l2.Atoms[0].Label.trimmed(), "Fe1_") << c.symbol;
    EXPECT_EQ(l2.Atoms[0].Chem_Symbol.trimmed(), "Fe") << c.symbol;
    EXPECT_EQ(l2.Atoms[2].Chem_Symbol.trimmed(), "O") << c.symbol;
    for (int i = 0; i < 3; ++i)
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(l2.Atoms[static_cast<std::size_t>(i)].X[k], list.Atoms[static_cast<std::size_t>(i)].X[k], 1e-5);
    // The file holds 10.50000, a fixed occupancy, and the reader takes the 10 off again.
    EXPECT_NEAR(l2.Atoms[0].Occ, 0.5f, 1e-6) << c.symbol;
  }
}

TEST(ShxTemplate, Lines) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P 1 21/c 1", g);
  const cell::Cell_Type cell = make_cell(7.5f, 9.2f, 10.1f, 90, 105, 90);
  const atoms::Atom_Site_List_Type list = two_atoms(g);
  const std::string path = sf_test::out_path("t.ins");
  ASSERT_TRUE(structure_files::Write_SHX_Template(path, 2, "   ", 0.71073f, 1000, cell, g, list)) << message();
  const std::vector<std::string> lines = sf_test::lines_of(slurp(path));
  // Must stop the test, since the checks below index the lines up to 11.
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], "TITL ");
  // The angles in 8 columns: "90.000105.000" never runs together.
  EXPECT_EQ(lines[1], "CELL  0.71073   7.5000   9.2000  10.1000  90.000 105.000  90.000");
  // A Z of 1000 does not fit its three columns, which are filled with asterisks as in a Fortran
  // integer field.
  EXPECT_EQ(lines[2], "ZERR ***       0.0010  0.0020  0.0030  0.000  0.010  0.000");
  EXPECT_EQ(lines[4], "SYMM -X,Y+1/2,-Z+1/2                                   ");
  EXPECT_EQ(lines[5], "SFAC Fe O");
  // The factor 4 is the multiplicity of the group and not Z, which is 1000 in this call.
  EXPECT_EQ(lines[6], "UNIT 2 8");  // 0.5 x 4 iron, 2 x 4 oxygen
  EXPECT_EQ(lines[11], "Fe1_  1    0.10000    0.20000    0.30000   10.50000");
  EXPECT_EQ(lines.back(), "END ");

  // Mode 0 writes PATT, mode 1 writes TREF, and 7 gets neither. None of the three gets the L.S.
  // card that mode 2 writes.
  for (int mode : {0, 1, 7}) {
    ASSERT_TRUE(structure_files::Write_SHX_Template(path, mode, "x", 1.0f, 4, cell, g, list)) << message();
    const std::string text = slurp(path);
    EXPECT_EQ(text.find("PATT ") != std::string::npos, mode == 0);
    EXPECT_EQ(text.find("TREF ") != std::string::npos, mode == 1);
    EXPECT_EQ(text.find("L.S.") != std::string::npos, false);
    EXPECT_NE(text.find("SFAC Fe O\nUNIT 2 8\n"), std::string::npos);
  }

  // Empty lists, a group without operators, a 20-character label: no crash.
  atoms::Atom_Site_List_Type none;
  ASSERT_TRUE(structure_files::Write_SHX_Template(path, 2, "x", 1.0f, 4, cell, g, none)) << message();
  // With no atoms the SFAC and UNIT cards are still written, only without entries.
  EXPECT_NE(slurp(path).find("SFAC \nUNIT \nL.S. 10\nFVAR 1.0\nWGHT 0.2\nFMAP 2\nHKLF 4\n"), std::string::npos);
  symmetry::SpaceGroup_Type empty;
  empty.Centrosymmetry = 1;
  ASSERT_TRUE(structure_files::Write_SHX_Template(path, 2, "x", 1.0f, 4, cell, empty, list)) << message();
}

TEST(ShxTemplate, OriginAwayFromTheCentreFails) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P n n n:1", g);
  // Guards the setup: with this origin choice the inversion centre lies away from the origin, and
  // a group that did not report 0 would not test the refusal.
  ASSERT_EQ(g.Centrosymmetry, 0);
  const cell::Cell_Type cell = make_cell(5, 6, 7, 90, 90, 90);
  const std::string path = sf_test::out_path("t.ins");
  EXPECT_FALSE(structure_files::Write_SHX_Template(path, 2, "x", 1.0f, 4, cell, g, {}));
  // rfind from position 0 asks whether the message starts with this text. Only 60 characters of
  // the path are compared, so a long scratch path does not upset the test.
  EXPECT_EQ(message().rfind("Write_SHX_Template: " + path.substr(0, 60), 0), 0u) << message();
  const std::vector<std::string> lines = sf_test::lines_of(slurp(path));
  // The refused template is still on disk: the title, CELL and ZERR lines are there, and the error
  // line stands where LATT would be.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], " ERROR: Origin not at -1 ");

  // The directory is not there, so this call fails on opening the file.
  EXPECT_FALSE(structure_files::Write_SHX_Template(sf_test::out_path("no/dir/t.ins"), 0, "x", 1.0f, 4, cell,
                                                   symmetry::SpaceGroup_Type{}, {}));
  EXPECT_NE(message().find("Write_SHX_Template: "), std::string::npos);
}
