/*
 * Puts whole CIF texts through Read_CIF_Structure, or through Read_Structure_File from a file on
 * disk, and checks the cell, space group, atoms and error text that come out. Most tests join
 * shared fragments into a text, hand it to read(), which clears the error state first, and then
 * look at the returned Read and at message(). The error state, the notes and the block table are
 * globals that a later read replaces, so they have to be checked before the next one. Expected
 * messages hold line numbers counted from 1, so a line added to a shared fragment shifts them.
 */
#include "library/structure_files/cif_structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure_files/control_phase.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

std::string text_lower(std::string s) {
  // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 is
  // where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// The three results of one read, returned together so that two reads can be compared side by side.
struct Read {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

// The block number counts from 1 and passes over a data_global that stands beside other blocks.
// The result is returned even when the read failed, so a test has to look at the error flag before
// it relies on the contents.
Read read(const std::string& text, int block = 1) {
  Reset_Structure_Files_Error();
  const auto lines = sf_test::lines_of(text);
  Read r;
  Read_CIF_Structure(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms, std::nullopt, block);
  return r;
}

// Compares whole labels and returns null when there is no match. The pointer leads into the record
// given, so that has to outlive it; a temporary Read would leave it dangling.
const atoms::Atom_Site_Type* atom(const Read& r, std::string_view label) {
  for (int k = 0; k < r.atoms.N_Atoms; ++k)
    if (r.atoms.Atoms[static_cast<std::size_t>(k)].Label.trimmed() == label) return &r.atoms.Atoms[static_cast<std::size_t>(k)];
  return nullptr;
}

// Five lines, with alpha and gamma left out so that they take their 90 degrees. The group has
// multiplicity 4, which the occupancy checks divide by.
const std::string p21c =
    "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n";

// Makes a block of 12 lines: the heading, the five of p21c, loop_, four names and one row. The
// line numbers in the block tests are built on this count.
std::string block(const std::string& name, const std::string& atom_label) {
  return "data_" + name + "\n" + p21c + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n" + atom_label + " 0.1 0.2 0.3\n";
}

// cif_reference.txt: "<key> <numbers>" lines.
std::map<std::string, std::string> cif_reference() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cif_reference.txt");
  std::map<std::string, std::string> rows;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and those starting with '#' carry no data.
    if (line.empty() || line[0] == '#') continue;
    const std::size_t k = line.find(' ');
    // A row without a blank is stored with an empty text, and emplace keeps the first row when a
    // key comes twice.
    rows.emplace(line.substr(0, k), k == std::string::npos ? "" : line.substr(k + 1));
  }
  return rows;
}

}  // namespace

TEST(CifStructure, BlocksForReaderAndListingAlike) {
  const std::string text = "data_global\n_journal_year 2001\n" + block("one", "A1") + "#\n" + block("phase1", "B1");
  std::string upper = text;
  // Only the five letters of the keyword are changed, which shows that data_ is recognised in
  // capitals as well.
  upper.replace(upper.find("data_phase1"), 5, "DATA_");
  const struct {
    std::string text;
  } files[] = {{text}, {upper}};
  for (const auto& f : files) {
    Read r1 = read(f.text, 1), r2 = read(f.text, 2);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    ASSERT_EQ(r1.atoms.N_Atoms, 1);
    ASSERT_EQ(r2.atoms.N_Atoms, 1);
    EXPECT_EQ(r1.atoms.Atoms[0].Label.trimmed(), "A1");
    EXPECT_EQ(r2.atoms.Atoms[0].Label.trimmed(), "B1");
    EXPECT_EQ(Block_Start_Table[0], 3);
    EXPECT_EQ(Block_Start_Table[1], 16);
    // The entry after the last block holds the last line of the text, closing the range of that
    // block.
    EXPECT_EQ(Block_Start_Table[2], 27);
    // With two blocks, numbers 1 and 2 are valid; one past the end, zero, a negative and a very
    // large number all have to end in the same error.
    for (int b : {3, 0, -1, 250}) {
      read(f.text, b);
      EXPECT_EQ(message(), " Error reading atoms") << b;
    }
    const std::string path = sf_test::write_file("blocks.cif", f.text);
    runtime::Fixed_Text<8> names[3];
    std::vector<int> ranges(6);
    // Room for two numbers for each of three blocks, though only two blocks exist, so a larger
    // array than needed is accepted.
    int n = 0;
    List_CIF_Blocks(path, n, names, lib::Matrix_View<int>(ranges, 2, 3));
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    ASSERT_EQ(n, 2);
    EXPECT_EQ(names[0].trimmed(), "one");
    EXPECT_EQ(names[1].trimmed(), "phase1");
    EXPECT_EQ(ranges[0], 3);
    EXPECT_EQ(ranges[1], 15);
    EXPECT_EQ(ranges[2], 16);
    EXPECT_EQ(ranges[3], 27);
    // Arrays too small: the first block listed, the count and the message.
    runtime::Fixed_Text<8> one[1];
    std::vector<int> r1v(2);
    List_CIF_Blocks(path, n, one, lib::Matrix_View<int>(r1v, 2, 1));
    // The count is the number of blocks in the file and not the number stored, so a caller can
    // tell how much room it needs.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(one[0].trimmed(), "one");
    EXPECT_NE(message().find("2 data blocks, room for 1"), std::string::npos) << message();
  }
  runtime::Fixed_Text<8> names[1];
  std::vector<int> ranges(2);
  int n = 0;
  // A file that cannot be opened is reported through the same error state, with its name in the
  // message.
  List_CIF_Blocks("no-such-file.cif", n, names, lib::Matrix_View<int>(ranges, 2, 1));
  EXPECT_EQ(message(), "No lines were readen for no-such-file.cif !!");
}

// Between two lines starting with ';' everything is text. If data_not_a_block opened a block, the
// cell and atoms after it would belong to block 2 and the first read would find none.
TEST(CifStructure, DataInsideATextFieldOpensNoBlock) {
  const Read r = read("data_a\n_publ_section_title\n;\ndata_not_a_block\n;\n" + p21c +
                          "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                          "C1 0.1 0.2 0.3\n",
                      1);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r.atoms.N_Atoms, 1);
  // The text has a single block, so asking for the second has to fail even though a line reads
  // data_b.
  read("data_a\n_publ_section_title\n;\ndata_b\n;\n", 2);
  EXPECT_EQ(message(), " Error reading atoms");
}

// The file gives the occupancy of the site, and the record holds it times m/M: Fe1 has 0.5 x 2/4 =
// 0.25.
TEST(CifStructure, OccupancyAndThermalColumns) {
  // P 21/c: M = 4; (0,0,0) is an inversion centre with m = 2.
  const Read r = read("data_a\n" + p21c +
                      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                      "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n_atom_site_B_iso_or_equiv\n"
                      "Fe1 Fe3+ 0 0 0 0.5 0.01 2.0\n"
                      "O1 O2- 0.1 0.2 0.3 ? . 1.5\n"
                      "# a comment line inside the loop\n"
                      "Va 'Va' 0.2 0.3\n 0.4 0 0.02 ?\n"  // split over two lines; explicit 0
                      "_other_tag 1\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(r.atoms.N_Atoms, 3);
  const auto& fe = r.atoms.Atoms[0];
  EXPECT_FLOAT_EQ(fe.Occ, 0.25f);
  EXPECT_EQ(fe.Mult, 2);
  // The element is split off from the type symbol, while Species keeps the text with its charge.
  EXPECT_EQ(fe.Chem_Symbol.view(), "Fe");
  EXPECT_EQ(fe.Species.view(), "Fe3+");
  EXPECT_FLOAT_EQ(fe.U_Equiv, 0.01f);
  // Biso is 8 pi^2 times U: 78.9568 x 0.01 = 0.78957. The 2.0 of the B column would show at once
  // if it were taken.
  EXPECT_NEAR(fe.Biso, 0.7895683f, 1e-6);  // the U column beats the B column
  EXPECT_FLOAT_EQ(fe.Charge, 3.0f);  // from the type symbol
  const auto& o = r.atoms.Atoms[1];
  EXPECT_FLOAT_EQ(o.Charge, -2.0f);
  EXPECT_FLOAT_EQ(o.Occ, 1.0f);  // "?" counts as absent: 1 x 4 / 4
  EXPECT_NEAR(o.Biso, 1.5f, 1e-6);  // U "." is absent: B is taken
  // The element symbol is padded to two characters; view() shows the padding, which trimmed()
  // would remove.
  EXPECT_EQ(o.Chem_Symbol.view(), "O ");
  const auto& va = r.atoms.Atoms[2];
  // The row is split after the fourth of its eight values. Values are assigned to columns by count
  // and not by line, so z comes from the line below.
  EXPECT_FLOAT_EQ(va.X[2], 0.4f);
  EXPECT_FLOAT_EQ(va.Occ, 0.0f);  // mended: an explicit 0 stays 0
  EXPECT_EQ(va.Thermal_Type.view(), "isotr");
  EXPECT_EQ(va.U_Type.view(), "u_ij");

  // No occupancy column at a general position gives 1.0.
  const Read g = read(block("b", "C1"));
  ASSERT_EQ(g.atoms.N_Atoms, 1);
  // A missing column counts as a full site, 1 x 4/4.
  EXPECT_FLOAT_EQ(g.atoms.Atoms[0].Occ, 1.0f);
  EXPECT_EQ(g.atoms.Atoms[0].Mult, 4);
  EXPECT_EQ(g.atoms.Atoms[0].Chem_Symbol.view(), "C ");
}

// Fe has no sign in its symbol, so 2.5 can only come from the type loop. O2- is listed with -1.5,
// which replaces the -2 of its symbol. Cl1- is not listed and falls back to -1.
TEST(CifStructure, ChargesFromTheAtomTypes) {
  // The oxidation number of the atom's type wins over its symbol; a type
  // the loop lacks keeps the symbol's charge; no sign, no charge.
  const Read r = read("data_a\n" + p21c +
                      "loop_\n_atom_type_symbol\n_atom_type_oxidation_number\nFe 2.5\nO2- -1.5\n"
                      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                      "_atom_site_fract_z\n"
                      "Fe1 Fe 0 0 0\nO1 O2- 0.1 0.2 0.3\nCl1 Cl1- 0.2 0.3 0.4\nC1 C 0.3 0.1 0.2\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(r.atoms.N_Atoms, 4);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Charge, 2.5f);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[1].Charge, -1.5f);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[2].Charge, -1.0f);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[3].Charge, 0.0f);
}

// The letter after the last blank decides the setting. H, in capitals or not, with or without a
// colon or a further letter, is dropped; R becomes ':R'; S, S1 and Z1 become ':1'. A suffix that
// already has its colon and 1, 2 or R is left alone, and so are symbols that merely end in a
// digit, such as "P 2", or whose last letter is a glide plane, such as "R -3 c".
TEST(CifStructure, SuffixTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"R -3 c H", "R -3 c"},   {"R -3 c :H", "R -3 c"}, {"R -3 c", "R -3 c"},     {"R -3 R", "R -3 :R"},
      {"R -3 :R", "R -3 :R"},   {"R -3:R", "R -3:R"},    {"P 1", "P 1"},           {"P -1", "P -1"},
      {"P 21 21 21", "P 21 21 21"}, {"P n n n S1", "P n n n :1"}, {"P n n n Z1", "P n n n :1"},
      {"R 3 HS", "R 3"},        {"R 3 RZ", "R 3 :R"},    {"F d d d S", "F d d d :1"}, {"R 3 HR", "R 3"},
      {"P 4/n b m:2", "P 4/n b m:2"}, {"P n n n :2", "P n n n :2"}, {"P n n n:1", "P n n n:1"},
      {"P 2", "P 2"}, {"R -3 m h", "R -3 m"},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::hm_suffix(c.in), c.out) << c.in;

  // The same rule seen through the whole reader: H has to be gone before the symbol is looked up.
  // Hexagonal axes give 12 x 3 centring translations = 36 operators. The atom is given as single
  // items without a label.
  const Read r = read("data_a\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 14\n_cell_angle_gamma 120\n"
                      "_space_group_name_H-M_alt 'R -3 c H'\n_atom_site_fract_x 0\n_atom_site_fract_y 0\n"
                      "_atom_site_fract_z 0\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r.group.Number, 167);
  EXPECT_EQ(r.group.Multiplicity, 36);

  // The extension of origin choice 2 is kept and read: the inversion centre
  // at the origin, as in "I 41/a m d" without one.
  const Read o = read("data_a\n_cell_length_a 7\n_cell_length_b 7\n_cell_length_c 6\n"
                      "_space_group_name_H-M_alt 'I 41/a m d :2'\n_atom_site_fract_x 0\n_atom_site_fract_y 0\n"
                      "_atom_site_fract_z 0\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(o.group.Number, 141);
  EXPECT_EQ(o.group.Setting_Choice.trimmed(), "2");
  EXPECT_EQ(o.group.Centrosymmetry, 2);
}

// The labels are chosen so that one begins with another: a match on the beginning, or one cut at
// the underscore, would give Mn12 the record of Mn123 or mix up the two Fe1 sites. Mn12 has no
// record of its own and must stay isotropic.
TEST(CifStructure, AnisotropicRecordsByWholeLabel) {
  const std::string text =
      "data_t\n_cell_length_a 5.1\n_cell_length_b 6.2\n_cell_length_c 7.3\n_cell_angle_alpha 81\n"
      "_cell_angle_beta 95\n_cell_angle_gamma 103\n_symmetry_space_group_name_Hall '-P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
      "Fe1_1 0.1 0.1 0.1 0.01\nFe1_2 0.2 0.2 0.2 0.01\nMn12 0.3 0.3 0.3 0.01\nMn123 0.4 0.4 0.4 0.01\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
      "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "Fe1_1 0.011 0.012 0.013 0.001 0.002 0.003\n"
      "Fe1_2 0.021 0.022 0.023 -0.001 -0.002 -0.003\n"
      "Mn123 0.031(2) 0.032 0.033 0.004 0.005 0.006\n";
  const Read r = read(text);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(r.atoms.N_Atoms, 4);
  const auto* fe1 = atom(r, "Fe1_1");
  const auto* fe2 = atom(r, "Fe1_2");
  const auto* mn12 = atom(r, "Mn12");
  const auto* mn123 = atom(r, "Mn123");
  // The pointers are null for a label that was not read, so this has to stop the test before they
  // are used.
  ASSERT_TRUE(fe1 && fe2 && mn12 && mn123);
  EXPECT_EQ(fe1->Thermal_Type.view(), "aniso");
  EXPECT_EQ(fe2->Thermal_Type.view(), "aniso");
  EXPECT_EQ(mn12->Thermal_Type.view(), "isotr");
  EXPECT_EQ(mn123->Thermal_Type.view(), "aniso");
  EXPECT_FLOAT_EQ(mn12->Biso, 0.7895683f);
  // With an anisotropic record the atom has no isotropic value any more, although its U column
  // gave 0.01.
  EXPECT_FLOAT_EQ(mn123->Biso, 0.0f);
  EXPECT_EQ(fe1->U_Type.view(), "beta");
  // beta = 2 pi^2 U* with U* from cctbx adptbx.u_cif_as_u_star (tests/data/cif_reference.txt).
  const auto ref = cif_reference();
  for (const auto* a : {fe1, fe2, mn123}) {
    // The keys of the reference file are made of this prefix and the label, for example
    // cif_beta_Fe1_1.
    const auto it = ref.find("cif_beta_" + std::string(a->Label.trimmed()));
    // Asserted before it->second is used, since following the end iterator is undefined.
    ASSERT_NE(it, ref.end()) << a->Label.trimmed();
    const std::vector<double> want = sf_test::numbers(it->second);
    ASSERT_EQ(want.size(), 6u);
    // The bound is relative, with a small absolute part added so that a value near zero does not
    // ask for more than float can give.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a->U[k], want[k], 1e-6 * std::abs(want[k]) + 1e-9) << a->Label.trimmed() << k;
    // The deviation of U_11 0.031(2) as a beta: the factor of the value.
    if (a == mn123) {
      // beta_11 is U_11 times a factor that depends on the cell alone, so the deviation keeps its
      // ratio to the value: 0.002 / 0.031 of beta_11.
      EXPECT_NEAR(a->U_Sigma[0], want[0] * 0.002 / 0.031, 1e-6 * want[0]);
    }
  }
}

// The limit is tested from both sides: a file of 250 blocks is refused whichever block is asked
// for, here the first, while 249 are accepted.
TEST(CifStructure, TooManyBlocksAndTheAtomReadersPosition) {
  std::string many;
  for (int k = 0; k < 250; ++k) many += block("b" + std::to_string(k), "C1");
  read(many, 1);
  EXPECT_EQ(message(), " => Too many phases in this file");
  // Blocks are named from b0, so cutting the text at data_b249 leaves 249, and the last of them is
  // the one read.
  const Read r = read(many.substr(0, many.find("data_b249")), 249);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r.atoms.N_Atoms, 1);

  // Read_CIF_Atoms leaves the position on the line after the atom-site loop.
  const auto lines = sf_test::lines_of(block("a", "C1") + "C2 0.5 0.5 0.5\n_next 1\n");
  int position = 1, n = 0;
  atoms::Atom_Site_List_Type list;
  Read_CIF_Atoms(lines, position, static_cast<int>(lines.size()), n, list);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(list.N_Atoms, 2);
  EXPECT_EQ(position, 14);
}

// Quotes are not part of a label: the site and its anisotropic record are both written 'O1_a' and
// have to meet as O1_a. Items outside a loop count as a loop of one row.
TEST(CifStructure, SingleItemsAndQuotedLabels) {
  // gemmi's PreferPairs style writes a one-row loop as single items.
  const Read r = read("data_t\n" + p21c +
                      "_atom_site_label 'O1_a'\n_atom_site_type_symbol O\n_atom_site_fract_x 0.1\n"
                      "_atom_site_fract_y 0.2\n_atom_site_fract_z 0.3\n_atom_site_U_iso_or_equiv 0.02\n"
                      "_atom_site_aniso_label 'O1_a'\n_atom_site_aniso_U_11 0.01\n_atom_site_aniso_U_22 0.02\n"
                      "_atom_site_aniso_U_33 0.03\n_atom_site_aniso_U_12 0\n_atom_site_aniso_U_13 0.001\n"
                      "_atom_site_aniso_U_23 0\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(r.atoms.N_Atoms, 1);
  EXPECT_EQ(r.atoms.Atoms[0].Label.trimmed(), "O1_a");
  EXPECT_EQ(r.atoms.Atoms[0].Thermal_Type.view(), "aniso");
}

TEST(CifStructure, Failures) {
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  // Lines 2 to 4.
  const std::string cell = "_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n";
  const struct {
    std::string text;
    std::string message;
    int n_atoms;
  } cases[] = {
      // mended: a symbol Set_SpaceGroup refuses ends the read, without atoms
      {"data_a\n" + cell + "_symmetry_space_group_name_H-M 'P 21/q'\n" + atoms, "", 0},
      {"data_a\n" + cell + atoms, " => No Space Group/No Symmetry information in this file", 1},
      {"data_a\n" + cell + "_symmetry_space_group_name_H-M 'P 1'\n", " Error reading atoms", 0},
      {"data_a\n" + cell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 abc 0.3\n",
       " Error reading atoms: line 11: _atom_site_fract_y: 'abc' is not a number", 0},
      {"data_a\n" + cell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 ? 0.3\n",
       " Error reading atoms: line 11: _atom_site_fract_y: '?' is not a number", 0},
      // mended: a cell that is not there or not read is refused, in either
      // spelling, before the atoms are read
      {"data_a\n" + atoms, " => No _cell_length_a in the data block: the cell is missing", 0},
      {"data_a\n_cell.length_a nan\n" + atoms,
       " => Line 2: _cell.length_a: 'nan' is not a cell length (a number of angstroms above 0)", 0},
      // an angle without a value, one that the cell would take for 90, a
      // cell item given a loop of values
      {"data_a\n" + cell + "_cell.angle_beta\n" + atoms, " => Line 5: _cell.angle_beta has no value: the cell is missing", 0},
      {"data_a\n" + cell + "_cell_angle_gamma 1e-6\n" + atoms,
       " => Line 5: _cell_angle_gamma: '1e-6' is not a cell angle: below 1e-5 degrees it would be read as 90", 0},
      {"data_a\nloop_\n_cell_length_a\n4\n5\n_cell_length_b 4\n_cell_length_c 4\n" + atoms,
       " => Line 3: _cell_length_a is given 2 values (a loop): a cell parameter takes one", 0},
  };
  for (const auto& c : cases) {
    const Read r = read(c.text);
    EXPECT_TRUE(Structure_Files_Error_State.flag) << c.text;
    // An empty expected message stands for one that ends in the wording of the symmetry code. It
    // is produced by having the same symbol refused once more, so the test does not depend on that
    // wording.
    if (c.message.empty()) {
      symmetry::Reset_Symmetry_Error();
      symmetry::SpaceGroup_Type g;
      symmetry::Set_SpaceGroup("P 21/q", g);
      // message() still holds the text of the read, because Set_SpaceGroup reports in an error
      // state of its own.
      EXPECT_EQ(message(), " => No space group from the symbol 'P 21/q' of line 5:" +
                               std::string(symmetry::Symmetry_Error_State.message.trimmed()));
    } else {
      EXPECT_EQ(message(), c.message) << c.text;
    }
    EXPECT_EQ(r.atoms.N_Atoms, c.n_atoms) << c.text;
  }
}

// An atom-site loop of more sites than a structure is read with is refused
// by its line, before a record is made for each (600 bytes a site).
TEST(CifStructure, TooManyAtomSitesAreRefused) {
  std::vector<std::string> lines = sf_test::lines_of(
      "data_a\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_symmetry_space_group_name_H-M 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n");
  // The rows are all alike: repeated labels and positions are accepted, so the number of rows
  // alone decides.
  lines.insert(lines.end(), Max_CIF_Atoms, "C 0 0 0");
  Reset_Structure_Files_Error();
  Read r;
  Read_CIF_Structure(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms);
  // Exactly the limit is still read; the single row added below makes it too many.
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r.atoms.N_Atoms, Max_CIF_Atoms);
  lines.push_back("C 0 0 0");
  Reset_Structure_Files_Error();
  Read_CIF_Structure(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms);
  EXPECT_EQ(message(), " Error reading atoms: line 8: _atom_site_fract_x gives 100001 atom sites, more than the 100000 "
                       "a structure is read with");
  // The same Read held 100000 atoms from the call before, so 0 shows that a refused read empties
  // the list.
  EXPECT_EQ(r.atoms.N_Atoms, 0);
}

// The text has no symbol, number or Hall name, so number 14 has to be worked out from the four
// operators.
TEST(CifStructure, ThroughReadStructureFile) {
  // The operators alone (unquoted, with an id column) build the group.
  const std::string path = sf_test::write_file(
      "ops.cif", "data_a\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n"
                 "loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 x,y,z\n2 -x,y+1/2,-z+1/2\n"
                 "3 -x,-y,-z\n4 x,-y+1/2,z+1/2\n"
                 "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                 "C1 0.1 0.2 0.3\n");
  Read r;
  // The kind of file is passed as a word; a later test passes it in small letters.
  Read_Structure_File(path, r.cell, r.group, r.atoms, "CIF");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r.group.Number, 14);
  EXPECT_EQ(r.group.Multiplicity, 4);
  EXPECT_FLOAT_EQ(r.cell.Lengths[2], 7.0f);
  ASSERT_EQ(r.atoms.N_Atoms, 1);
}

namespace {

// The operators of a group as texts, sorted.
std::vector<std::string> operator_texts(const symmetry::SpaceGroup_Type& g) {
  std::vector<std::string> out;
  for (int k = 0; k < g.Multiplicity; ++k) out.emplace_back(g.Op_Texts[static_cast<std::size_t>(k)].trimmed());
  // Sorted so that lists from different sources compare equal whatever their order; unlike a set,
  // the list would still show an operator that came twice.
  std::sort(out.begin(), out.end());
  return out;
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  // Each entry gets its own line end, so entry k of the list is line k + 1 of the text.
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace

// The same structure with the underscore names and with the dotted names of
// the current core dictionary (as cctbx and gemmi write them) reads alike.
TEST(CifStructure, DottedNamesReadAsTheUnderscoreOnes) {
  const std::vector<std::string> underscore = {
      "data_x", "_cell_length_a 7.1(2)", "_cell_length_b 8.2", "_cell_length_c 41.2", "_cell_angle_alpha 90",
      "_cell_angle_beta 101.5", "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M 'P 1 21/c 1'",
      "loop_", "_space_group_symop_id", "_space_group_symop_operation_xyz", "1 x,y,z", "2 -x,y+1/2,-z+1/2",
      "3 -x,-y,-z", "4 x,-y+1/2,z+1/2", "loop_", "_atom_site_label", "_atom_site_type_symbol",
      "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
      "_atom_site_occupancy", "Fe1 Fe3+ 0.1 0.2 0.3 0.011 1", "O1 O 0 0 0.5 0.02 0.5", "loop_",
      "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
      "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23",
      "Fe1 0.011 0.012 0.013 0.001 -0.002 0.0003"};
  std::vector<std::string> dotted;
  for (std::string l : underscore) {
    // Each line is turned into its dotted form through the reader's own alias table. Rows of
    // values and loop_ match no name and stay as they are.
    for (const cif::Name_Alias& a : cif::Name_Aliases()) {
      // A name inside a loop stands alone on its line, so end is npos there and the whole line is
      // the name.
      const std::size_t end = l.find(' ');
      // The table is in small letters, so the name is lowered before comparing. Aliases that end
      // in ".value" are passed over, and the first other match is taken.
      if (text_lower(l.substr(0, end)) == a.name && a.dotted.find(".value") == std::string_view::npos) {
        // substr throws when its start lies beyond the end, and npos would; min turns it into the
        // length, which gives an empty rest.
        l = std::string(a.dotted) + l.substr(std::min(end, l.size()));
        break;
      }
    }
    dotted.push_back(l);
  }
  // Without these two checks an alias table that matched nothing would leave two equal texts, and
  // the comparison below would pass without testing a dotted name.
  ASSERT_NE(join(dotted).find("_atom_site_aniso.u_13"), std::string::npos);
  ASSERT_NE(join(dotted).find("_space_group_symop.operation_xyz"), std::string::npos);
  const Read a = read(join(underscore));
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  const Read b = read(join(dotted));
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  // Exact equality is right here: both texts hold the same digits, so the floats must agree bit
  // for bit.
  EXPECT_EQ(a.cell.Lengths, b.cell.Lengths);
  EXPECT_EQ(a.cell.Angles, b.cell.Angles);
  EXPECT_EQ(a.cell.Length_Std, b.cell.Length_Std);
  EXPECT_EQ(a.group.Multiplicity, 4);
  EXPECT_EQ(operator_texts(a.group), operator_texts(b.group));
  ASSERT_EQ(b.atoms.N_Atoms, 2);
  for (int k = 0; k < 2; ++k) {
    const auto &p = a.atoms.Atoms[static_cast<std::size_t>(k)], &q = b.atoms.Atoms[static_cast<std::size_t>(k)];
    EXPECT_EQ(p.Label.trimmed(), q.Label.trimmed());
    EXPECT_EQ(p.X, q.X);
    EXPECT_EQ(p.Occ, q.Occ);
    EXPECT_EQ(p.Biso, q.Biso);
    EXPECT_EQ(p.Thermal_Type.trimmed(), q.Thermal_Type.trimmed());
    EXPECT_EQ(p.U, q.U);
  }
  EXPECT_EQ(b.atoms.Atoms[0].Thermal_Type.trimmed(), "aniso");
  EXPECT_FLOAT_EQ(b.atoms.Atoms[1].Occ, 0.25f);  // 0.5 at a centre: m/M = 2/4
}

// The group from the operators when the block lists them, else from the
// Hermann-Mauguin symbol, else the Hall symbol, else the IT number.
TEST(CifStructure, GroupFromOperatorsThenSymbolThenNumber) {
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  const std::string cell = "_cell.length_a 5\n_cell.length_b 6\n_cell.length_c 7\n_cell.angle_beta 100\n";
  // These are the operators of P 21/n, whose glide moves along x and z; in the first case they
  // stand beside the symbol of P 21/c, so the result shows which source was used.
  const std::string p21n_ops = "loop_\n_space_group_symop.operation_xyz\nx,y,z\n-x+1/2,y+1/2,-z+1/2\n-x,-y,-z\n"
                               "x+1/2,-y+1/2,z+1/2\n";
  symmetry::SpaceGroup_Type p21n, p21c, p212121;
  symmetry::Set_SpaceGroup("P 1 21/n 1", p21n);
  symmetry::Set_SpaceGroup("P 1 21/c 1", p21c);
  // Set_SpaceGroup also takes a group number written as text.
  symmetry::Set_SpaceGroup("19", p212121);
  const struct {
    std::string names;
    const symmetry::SpaceGroup_Type* group;
  } cases[] = {
      // the operators win over a symbol of another setting
      {"_space_group.name_H-M_alt 'P 1 21/c 1'\n" + p21n_ops, &p21n},
      {"_symmetry.space_group_name_H-M 'P 1 21/c 1'\n", &p21c},
      {"_space_group.name_Hall '-P 2yn'\n", &p21n},
      {"_space_group.IT_number 19\n", &p212121},
      {"_symmetry_Int_Tables_number 19\n", &p212121},
  };
  for (const auto& c : cases) {
    const Read r = read("data_a\n" + cell + c.names + atoms);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << c.names << message();
    // Number 14 covers both P 21/c and P 21/n, so the operators are compared and not the number,
    // which could not tell the two settings apart.
    EXPECT_EQ(operator_texts(r.group), operator_texts(*c.group)) << c.names;
  }
  // 231 is the first number past the 230 space groups, and P21 is not a number at all. Both end
  // the read before the atoms.
  const struct {
    std::string names;
    std::string message;
  } bad[] = {
      {"_space_group.IT_number 231\n", " => Line 6: the space-group number '231' is not a number from 1 to 230"},
      {"_space_group.IT_number P21\n", " => Line 6: the space-group number 'P21' is not a number from 1 to 230"},
  };
  for (const auto& c : bad) {
    const Read r = read("data_a\n" + cell + c.names + atoms);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(r.atoms.N_Atoms, 0);
  }
}

// Cubic CIFs of the m-3m groups whose operators put an improper one before
// -x,-y,-z (tests/data/gen_cubic_orders.py: gemmi's operators of the
// setting, cctbx's numbers and site multiplicities), read with their
// Hermann-Mauguin symbol and without it: the group holds the very operators
// listed and the sites their multiplicities. The generator reduction
// refused every one without the symbol, and with it, as the operators were
// taken before the symbol ("Dimension of Table exceeded (I)" or "(II)").
TEST(CifStructure, CubicGroupsFromOperatorsInAnyOrder) {
  std::ifstream reference(std::string(QV_TEST_DATA_DIR) + "/cubic_orders_reference.txt");
  int files = 0;
  for (std::string row; std::getline(reference, row);) {
    // A row holds a file name, the group number, the order and then one label:multiplicity pair
    // for each site.
    if (row.empty() || row[0] == '#') continue;
    std::istringstream in(row);
    std::string file;
    int number = 0, order = 0;
    in >> file >> number >> order;
    std::map<std::string, int> multiplicity;
    // Split at the colon: the part before it is the label, the part after it the expected number
    // of equivalent positions.
    for (std::string m; in >> m;) multiplicity[m.substr(0, m.find(':'))] = std::stoi(m.substr(m.find(':') + 1));
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/cubic_orders/" + file);
    std::string text, symbol_line;
    std::vector<symmetry::Symmetry_Operator_Type> listed;
    for (std::string line; std::getline(f, line);) {
      // The line is kept with its end, so that erasing it later removes the line entirely and
      // leaves no blank one.
      if (line.starts_with("_symmetry_space_group_name_H-M")) symbol_line = line + "\n";
      // In these files the lines that begin with a quote are the operators.
      if (line.starts_with("'")) {
        symmetry::Symmetry_Operator_Type op;
        // The quotes are cut off, first and last character, before the text is turned into a
        // rotation and a translation.
        symmetry::Read_SymOp_String(line.substr(1, line.size() - 2), 1, op.Rotation, &op.Translation);
        listed.push_back(op);
      }
      text += line + "\n";
    }
    // Checks the test's own scan of the file first: a missed operator line would weaken the
    // comparison below.
    ASSERT_EQ(static_cast<int>(listed.size()), order) << file;
    for (const bool with_symbol : {true, false}) {
      SCOPED_TRACE(file + (with_symbol ? " with its symbol" : " without a symbol"));
      std::string t = text;
      if (!with_symbol) t.erase(t.find(symbol_line), symbol_line.size());
      const Read r = read(t);
      ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
      EXPECT_EQ(r.group.Number, number);
      ASSERT_EQ(r.group.Multiplicity, order);
      // The order of the group equals the number listed, so finding each listed operator among
      // them is enough to show that none was replaced.
      for (const auto& op : listed)
        EXPECT_TRUE(std::any_of(r.group.Ops.begin(), r.group.Ops.begin() + order,
                                [&](const auto& g) { return Same_Operator(op, g); }));
      ASSERT_EQ(r.atoms.N_Atoms, static_cast<int>(multiplicity.size()));
      for (const auto& a : r.atoms.Atoms) {
        // at() throws on a label the reference row does not have, so a wrong label cannot pass
        // with multiplicity 0.
        const int m = multiplicity.at(std::string(a.Label.trimmed()));
        EXPECT_EQ(a.Mult, m) << a.Label.trimmed();
        // The sites carry full occupancy, which leaves m/M: a site of multiplicity m in a group of
        // the given order holds m divided by that order.
        EXPECT_FLOAT_EQ(a.Occ, static_cast<float>(m) / static_cast<float>(order)) << a.Label.trimmed();
      }
    }
    ++files;
  }
  // If the reference file could not be opened the loop would not run at all and the test would
  // pass; the count prevents that.
  EXPECT_EQ(files, 10);
}

// A CIF whose only block is data_global, as other programs write it and
// other libraries read it: the whole file is the block, with the items
// before it and those of a second global block.
TEST(CifStructure, GlobalOnlyFilesAreOneBlock) {
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  // The cell and the atoms of the third text lie under two different global headings, so neither
  // part alone would give a structure.
  for (const std::string& text : {"data_global\n" + p21c + atoms, "_journal_year 2001\ndata_global\n" + p21c + atoms,
                                  "data_global\n" + p21c + "data_global_2\n" + atoms}) {
    SCOPED_TRACE(text);
    const Read r = read(text);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    EXPECT_EQ(r.atoms.Atoms[0].Label.trimmed(), "C1");
    EXPECT_EQ(r.group.Multiplicity, 4);
    EXPECT_FLOAT_EQ(r.cell.Lengths[2], 7.0f);
    EXPECT_FLOAT_EQ(r.cell.Angles[1], 100.0f);
    EXPECT_EQ(Block_Start_Table[0], 1);
  }
}

// A cell angle given as '?' (unknown) or '.' (not applicable) is the
// dictionary's 90 degrees, each named in a note with its line; the notes
// are those of the last read. An unknown length or an angle without a
// value stays refused (Failures).
TEST(CifStructure, UnknownAnglesAre90WithANote) {
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  const struct {
    std::string text;
    std::vector<std::string> notes;
    float beta;
  } cases[] = {
      {"data_a\n" + p21c + "_cell_angle_alpha ?\n_cell_angle_gamma .\n" + atoms,
       {"Line 7: _cell_angle_alpha is '?' (unknown): 90 degrees taken",
        "Line 8: _cell_angle_gamma is '.' (not applicable): 90 degrees taken"},
       100},
      {"data_global\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta ?\n"
       "_symmetry_space_group_name_H-M 'P 21/c'\n" + atoms,
       {"Line 5: _cell_angle_beta is '?' (unknown): 90 degrees taken"}, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = read(c.text);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    EXPECT_EQ(r.group.Multiplicity, 4);
    EXPECT_FLOAT_EQ(r.cell.Angles[0], 90.0f);
    EXPECT_FLOAT_EQ(r.cell.Angles[1], c.beta);
    EXPECT_FLOAT_EQ(r.cell.Angles[2], 90.0f);
    EXPECT_EQ(CIF_Structure_Notes, c.notes);
  }
  // This block has no alpha or gamma item at all: they are 90 as well but give no note, and the
  // notes of the read before are gone.
  read("data_a\n" + p21c + atoms);
  EXPECT_TRUE(CIF_Structure_Notes.empty());
}

// Both spellings of one name: the same value is read; different values are
// refused with both lines.
TEST(CifStructure, TwoSpellingsOfOneName) {
  // The part shared by the three texts, which holds everything but the a length, so that only the
  // doubled item differs between them.
  const std::string rest = "_cell_length_b 5\n_cell_length_c 5\n_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
                           "_atom_site_label\n_atom_site_fract_x\n"
                           "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  // The two are compared as numbers: 5.4309(3) and 5.43090(30) are the same value with the same
  // deviation, 0.0003, though their texts differ.
  Read r = read("data_a\n_cell_length_a 5.4309(3)\n_cell.length_a 5.43090(30)\n" + rest);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 5.4309f);
  r = read("data_a\n_cell_length_a 5.4309\n_cell.length_a 5.4310\n" + rest);
  EXPECT_EQ(message(), " => _cell_length_a (line 2) and _cell.length_a (line 3) give different values");
  EXPECT_EQ(r.atoms.N_Atoms, 0);
  // The rule holds for loop columns as well. Labels, x and y agree in the two loops, so the
  // difference in z, 0.3 against 0.35, is the one reported, with the lines of the two column
  // names.
  r = read("data_a\n_cell_length_a 5\n" + rest +
           "loop_\n_atom_site.label\n_atom_site.fract_x\n_atom_site.fract_y\n_atom_site.fract_z\nC1 0.1 0.2 0.35\n");
  EXPECT_EQ(message(), " => _atom_site_fract_z (line 10) and _atom_site.fract_z (line 16) give different values");
}

// A loop row longer than the 132 columns of the other readers' lines is
// read whole from the file.
TEST(CifStructure, LongRowsAreReadWhole) {
  // The label and eight blanks fill 108 columns, so z stands in columns 127 to 134. A line cut at
  // 132 would give 0.3456 in place of 0.345678 and would lose the U value after it.
  const std::string label(100, 'L');
  const std::string path = sf_test::write_file(
      "long_rows.cif", "data_a\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                       "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                       "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n" +
                           label + "        0.123456 0.234567 0.345678 0.0123456\n");
  cell::Cell_Type c;
  symmetry::SpaceGroup_Type g;
  atoms::Atom_Site_List_Type a;
  Read_Structure_File(path, c, g, a, "cif");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(a.N_Atoms, 1);
  EXPECT_FLOAT_EQ(a.Atoms[0].X[2], 0.345678f);
  // The factor from U to B is 8 pi^2 = 78.95683.
  EXPECT_FLOAT_EQ(a.Atoms[0].Biso, 0.0123456f * 78.95683f);
}

// What a converter leaves out of a block, each item with its line.
TEST(CifStructure, UnusedItemsAreListed) {
  // The line numbers beside the entries are those the messages name, so an entry added or removed
  // changes the list expected below. The operators are those of P 21/n, put beside a symbol of P
  // 21/c on purpose.
  const std::vector<std::string> lines = {
      "data_x",                                      // 1
      "_audit_creation_method 'by hand'",            // 2
      "_cell_length_a 5",                            // 3
      "_cell_length_b 6",                            // 4
      "_cell_length_c 7",                            // 5
      "_cell_angle_beta 100",                        // 6
      "_space_group_name_H-M_alt 'P 1 21/c 1'",      // 7
      "_space_group_IT_number 14",                   // 8
      "loop_",                                       // 9
      "_space_group_symop.operation_xyz",            // 10
      "x,y,z", "-x+1/2,y+1/2,-z+1/2", "-x,-y,-z", "x+1/2,-y+1/2,z+1/2",
      "_diffrn_radiation_wavelength 0.71073",        // 15
      "loop_",                                       // 16
      "_atom_site_label",                            // 17
      "_atom_site_fract_x",                          // 18
      "_atom_site_fract_y",                          // 19
      "_atom_site_fract_z",                          // 20
      "_atom_site_calc_flag",                        // 21
      "C1 0.1 0.2 0.3 d",                            // 22
      "loop_",                                       // 23
      "_atom_site_aniso_label",                      // 24
      "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
      "_atom_site_aniso_U_13", "_atom_site_aniso_U_23",
      "Q1 0.01 0.01 0.01 0 0 0",                     // 31
      "loop_",                                       // 32
      "_geom_bond_atom_site_label_1",                // 33
      "_geom_bond_atom_site_label_2",
      "_geom_bond_distance",
      "C1 C1 1.54", "C1 C1 1.55"};
  // A loop that is partly read is reported by the column left out, while one that is not read at
  // all gets a single entry with its first name and number of rows. The group number and the
  // wavelength are not in the list.
  const std::vector<std::string> want = {
      "line 2: _audit_creation_method",
      "line 7: the symbol 'P 1 21/c 1' names another group than the operators of line 10, which is taken",
      "line 21: _atom_site_calc_flag, a column of the loop of line 16",
      "line 31: the anisotropic record of 'Q1' names no atom site",
      "line 33: the loop of _geom_bond_atom_site_label_1 and 2 more names (2 rows)",
  };
  EXPECT_EQ(CIF_Unused_Items(lines, static_cast<int>(lines.size())), want);
  // The text has one block, so asking for the second gives an empty list.
  EXPECT_TRUE(CIF_Unused_Items(lines, static_cast<int>(lines.size()), 2).empty());
}
