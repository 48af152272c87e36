// The values of the CIF reader's atoms: standard uncertainties in the units of
// the values they go with, anisotropic B columns, signed numbers and unknown
// type symbols.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure_files/cfl_writer.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/cif_writer.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"
#include "platform/runtime/tests/unit_output.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

constexpr int Unit = 78;

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

struct Read {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

Read read(const std::string& text) {
  Reset_Structure_Files_Error();
  const auto lines = sf_test::lines_of(text);
  Read r;
  Read_CIF_Structure(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms);
  return r;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The line of `text` that begins with `start` (after blanks), else empty.
std::string line_of(const std::string& text, const std::string& start) {
  for (const std::string& l : sf_test::lines_of(text)) {
    const std::size_t b = l.find_first_not_of(' ');
    if (b != std::string::npos && l.compare(b, start.size(), start) == 0) return l;
  }
  return {};
}

// The words of a line.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// A monoclinic structure with an anisotropic atom at a general position and
// a partly occupied one at a centre of symmetry (multiplicity 2 of 4).
const std::string monoclinic =
    "data_t\n_cell_length_a 3.9523(3)\n_cell_length_b 16.7868(13)\n_cell_length_c 13.0213(10)\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 97.241(3)\n_cell_angle_gamma 90\n"
    "_space_group_name_H-M_alt 'P 21/c'\n"
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
    "O1 0.2467(3) 0.30093(6) 0.22315(8) 0.0195(2) 1\n"
    "O2 0.5 0.5 0 0.040(1) 0.80(2)\n"
    "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
    "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
    "O1 0.0245(5) 0.0154(4) 0.0192(5) -0.0021(3) 0.0043(4) 0.0012(3)\n";

}  // namespace

// The deviations of U_ij and of the occupancy are stored in the units of the
// values (beta, occupancy x m/M), so both writers print the file's own:
// the CIF writer gives back 0.0154(4) and 0.80(2), the keyword file gives
// the occupancy 0.400(10) and the U_ij comment the file's six deviations.
TEST(CifAtomValues, DeviationsRoundTrip) {
  const Read r = read(monoclinic);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(r.atoms.N_Atoms, 2);
  const atoms::Atom_Site_Type& o1 = r.atoms.Atoms[0];
  const atoms::Atom_Site_Type& o2 = r.atoms.Atoms[1];
  ASSERT_EQ(o1.U_Type.view(), "beta");
  // beta_11 = 2 pi^2 U_11 a*^2 with a* = 1 / (a sin beta) for this cell:
  // the deviation scales by the same factor as the value.
  EXPECT_NEAR(o1.U_Sigma[0] / o1.U[0], 0.0005 / 0.0245, 1e-6);
  EXPECT_NEAR(o1.U_Sigma[1] / o1.U[1], 0.0004 / 0.0154, 1e-6);
  EXPECT_EQ(o2.Mult, 2);
  EXPECT_FLOAT_EQ(o2.Occ, 0.4f);
  EXPECT_FLOAT_EQ(o2.Occ_Sigma, 0.01f);

  const std::string path = sf_test::out_path("form0.cif");
  ASSERT_TRUE(Write_CIF_Submission_Form(path, 0, "round trip", r.cell, r.group, r.atoms)) << message();
  const std::string cif = file_text(path);
  const std::vector<std::string> site = words(line_of(cif, "O2 "));
  ASSERT_GE(site.size(), 6u) << cif;
  EXPECT_EQ(site[5], "0.800(20)") << cif;  // 0.80(2), in the writer's two figures for a leading 1 or 2
  // The anisotropic row of O1 (the atom-site row has the x in column 2).
  std::vector<std::string> aniso;
  for (const std::string& l : sf_test::lines_of(cif))
    if (const auto w = words(l); w.size() >= 7 && w[0] == "O1" && w[1] != "0.2467(3)") aniso = w;
  ASSERT_EQ(aniso.size(), 8u) << cif;
  const std::vector<std::string> given = {"0.0245(5)", "0.0154(4)", "0.0192(5)",
                                          "-0.0021(3)", "0.0043(4)", "0.0012(3)"};
  EXPECT_EQ(std::vector<std::string>(aniso.begin() + 1, aniso.begin() + 7), given) << cif;

  const std::string cfl = runtime_test::Unit_Output(Unit, [&] {
    EXPECT_TRUE(Write_CFL(Unit, r.cell, r.group, r.atoms)) << message();
  });
  // Atom  label  type  x  y  z  Biso  Occ ...
  const std::vector<std::string> atom2 = words(line_of(cfl, "Atom      O2"));
  ASSERT_GE(atom2.size(), 8u) << cfl;
  EXPECT_EQ(atom2[7], "0.400(10)") << cfl;
  const std::vector<std::string> u = words(line_of(cfl, "!U_ij"));
  ASSERT_EQ(u.size(), 7u) << cfl;
  EXPECT_EQ(std::vector<std::string>(u.begin() + 1, u.end()), given) << cfl;
}

namespace {

// An orthorhombic cell, a = 4, b = 5, c = 8, with one atom at a general
// position and the anisotropic loop `aniso` after it.
std::string orthorhombic(const std::string& aniso) {
  return "data_t\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 8\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
         "_space_group_name_H-M_alt 'P m m m'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n"
         "Fe1 Fe 0.1 0.2 0.3 1.0\n" +
         aniso;
}

const std::string b_loop =
    "loop_\n_atom_site_aniso_label\n_atom_site_aniso_B_11\n_atom_site_aniso_B_22\n_atom_site_aniso_B_33\n"
    "_atom_site_aniso_B_12\n_atom_site_aniso_B_13\n_atom_site_aniso_B_23\n"
    "Fe1 0.64(4) 1.0 2.56 0.2 -0.32 0.4\n";

const std::string u_loop =
    "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
    "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
    "Fe1 0.008 0.008 0.008 0 0 0\n";

}  // namespace

// An anisotropic B loop (as ICSD writes it) gives beta_ij = B_ij a*_i a*_j / 4;
// with U columns beside it the U values are taken, a note says so and the B
// columns are listed as unread. Hand values: a* = 1/4, b* = 1/5, c* = 1/8, so
// B_11 0.64(4) -> 0.64 / 16 / 4 = 0.01, deviation 0.04 / 64 = 0.000625;
// B_22 1.0 -> 0.01; B_33 2.56 -> 0.01; B_12 0.2 -> 0.2 / 20 / 4 = 0.0025;
// B_13 -0.32 -> -0.32 / 32 / 4 = -0.0025; B_23 0.4 -> 0.4 / 40 / 4 = 0.0025.
// (gemmi 0.5.7 does not read the B columns.) U_ii 0.008 -> 2 pi^2 0.008 / 16.
TEST(CifAtomValues, AnisotropicBColumns) {
  {
    const std::string text = orthorhombic(b_loop);
    const Read r = read(text);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    const atoms::Atom_Site_Type& a = r.atoms.Atoms[0];
    EXPECT_EQ(a.Thermal_Type.view(), "aniso");
    EXPECT_EQ(a.U_Type.view(), "beta");
    const float want[6] = {0.01f, 0.01f, 0.01f, 0.0025f, -0.0025f, 0.0025f};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a.U[k], want[k], 1e-7) << k;
    EXPECT_NEAR(a.U_Sigma[0], 0.000625f, 1e-9);
    EXPECT_FLOAT_EQ(a.Biso, 0.0f);
    EXPECT_TRUE(CIF_Structure_Notes.empty());
    const auto lines = sf_test::lines_of(text);
    for (const std::string& item : CIF_Unused_Items(lines, static_cast<int>(lines.size())))
      EXPECT_EQ(item.find("aniso_B"), std::string::npos) << item;
  }
  {
    const std::string text = orthorhombic(u_loop + b_loop);
    const Read r = read(text);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    const atoms::Atom_Site_Type& a = r.atoms.Atoms[0];
    EXPECT_EQ(a.Thermal_Type.view(), "aniso");
    EXPECT_NEAR(a.U[0], 19.739208 * 0.008 / 16, 1e-7);
    EXPECT_FLOAT_EQ(a.U[3], 0.0f);
    ASSERT_EQ(CIF_Structure_Notes.size(), 1u);
    EXPECT_EQ(CIF_Structure_Notes[0],
              "Line 19: _atom_site_aniso_U_11 and line 28: _atom_site_aniso_B_11 both give anisotropic "
              "parameters: the U values taken, the B values not read");
    const auto lines = sf_test::lines_of(text);
    const std::vector<std::string> unused = CIF_Unused_Items(lines, static_cast<int>(lines.size()));
    int b_items = 0;
    for (const std::string& item : unused) b_items += item.find("_atom_site_aniso_B_") != std::string::npos;
    EXPECT_EQ(b_items, 6);
  }
}

// CIF numbers may carry a '+' sign; a '+' that is no sign is still refused.
TEST(CifAtomValues, SignedNumbers) {
  const auto with_x = [](const std::string& x) {
    return "data_t\n_cell_length_a +4.5(2)\n_cell_length_b 5\n_cell_length_c 8\n"
           "_space_group_name_H-M_alt 'P 1'\n"
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "_atom_site_occupancy\n"
           "Fe1 " + x + " +0.5 -0.125 +1.0(1)\n";
  };
  const struct {
    const char* x;
    float value, sigma;
  } good[] = {{"+0.25", 0.25f, 0.0f}, {"+0.25(3)", 0.25f, 0.03f}, {"+.5", 0.5f, 0.0f}, {"+2.5e-1", 0.25f, 0.0f},
              {"-0.25", -0.25f, 0.0f}, {"0.25", 0.25f, 0.0f}};
  for (const auto& g : good) {
    const Read r = read(with_x(g.x));
    ASSERT_FALSE(Structure_Files_Error_State.flag) << g.x << ": " << message();
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    const atoms::Atom_Site_Type& a = r.atoms.Atoms[0];
    EXPECT_FLOAT_EQ(a.X[0], g.value) << g.x;
    EXPECT_FLOAT_EQ(a.X_Sigma[0], g.sigma) << g.x;
    EXPECT_FLOAT_EQ(a.X[1], 0.5f);
    EXPECT_FLOAT_EQ(a.Occ, 1.0f);
    EXPECT_FLOAT_EQ(a.Occ_Sigma, 0.1f);
    EXPECT_FLOAT_EQ(r.cell.Lengths[0], 4.5f);
    EXPECT_FLOAT_EQ(r.cell.Length_Std[0], 0.2f);
  }
  for (const char* bad : {"+", "++0.25", "+-0.25", "-+0.25", "0.25+", "+.", "+e1"}) {
    read(with_x(bad));
    EXPECT_EQ(message(), " Error reading atoms: line 12: _atom_site_fract_x: '" + std::string(bad) + "' is not a number")
        << bad;
  }
}

// A type symbol of '?' or '.' (unknown, not applicable) takes the chemical
// symbol from the label, as when there is no type column.
TEST(CifAtomValues, UnknownTypeSymbol) {
  const std::string text =
      "data_t\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 8\n_space_group_name_H-M_alt 'P 1'\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n"
      "Fe1 ? 0.1 0.2 0.3\nO2 . 0.4 0.5 0.6\nMn3 Mn2+ 0.7 0.8 0.9\n";
  const Read r = read(text);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(r.atoms.N_Atoms, 3);
  const struct {
    const char* chem;
    const char* species;
  } want[] = {{"Fe", "Fe"}, {"O ", "O"}, {"Mn", "Mn2+"}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(r.atoms.Atoms[k].Chem_Symbol.view(), want[k].chem) << k;
    EXPECT_EQ(r.atoms.Atoms[k].Species.trimmed(), want[k].species) << k;
  }
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Charge, 0.0f);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[2].Charge, 2.0f);
}
