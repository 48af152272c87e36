// Basis functions on irreps given as blocks, against the projection-operator
// formula of gen_given_irreps.py on the same matrices and trial order, and
// an eight-dimensional block whose 24 functions fill lines of any length.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "representations/representation_analysis/tests/site_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Analysed_Site;
using testing::C;

// A file that cannot be opened gives an empty string and no error here, so the callers' assertions
// on the parsed result have to catch it.
std::string data_file(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One input file with its reference: each pair holds an irrep number and that irrep's functions,
// indexed first by function and then by component.
struct Given_Case {
  std::string file;
  std::vector<std::pair<int, std::vector<std::vector<C>>>> irreps;
};

std::vector<Given_Case> read_given() {
  std::istringstream in(data_file("given_irreps_functions.txt"));
  std::vector<Given_Case> out;
  for (std::string l; std::getline(in, l);) {
    if (l.starts_with("F ")) out.push_back({l.substr(2), {}});
    if (l.starts_with("I ")) out.back().irreps.push_back({std::stoi(l.substr(2)), {}});
    if (l.starts_with("V ")) {
      std::istringstream s(l.substr(2));
      out.back().irreps.back().second.push_back(testing::complex_values(s));
    }
  }
  return out;
}

// Empty when the functions of irrep t equal the reference, component by
// component within 1e-4.
std::string function_fault(const Site_Work& w, const std::vector<std::vector<C>>& ref) {
  // The count is compared first because it bounds the index into ref below; each reference
  // function must also hold at least w.rows values.
  if (w.n_basis != static_cast<int>(ref.size())) return std::to_string(w.n_basis) + " functions";
  for (int f = 1; f <= w.n_basis; ++f)
    for (int i = 1; i <= w.rows; ++i)
      if (std::abs(C(w.basis(i, f)) - ref[static_cast<std::size_t>(f - 1)][static_cast<std::size_t>(i - 1)]) > 1e-4)
        return "function " + std::to_string(f) + ", component " + std::to_string(i);
  return {};
}

TEST(GivenIrreps, FunctionsEqualTheProjectionFormula) {
  const std::vector<Given_Case> cases = read_given();
  // Also stops the test when the reference file reads as empty, before cases[1] is used further
  // down.
  ASSERT_EQ(cases.size(), 2u);
  for (const auto& c : cases) {
    Analysed_Site a(data_file(c.file));
    ASSERT_TRUE(a.ok) << c.file << a.run.console();
    // The loop over the reference visits only the irreps listed there, so this count is what
    // reveals an extra irrep found by the analysis.
    int contained = 0;
    for (int nu = 1; nu <= a.st().n_irreps; ++nu) contained += a.w->n_nu(nu) != 0;
    EXPECT_EQ(contained, static_cast<int>(c.irreps.size())) << c.file;
    for (const auto& [t, ref] : c.irreps) {
      a.project(t);
      EXPECT_EQ(function_fault(*a.w, ref), "") << c.file << " irrep " << t;
    }
  }
  // The comparison sees a component moved by 1e-3.
  std::vector<std::vector<C>> moved = cases[1].irreps.back().second;
  Analysed_Site a(data_file(cases[1].file));
  a.project(cases[1].irreps.back().first);
  // The unchanged reference must match first, so that the mismatch below can come only from the
  // moved component.
  ASSERT_EQ(function_fault(*a.w, moved), "");
  moved[0][1] += 1e-3;
  EXPECT_NE(function_fault(*a.w, moved), "");
}

TEST(GivenIrreps, EightDimensionalBlockOnAnEightAtomSite) {
  Analysed_Site a(data_file("pmmm_regular8.cfl"));
  ASSERT_TRUE(a.ok) << a.run.console();
  ASSERT_EQ(a.st().n_sub(1), 8);
  EXPECT_EQ(a.w->n_nu(1), 24);
  runtime::Connect_Unit_To_Memory(Block_Unit);
  a.run.clear_units();
  ASSERT_EQ(Calc_Basis_Functions(a.st(), 1, *a.w), Site_Step::Done);
  // The text is taken before the unit is closed.
  const std::string zq = runtime::Memory_Unit_Output(Block_Unit);
  runtime::Close_Unit(Block_Unit);
  EXPECT_NE(zq.find("    Number of basis functions: 24\n"), std::string::npos);
  EXPECT_EQ(zq.find("Warning"), std::string::npos);  // no count check for full-group irreps
  EXPECT_EQ(zq.find("NaN"), std::string::npos);
  // Fortran-style formats fill a field that is too narrow with asterisks.
  EXPECT_EQ(zq.find('*'), std::string::npos);
  std::istringstream s(zq);
  int lines = 0;
  for (std::string l; std::getline(s, l);) {
    if (!l.starts_with("BASR") && !l.starts_with("BASI")) continue;
    ++lines;
    std::istringstream v(l.substr(4));
    int values = 0;
    for (float x; v >> x;) ++values;
    // 24 functions times 3 components; a field that does not read ends the count early.
    EXPECT_EQ(values, 72) << l.substr(0, 60);
  }
  // One BASR and one BASI line for each of the 8 atoms.
  EXPECT_EQ(lines, 16);
  EXPECT_NE(a.run.listing().find(" BsV(24, 5: 8):Re "), std::string::npos);
}

}  // namespace
}  // namespace qv::representation_analysis
