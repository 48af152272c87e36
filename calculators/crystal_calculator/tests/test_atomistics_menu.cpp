// The atomistics menu (position multiplicity against cctbx, the structure
// files and their charge totals), the ionic polarisation against a numpy
// evaluation of its rules on four structures (gen_atomistics.py), and the
// chemical table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/atomistics_menu.h"
#include "calculators/crystal_calculator/chemical_menu.h"
#include "calculators/crystal_calculator/ionic_polarisation.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "library/structure/chem_tables.h"

namespace qv::crystal_calculator {
namespace {

using test::Lines_Of;
using test::Run_Screen;

const std::string data_dir = QV_TEST_DATA_DIR;

std::vector<std::vector<std::string>> reference_rows() {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(data_dir + "/atomistics_cctbx.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<std::string> w;
    for (std::string x; s >> x;) w.push_back(x);
    rows.push_back(w);
  }
  return rows;
}

std::string join_from(const std::vector<std::string>& w, std::size_t k) {
  std::string out;
  for (; k < w.size(); ++k) out += (out.empty() ? "" : " ") + w[k];
  return out;
}

TEST(AtomisticsMenu, PositionMultiplicityEqualsCctbx) {
  int checked = 0;
  for (const auto& w : reference_rows()) {
    if (w[0] != "position") continue;
    const std::string group = join_from(w, 6);
    const std::string position = w[3] + " " + w[4] + " " + w[5];
    const auto s = Run_Screen(Position_Multiplicity, group + "\n" + position + "\n\n\n\n");
    const int m = std::stoi(w[1]), general = std::stoi(w[2]);
    char expected[128];
    std::snprintf(expected, sizeof expected, " Multiplicity: %4d     Occupancy(SHELX/Quorvane) proportional to: %7.4f", m,
                  static_cast<double>(static_cast<float>(m) / static_cast<float>(general)));
    EXPECT_NE(s.console.find(expected), std::string::npos) << group << " " << position;
    ++checked;
  }
  EXPECT_EQ(checked, 20);
  // Fractions and four numbers are asked again without a message; the log
  // still receives the heading of each answer.
  const auto s = Run_Screen(Position_Multiplicity, "225\n1/4 1/4 1/4\n0 0 0 0\n0 0 0\n\n\n\n");
  EXPECT_NE(s.console.find(" Multiplicity:    4     Occupancy(SHELX/Quorvane) proportional to:  0.0208"),
            std::string::npos);
  std::size_t headings = 0;
  for (const std::string& l : Lines_Of(s.log)) headings += l == "     Multiplicity and Occupancy of Position ";
  EXPECT_EQ(headings, 3u);
}

TEST(AtomisticsMenu, LoadShowsAndKeepsTheStructure) {
  Reset_Crystal_Structure();
  const std::string rock = data_dir + "/pol_rocksalt.cfl";
  // An upper-case extension is illegal; a missing file is named.
  auto s = Run_Screen(Load_Crystal_Structure, "data.CIF\n\nnone.cfl\n\n" + rock + "\n\n");
  EXPECT_NE(s.console.find(" => Illegal File name: data.CIF"), std::string::npos);
  EXPECT_NE(s.console.find(" => File: none.cfl  does not exist!"), std::string::npos);
  EXPECT_NE(s.console.find(" successfully read!"), std::string::npos);
  ASSERT_TRUE(Crystal.Structure_Loaded);
  EXPECT_FLOAT_EQ(Crystal.Total_Positive_Charge, 4.0f);
  EXPECT_FLOAT_EQ(Crystal.Total_Negative_Charge, 4.0f);
  // A file that fails to read leaves the loaded structure whole.
  {
    std::ofstream bad("scratch_bad.cfl");
    bad << "Title bad\nCell 5 5 5 90 90\nSpgr X 9 9\n";
  }
  s = Run_Screen(Load_Crystal_Structure, "scratch_bad.cfl\n\n\n", false);
  std::remove("scratch_bad.cfl");
  EXPECT_EQ(s.console.find(" successfully read!"), std::string::npos);
  EXPECT_EQ(Crystal.Structure_Atoms.N_Atoms, 2);
  EXPECT_FLOAT_EQ(Crystal.Structure_Cell.Lengths[0], 5.64f);
  // The listing: the totals with the negative one signed, console and log.
  s = Run_Screen(Show_Crystal_Structure, "\n\n\n", false);
  for (const std::string* out : {&s.console, &s.log}) {
    EXPECT_NE(out->find(" => Total positive charge per unit cell:       4.0000"), std::string::npos);
    EXPECT_NE(out->find(" => Total negative charge per unit cell:      -4.0000"), std::string::npos);
  }
  // A folder's ".cif" says nothing of the file in it: the CFL file under
  // set.cif/ reads as a CFL file, its two atoms.
  std::filesystem::create_directories("set.cif");
  std::filesystem::copy_file(rock, "set.cif/rock.cfl", std::filesystem::copy_options::overwrite_existing);
  s = Run_Screen(Load_Crystal_Structure, "set.cif/rock.cfl\n\n", false);
  std::filesystem::remove_all("set.cif");
  EXPECT_NE(s.console.find(" => File: set.cif/rock.cfl successfully read!"), std::string::npos) << s.console;
  EXPECT_EQ(Crystal.Structure_Atoms.N_Atoms, 2);
  // A CIF written by gemmi, with its charges as oxidation numbers of the
  // atom types; under a name holding ".cif" before ".cfl" it is read as a
  // CIF. Its polarisation equals the numpy value of the same structure read
  // from its CFL file.
  {
    std::ifstream in(data_dir + "/pol_perovskite.cif");
    std::ofstream out("a.cif.cfl");
    out << in.rdbuf();
  }
  s = Run_Screen(Load_Crystal_Structure, "a.cif.cfl\n\n", false);
  std::remove("a.cif.cfl");
  EXPECT_NE(s.console.find(" => File: a.cif.cfl successfully read!"), std::string::npos) << s.console;
  EXPECT_EQ(Crystal.Structure_Atoms.N_Atoms, 4);
  EXPECT_FLOAT_EQ(Crystal.Total_Positive_Charge, 6.0f);
  EXPECT_FLOAT_EQ(Crystal.Total_Negative_Charge, 6.0f);
  // Option [3] on the CIF: the cell, the group and the atoms with their
  // charges, and the totals, on the console and in the log, equal the
  // hand-checked golden listing.
  s = Run_Screen(Show_Crystal_Structure, "\n\n\n", false);
  {
    std::ifstream golden(data_dir + "/show_perovskite.out");
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(s.console, want.str());
    if (s.console != want.str()) std::ofstream("show_perovskite.out.actual") << s.console;
  }
  s = Run_Screen(Ionic_Polarisation, "\n", false);
  EXPECT_NE(s.console.find(" => Ionic Dipolar Moment/UnitCell  (electron.Angstrom):   0.0537"), std::string::npos);
  Reset_Crystal_Structure();
  s = Run_Screen(Show_Crystal_Structure, "\n");
  EXPECT_NE(s.console.find(" => A CIF or CFL file must read before using this option! "), std::string::npos);
  EXPECT_TRUE(s.log.empty());
}

double number_after(const std::string& text, const std::string& head, int k = 0) {
  const auto at = text.find(head);
  if (at == std::string::npos) return std::nan("");
  std::string rest = text.substr(at + head.size());
  for (char& c : rest)
    if (c == '(' || c == ')') c = ' ';
  std::istringstream s(rest);
  double v = 0;
  for (int i = 0; i <= k; ++i) s >> v;
  return v;
}

TEST(IonicPolarisation, EqualsNumpyOnFourStructures) {
  const auto rows = reference_rows();
  int cases = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r][0] != "polarisation") continue;
    const std::string name = rows[r][1];
    SCOPED_TRACE(name);
    std::vector<double> v;
    for (std::size_t k = 2; k < rows[r].size(); ++k) v.push_back(std::stod(rows[r][k]));
    const auto& mults = rows[r + 1];
    const auto& angles = rows[r + 2];
    Reset_Crystal_Structure();
    Run_Screen(Load_Crystal_Structure, data_dir + "/pol_" + name + ".cfl\n\n");
    ASSERT_TRUE(Crystal.Structure_Loaded);
    const auto s = Run_Screen(Ionic_Polarisation, "\n", false);
    const std::string& c = s.console;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(number_after(c, "Geometric centre of Q+ (fract. coordinates)       :", k), v[k], 1e-4);
      EXPECT_NEAR(number_after(c, "Geometric centre of Q- (fract. coordinates)       :", k), v[3 + k], 1e-4);
    }
    EXPECT_NEAR(number_after(c, "Distance between  Q+  and  Q- (Angstrom)          : "), v[6], 1e-4);
    EXPECT_NEAR(number_after(c, "Ionic Dipolar Moment/UnitCell  (electron.Angstrom): "), v[7], 1e-4);
    EXPECT_NEAR(number_after(c, "Ionic Polarization/UnitVolume  (uCoulomb/cm^2)    : "), v[8], 1e-4 * std::max(1.0, v[8]));
    EXPECT_NEAR(number_after(c, "Ionic Dipolar Moment/UnitCell  (Coulomb.Metre)    :  "), 1.6021766e-29 * v[7],
                1e-4 * 1.6021766e-29 * std::max(1.0, v[7]));
    // The modified multiplicities, atom by atom.
    std::vector<std::string> got;
    for (const std::string& line : Lines_Of(c))
      if (line.rfind(" => Atom: ", 0) == 0) got.push_back(std::to_string(std::stoi(line.substr(line.size() - 3))));
    EXPECT_EQ(got, std::vector<std::string>(mults.begin() + 1, mults.end()));
    // The angle lines only for a dipole.
    const char* axes[] = {"a-axis", "b-axis", "c-axis"};
    for (int k = 0; k < 3; ++k) {
      const std::string head = " => Angle of Polarisation vector with " + std::string(axes[k]) + "          :";
      if (angles.size() == 1) {
        EXPECT_EQ(c.find(head), std::string::npos);
      } else {
        EXPECT_NEAR(number_after(c, head), std::stod(angles[static_cast<std::size_t>(1 + k)]), 0.051);
      }
    }
    // The log holds every result line of the console.
    for (const std::string& line : Lines_Of(c))
      if (line.rfind(" => ", 0) == 0 && line.find("Press <enter>") == std::string::npos)
        EXPECT_NE(s.log.find(line), std::string::npos) << line;
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}

TEST(IonicPolarisation, BoundarySharingAndUndefinedCentres) {
  // The worked cases: an edge of a primitive cell, a face, the corner.
  auto sites = Expand_Boundary_Sites({{0.0f, 0.0f, 0.5f}}, 2.0f);
  ASSERT_EQ(sites.size(), 4u);
  EXPECT_FLOAT_EQ(sites[1].x[0], 1.0f);
  EXPECT_FLOAT_EQ(sites[3].x[1], 1.0f);
  for (const auto& s : sites) EXPECT_FLOAT_EQ(s.q_eff, 0.5f);
  sites = Expand_Boundary_Sites({{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}}, 8.0f);
  ASSERT_EQ(sites.size(), 10u);
  float sum = 0;
  for (const auto& s : sites) sum += s.q_eff;
  EXPECT_FLOAT_EQ(sum, 16.0f);

  // No structure, one uncharged atom, sites of one sign only.
  Reset_Crystal_Structure();
  auto s = Run_Screen(Ionic_Polarisation, "\n", false);
  EXPECT_NE(s.console.find(" => A CIF or CFL file must read before using this option! "), std::string::npos);
  const auto with_atoms = [](const std::string& atoms) {
    std::ofstream f("scratch_pol.cfl");
    f << "Title t\nCell 4 4 4 90 90 90\nSpgr P 1\n" << atoms;
  };
  with_atoms("Atom A NA 0.1 0.1 0.1 0.5 1 0 1\nAtom B CL 0.6 0.6 0.6 0.5 1 0 0\n");
  Reset_Crystal_Structure();
  Run_Screen(Load_Crystal_Structure, "scratch_pol.cfl\n\n");
  s = Run_Screen(Ionic_Polarisation, "\n", false);
  EXPECT_NE(s.console.find(" => Calculation of P impossible. No charges have been provided! "), std::string::npos);
  EXPECT_TRUE(s.log.empty());
  with_atoms("Atom A NA 0.1 0.1 0.1 0.5 1 0 1\nAtom B K 0.6 0.6 0.6 0.5 1 0 1\n");
  Run_Screen(Load_Crystal_Structure, "scratch_pol.cfl\n\n");
  s = Run_Screen(Ionic_Polarisation, "\n", false);
  std::remove("scratch_pol.cfl");
  EXPECT_NE(s.console.find(" => Calculation of P impossible: no negative sites"), std::string::npos);
  EXPECT_EQ(s.console.find("nan"), std::string::npos);
  EXPECT_TRUE(s.log.empty());
  Reset_Crystal_Structure();
}

TEST(ChemicalTable, AnswersAndLayouts) {
  chem_tables::Set_Element_Table();
  struct Case {
    const char* answer;
    const char* symbol;  // "" when nothing is found
    bool by_number;
  } cases[] = {
      {"fe", "FE", false}, {"Fe", "FE", false}, {"  FE", "FE", false}, {"Carbon", "CA", false}, {"C", "C ", false},
      {"26", "FE", true},  {"26.7", "FE", true}, {"2 Fe", "HE", true},  {"Fe 2", "FE", false},   {"1", "H ", true},
      {"0", "", true},     {"-3", "", true},     {"200", "", true},     {"1 2", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string a = c.answer;
    a.erase(0, a.find_first_not_of(' '));
    a.resize(20, ' ');
    bool by_number = false;
    const int record = Find_Element_Record(a, by_number);
    EXPECT_EQ(by_number, c.by_number);
    if (*c.symbol == 0) {
      EXPECT_EQ(record, 0);
    } else {
      ASSERT_GT(record, 0);
      EXPECT_EQ(chem_tables::Element_Table.row(record)->Symbol.view(), c.symbol);
    }
  }
  // Every record reads back by its symbol (the first carrying it) and, for
  // the first of each atomic number, by that number.
  for (int i = 1; i <= 108; ++i) {
    const auto& e = *chem_tables::Element_Table.row(i);
    bool by_number = false;
    EXPECT_EQ(Find_Element_Record(std::string(e.Symbol.view()) + std::string(18, ' '), by_number), i);
    if (e.Atomic_Number == i)
      EXPECT_EQ(Find_Element_Record(std::to_string(i) + std::string(18, ' '), by_number), i);
  }
  const int minus_one_one[5] = {-1, 1, 0, 0, 0};
  EXPECT_EQ(Oxidation_State_Text(minus_one_one), " -1  1              ");
  const int none[5] = {};
  EXPECT_EQ(Oxidation_State_Text(none), std::string(20, ' '));

  // The two variants on the screen and in the log.
  auto s = Run_Screen(International_Chemical_Table, "26\n\nfe\n\n200\n\n\n");
  EXPECT_NE(s.console.find("        Atomic Weight:   55.84700"), std::string::npos);
  EXPECT_NE(s.console.find("        Atomic Weight:  55.8470"), std::string::npos);
  EXPECT_NE(s.console.find("      Covalent Radius: "), std::string::npos);
  std::size_t headers = 0;
  for (const std::string& l : Lines_Of(s.log)) headers += l == "     International Chemical Table ";
  EXPECT_EQ(headers, 3u);
  EXPECT_NE(s.log.find("     Name: Iron"), std::string::npos);
}

}  // namespace
}  // namespace qv::crystal_calculator
