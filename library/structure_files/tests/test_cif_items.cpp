/*
 * Feeds short CIF texts to the item readers and checks both the value each one returns and the
 * line position it leaves. A text is split into lines by sf_test::lines_of; a reader then takes
 * the lines, a position counted from 1, the last line to search and its outputs. The position is
 * passed by reference and moved by the call, so it is set back to 1 before the next reader runs on
 * the same lines. Outputs often start at a wrong value, so that a default or an empty result is
 * seen to be written by the reader.
 */
#include "library/structure_files/cif_items.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

// The readers count lines in int, so the unsigned size is narrowed once here instead of at each
// call.
int size_of(const std::vector<std::string>& v) { return static_cast<int>(v.size()); }

}  // namespace

// The six values stand in the order a, b, c, alpha, beta, gamma, whatever the order in the text.
// An item that is absent or unreadable leaves its length at 1 or its angle at 90, with deviation
// 0. A deviation in brackets counts in the last digit given: 5.4309(3) gives 0.0003 and 91.5(1)
// gives 0.1.
TEST(CifItems, Cell) {
  const struct {
    const char* text;
    // An expected sigma written as {} is six zeros.
    std::array<float, 6> cell, sigma;
  } cases[] = {
      {"_cell_length_a 5.4309(3)\n", {5.4309f, 1, 1, 90, 90, 90}, {0.0003f, 0, 0, 0, 0, 0}},
      {"_cell_length_a 5.4309\n", {5.4309f, 1, 1, 90, 90, 90}, {}},
      // any order, each searched from the same start
      {"_cell_angle_gamma 120\n_cell_length_c 7.1(2)\n_cell_angle_beta 90\n_cell_length_b 4.2\n"
       "_cell_angle_alpha 91.5(1)\n_cell_length_a 4.2\n",
       {4.2f, 4.2f, 7.1f, 91.5f, 90, 120}, {0, 0, 0.2f, 0.1f, 0, 0}},
      {"_cell_length_a 5.43 5.44\n", {1, 1, 1, 90, 90, 90}, {}},  // two numbers keep the default
      {"_cell_length_a ?\n", {1, 1, 1, 90, 90, 90}, {}},
      {"_cell_length_a\n  6.5\n", {6.5f, 1, 1, 90, 90, 90}, {}},
  };
  for (const auto& c : cases) {
    const auto lines = sf_test::lines_of(std::string("data_t\n") + c.text);
    // Both arrays start at zero, so the 1 and 90 of a missing item must come from the reader.
    std::array<float, 6> cell{}, sigma{};
    int first = 1;
    Parse_CIF_Cell(lines, first, size_of(lines), cell, lib::Vector_View<float>(sigma));
    for (int k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(cell[k], c.cell[k]) << c.text << k;
      // The bound is absolute: far below the smallest deviation listed, 0.0003, and still
      // meaningful where 0 is expected.
      EXPECT_NEAR(sigma[k], c.sigma[k], 1e-7) << c.text << k;
    }
  }
  // The position ends on the _cell_angle_gamma line, or stays.
  const auto lines = sf_test::lines_of("data_t\n_cell_angle_gamma 90\n_cell_length_a 3\n");
  std::array<float, 6> cell{};
  int first = 1;
  Parse_CIF_Cell(lines, first, 3, cell);
  EXPECT_EQ(first, 2);
  first = 1;
  // With 1 as the last line only data_t is searched, so neither item is found.
  Parse_CIF_Cell(lines, first, 1, cell);
  EXPECT_EQ(first, 1);
}

// In a formula, a symbol without a number counts as 1, and a value may stand on the line after its
// name. For names and Hall symbols, an empty or unknown value under the first spelling sends the
// search on to the next one.
TEST(CifItems, FormulaNamesTitleHall) {
  const struct {
    const char* text;
    std::vector<std::string> symbols;
    std::vector<float> counts;
  } formulas[] = {
      {"_chemical_formula_sum 'C6 H12 O6'", {"C", "H", "O"}, {6, 12, 6}},
      {"_chemical_formula_sum \"C6 H12 O6\"", {"C", "H", "O"}, {6, 12, 6}},  // mended: double quotes
      {"_chemical_formula_sum O", {"O"}, {1}},                              // mended: unquoted
      {"_chemical_formula_sum\n'Fe2 O3 Cl0.5'", {"Fe", "O", "Cl"}, {2, 3, 0.5f}},
      {"_chemical_formula_sum ?", {}, {}},
  };
  for (const auto& f : formulas) {
    const auto lines = sf_test::lines_of(std::string("data_t\n") + f.text + "\n");
    // A count of -1 shows that the reader itself sets 0 for the unknown formula.
    int first = 1, n = -1;
    std::vector<std::string> symbols;
    std::vector<float> counts;
    Parse_CIF_Formula(lines, first, size_of(lines), n, symbols, &counts);
    EXPECT_EQ(n, static_cast<int>(f.symbols.size())) << f.text;
    EXPECT_EQ(symbols, f.symbols) << f.text;
    // Exact comparison of floats works here because 12, 6 and 0.5 have exact binary forms.
    EXPECT_EQ(counts, f.counts) << f.text;
  }

  const struct {
    const char* text;
    const char* want;
    // The three readers share one signature, so a single loop can run them through this pointer.
    void (*read)(text::Line_Array, int&, int, std::string&);
  } texts[] = {
      {"_chemical_name_common ?", "?", Parse_CIF_Name},  // a lone ? stays
      {"_chemical_name_common\n;\n ?\n;", "", Parse_CIF_Name},
      {"_chemical_name_common ''\n_chemical_name_systematic 'Silicon dioxide'", "Silicon dioxide", Parse_CIF_Name},
      {"_chemical_name_systematic\n;\n  Glucose\n;", "Glucose", Parse_CIF_Name},
      {"_publ_section_title\n;\nStructure of a thing\nsecond line\n;", "Structure of a thing", Parse_CIF_Title},
      {"_publ_section_title 'Si'", "Si", Parse_CIF_Title},
      {"_publ_section_title\n;\n?\n;", "", Parse_CIF_Title},
      {"_symmetry_space_group_name_Hall '-P 2ybc'", "-P 2ybc", Parse_CIF_Hall},
      {"_symmetry_space_group_name_Hall -P2ybc", "-P2ybc", Parse_CIF_Hall},  // mended: unquoted
      {"_space_group_name_Hall\n'-P 2ybc'", "-P 2ybc", Parse_CIF_Hall},
      {"_symmetry_space_group_name_Hall ?\n_space_group_name_Hall 'P 2c -2n'", "P 2c -2n", Parse_CIF_Hall},
      {"_symmetry_space_group_name_Hall '#'", "", Parse_CIF_Hall},
  };
  for (const auto& t : texts) {
    const auto lines = sf_test::lines_of(std::string("data_t\n") + t.text + "\n");
    int first = 1;
    // Starting from "junk" proves that an expected empty text was cleared by the reader and not
    // just left alone.
    std::string out = "junk";
    t.read(lines, first, size_of(lines), out);
    EXPECT_EQ(out, t.want) << t.text;
    EXPECT_EQ(first, std::string(t.text).find("\n_") == std::string::npos ? 2 : 3) << t.text;
  }
}

TEST(CifItems, NumbersAndDefaults) {
  const auto lines = sf_test::lines_of(
      "data_t\n_diffrn_radiation_wavelength 1.5406\n_diffrn_ambient_pressure 101.3(5)\n"
      "_diffrn_ambient_temperature 100(2)\n_cell_formula_units_Z 8\n");
  const int n = size_of(lines);
  float w = 0, p = 0, ps = 0, t = 0, ts = 0;
  int z = 0, first = 1;
  Parse_CIF_Wavelength(lines, first, n, w);
  EXPECT_FLOAT_EQ(w, 1.5406f);
  EXPECT_EQ(first, 2);
  Parse_CIF_Pressure(lines, first = 1, n, p, ps);
  // The pressure is scaled by 1e-6, from the kilopascals of the CIF dictionary to gigapascals:
  // 101.3 becomes 1.013e-4 and its deviation 0.5 becomes 5e-7.
  EXPECT_NEAR(p, 1.013e-4f, 1e-10);
  EXPECT_NEAR(ps, 5.0e-7f, 1e-12);
  Parse_CIF_Temperature(lines, first = 1, n, t, ts);
  EXPECT_FLOAT_EQ(t, 100.0f);
  EXPECT_FLOAT_EQ(ts, 2.0f);
  Parse_CIF_Z(lines, first = 1, n, z);
  EXPECT_EQ(z, 8);

  const auto none = sf_test::lines_of("data_t\n_diffrn_radiation_wavelength ?\n");
  first = 1;
  // The outputs still hold the values read above, such as 1.5406 and 8, so each default checked
  // below has to overwrite something.
  Parse_CIF_Wavelength(none, first, 2, w);
  Parse_CIF_Pressure(none, first = 1, 2, p, ps);
  Parse_CIF_Temperature(none, first = 1, 2, t, ts);
  Parse_CIF_Z(none, first = 1, 2, z);
  EXPECT_FLOAT_EQ(w, 0.71073f);
  EXPECT_FLOAT_EQ(p, 0.0f);
  EXPECT_FLOAT_EQ(ps, 1.0e-5f);
  EXPECT_FLOAT_EQ(t, 298.0f);
  EXPECT_FLOAT_EQ(ts, 1.0f);
  EXPECT_EQ(z, 0);
  // An unknown or absent item is no error: the defaults are returned without raising the flag.
  EXPECT_FALSE(Structure_Files_Error_State.flag);
}

TEST(CifItems, Symops) {
  const struct {
    const char* text;
    std::vector<std::string> ops;
    int position;
  } cases[] = {
      // two quoted operators and a blank line: the position is the line after the blank one
      {"loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n\n_cell_length_a 5\n", {"x, y, z", "-x, -y, -z"}, 7},
      // mended: an id column and unquoted operators, as gemmi writes them
      {"loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 x,y,z\n2 -x,-y,-z\n3 -x,y+1/2,-z+1/2\n",
       {"x,y,z", "-x,-y,-z", "-x,y+1/2,-z+1/2"}, 4},
      {"_symmetry_equiv_pos_as_xyz 'x,y,z'\n", {"x,y,z"}, 2},
      {"loop_\n_symmetry_equiv_pos_as_xyz\n?\n", {}, 3},
  };
  for (const auto& c : cases) {
    const auto lines = sf_test::lines_of(std::string("data_t\n") + c.text);
    int first = 1, n = -1;
    std::vector<std::string> ops;
    Parse_CIF_Symops(lines, first, size_of(lines), n, ops);
    EXPECT_EQ(ops, c.ops) << c.text;
    EXPECT_EQ(n, static_cast<int>(c.ops.size())) << c.text;
    EXPECT_EQ(first, c.position) << c.text;
  }
}

TEST(CifItems, UnquotedHermannMauguinGivesAGroup) {
  // Mended: an unquoted symbol is read, so P-1 gives a group of order 2.
  const auto lines = sf_test::lines_of("data_t\n_symmetry_space_group_name_H-M P-1\n");
  int first = 1;
  std::string symbol;
  Parse_CIF_HM(lines, first, size_of(lines), symbol);
  EXPECT_EQ(symbol, "P-1");
  symmetry::SpaceGroup_Type g;
  // The text goes on just as it was read, without blanks between its parts, so this also covers
  // the step from reader to symmetry code.
  symmetry::Set_SpaceGroup(symbol, g);
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << symmetry::Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(g.Multiplicity, 2);
}

// The item readers find the dotted spellings of their names.
TEST(CifItems, DottedNames) {
  // One text holds all the items, so each reader has to pick its own name out from among the
  // others.
  const auto lines = sf_test::lines_of(
      "data_t\n_cell.length_a 5.4309(3)\n_cell.angle_gamma 120\n_space_group.name_Hall '-P 2ybc'\n"
      "_diffrn_radiation_wavelength.value 0.71073\n_chemical_formula.sum 'Fe2 O3'\n_publ_section.title 'Dotted'\n"
      "_cell.formula_units_Z 4\n_diffrn.ambient_temperature 100(2)\n"
      "loop_\n_space_group_symop.id\n_space_group_symop.operation_xyz\n1 x,y,z\n2 -x,-y,-z\n");
  const int n = size_of(lines);
  std::array<float, 6> cell{};
  int first = 1;
  Parse_CIF_Cell(lines, first, n, cell);
  EXPECT_FLOAT_EQ(cell[0], 5.4309f);
  EXPECT_FLOAT_EQ(cell[5], 120.0f);
  std::string hall, title;
  first = 1;
  Parse_CIF_Hall(lines, first, n, hall);
  EXPECT_EQ(hall, "-P 2ybc");
  float lambda = 0, t = 0, st = 0;
  first = 1;
  Parse_CIF_Wavelength(lines, first, n, lambda);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  first = 1;
  Parse_CIF_Temperature(lines, first, n, t, st);
  EXPECT_FLOAT_EQ(t, 100.0f);
  int n_el = 0, z = 0, n_ops = 0;
  std::vector<std::string> symbols, ops;
  first = 1;
  // The counts are an optional argument; without them only the number of elements and their
  // symbols come back.
  Parse_CIF_Formula(lines, first, n, n_el, symbols);
  EXPECT_EQ(n_el, 2);
  first = 1;
  Parse_CIF_Title(lines, first, n, title);
  EXPECT_EQ(title, "Dotted");
  first = 1;
  Parse_CIF_Z(lines, first, n, z);
  EXPECT_EQ(z, 4);
  first = 1;
  Parse_CIF_Symops(lines, first, n, n_ops, ops);
  EXPECT_EQ(ops, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
}
