// The cost of nuclear phases against numpy (tests/data/gen_cost_reference.py):
// the value of every reflection, the R factor, the reduced chi-square of
// the four weighting schemes and the closed-form scale on all 24 factors, for
// an acentric phase (anisotropic atom, f'', the Friedel pairs not averaged)
// and a centred centrosymmetric one (reduced operators times the intensity
// factor against cctbx's whole group).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/run_services/sinks.h"
#include "refinement/searches/config_cost.h"
#include "refinement/searches/start_config.h"
#include "refinement/searches/tests/search_fixture.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace st = search_test;

namespace {

constexpr int Top = 200;

struct Reference_Atom {
  std::vector<float> species, atom;
};

struct Reference_Case {
  std::string name, group;
  float cell[3] = {};
  bool friedel = false;
  std::vector<Reference_Atom> atoms;
  std::vector<st::Row> rows;
  float scales[24] = {};
  int nobs = 0;
  float mean_variance = 0, sobs = 0;
  float wght[6] = {};
  std::vector<double> f2;
  std::map<std::string, double> costs;
  double ratio = 0;
  int mc_configurations = 0;
  std::vector<std::pair<double, std::vector<float>>> kept;  // RF2, the nine coordinates
};

std::vector<float> numbers(std::istringstream& in) {
  std::vector<float> v;
  for (float x; in >> x;) v.push_back(x);
  return v;
}

std::vector<Reference_Case> read_reference() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cost_reference.txt");
  std::vector<Reference_Case> out;
  for (std::string l; std::getline(in, l);) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "CASE") {
      out.emplace_back();
      s >> out.back().name;
      continue;
    }
    if (out.empty()) continue;
    auto& c = out.back();
    if (key == "GROUP") {
      std::getline(s >> std::ws, c.group);
    } else if (key == "CELL") {
      s >> c.cell[0] >> c.cell[1] >> c.cell[2];
    } else if (key == "FRIEDEL") {
      int f = 0;
      s >> f;
      c.friedel = f != 0;
    } else if (key == "SPECIES") {
      c.atoms.push_back({numbers(s), {}});
    } else if (key == "ATOM") {
      c.atoms.back().atom = numbers(s);
    } else if (key == "ROW") {
      st::Row r{};
      s >> r.h >> r.k >> r.l >> r.fobs >> r.sigma >> r.cod;
      const double q = std::pow(r.h / c.cell[0], 2) + std::pow(r.k / c.cell[1], 2) + std::pow(r.l / c.cell[2], 2);
      r.s = static_cast<float>(std::sqrt(q) / 2);
      c.rows.push_back(r);
    } else if (key == "SCALES") {
      for (float& x : c.scales) s >> x;
    } else if (key == "NOBS") {
      s >> c.nobs;
    } else if (key == "MEANVAR") {
      s >> c.mean_variance;
    } else if (key == "WGHT") {
      for (float& x : c.wght) s >> x;
    } else if (key == "SOBS") {
      s >> c.sobs;
    } else if (key == "F2") {
      int j = 0;
      double v = 0;
      s >> j >> v;
      c.f2.push_back(v);
    } else if (key == "COST") {
      std::string what;
      s >> what;
      if (what == "CHI") {
        int iwg = 0;
        s >> iwg;
        what += " " + std::to_string(iwg);
      }
      s >> c.costs[what];
    } else if (key == "RATIO") {
      s >> c.ratio;
    } else if (key == "MC") {
      s >> c.mc_configurations;
    } else if (key == "KEPT") {
      double r = 0;
      s >> r;
      c.kept.push_back({r, numbers(s)});
    }
  }
  return out;
}

// Empty when got equals want within 1e-5 of want plus `floor` (for the
// values of reflections that the group's symmetry extinguishes, 0 in numpy
// and a rounding residue in single precision).
std::string fault(double got, double want, double floor = 0) {
  if (std::fabs(got - want) <= 1e-5 * std::fabs(want) + floor) return {};
  std::ostringstream o;
  o.precision(9);
  o << got << " instead of " << want;
  return o.str();
}

// The case in the run tables: phase 1 of pattern 1, one species per atom.
void set_up(const Reference_Case& c) {
  st::Fresh(Top);
  const int nat = static_cast<int>(c.atoms.size());
  st::Phase(1, nat, 0.0f, 0, c.group.c_str());
  tables::Scattering_Tables.Species_Count[1] = nat;
  for (int a = 1; a <= nat; ++a) {
    const auto& x = c.atoms[static_cast<std::size_t>(a - 1)];
    auto& e = tables::Scattering_Tables(a, 1);
    e = tables::Scattering_Entry{};
    for (int q = 0; q < 9; ++q) e.Coeff[static_cast<std::size_t>(q + 1)] = x.species[static_cast<std::size_t>(q)];
    e.Real1 = x.species[9], e.Real2 = x.species[10];
    auto& at = tables::Atom_Tables(a);
    for (int k = 0; k < 5; ++k) at.Value[static_cast<std::size_t>(k + 1)] = x.atom[static_cast<std::size_t>(k)];
    for (int k = 0; k < 6; ++k) at.Value[static_cast<std::size_t>(13 + k)] = x.atom[static_cast<std::size_t>(5 + k)];
    tables::Scattering_Tables.Atom_Species(a, 1) = a;
  }
  // |Irf| 4 with iPow 0: F(H) alone; Irf 0: the Friedel pairs averaged.
  tables::Phase_Pattern_Tables(1, 1).Irf = c.friedel ? 0 : 4;
  st::Rows(1, c.rows, Top);
  auto& P = tables::Phase_Parameters;
  for (int code = 1; code <= 24; ++code)
    P.Value(1, searches::Scale_Code_Table[static_cast<std::size_t>(code)], 1) = c.scales[code - 1];
  auto& it = tables::Integrated_Intensity_Tables(1, 1);
  it.Nobserv = c.nobs;
  it.Mean_Variance = c.mean_variance;
  auto& w = dimensions::Refinement_Arrays.WGHT(1).field;
  w = {0.0f, c.wght[0], c.wght[1], c.wght[2], c.wght[3], c.wght[4], c.wght[5]};
  const float M[3][3] = {{1 / (c.cell[0] * c.cell[0]), 0, 0}, {0, 1 / (c.cell[1] * c.cell[1]), 0},
                         {0, 0, 1 / (c.cell[2] * c.cell[2])}};
  const int first = Top - static_cast<int>(c.rows.size()) + 1;
  integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, Top, first, M);
  searches::Clear_Config_Cost_Cache();
}

double cost_of(const Reference_Case& c) {
  float cost = -1;
  searches::Calc_Config_Cost(1, 1, 0, Top, Top - static_cast<int>(c.rows.size()) + 1, c.sobs, cost);
  return cost;
}

TEST(CostReference, NuclearPhasesEqualNumpy) {
  const std::vector<Reference_Case> cases = read_reference();
  ASSERT_EQ(cases.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.f2.size(), c.rows.size());
    set_up(c);
    auto& J = tables::Job_Controls;
    EXPECT_EQ(fault(cost_of(c), c.costs.at("R")), "");
    const auto& R = dimensions::Refinement_Arrays;
    double largest = 0;
    for (double v : c.f2) largest = std::max(largest, v);
    for (std::size_t j = 0; j < c.rows.size(); ++j)
      EXPECT_EQ(fault(R.FF(Top - static_cast<int>(j), 1), c.f2[j], 1e-6 * largest), "") << "row " << j + 1;
    J.Accept_Was_Negative = true;
    for (int iwg = 0; iwg <= 3; ++iwg) {
      tables::Pattern_Tables(1).Iwg = iwg;
      EXPECT_EQ(fault(cost_of(c), c.costs.at("CHI " + std::to_string(iwg))), "") << "Iwg " << iwg;
    }
    dimensions::Refinement_Arrays.WGHT(1).field[3] = -c.wght[2];  // c, element 4 of WGHT
    EXPECT_EQ(fault(cost_of(c), c.costs.at("CHI3NEG")), "") << "Iwg 3, c < 0";
    J.Accept_Was_Negative = false;
    J.Nscalef = 1;
    EXPECT_EQ(fault(cost_of(c), c.costs.at("SCALED")), "");
    auto& P = tables::Phase_Parameters;
    for (int code = 1; code <= 24; ++code)
      EXPECT_EQ(fault(P.Value(1, searches::Scale_Code_Table[static_cast<std::size_t>(code)], 1),
                      c.scales[code - 1] * c.ratio),
                "")
          << "Sc" << code;
    st::Release();
  }
  // The comparison sees a value moved by 1e-4 of itself.
  const double v = cases[0].costs.at("R");
  EXPECT_EQ(fault(v * (1 + 2e-6), v), "");
  EXPECT_NE(fault(v * (1 + 1e-4), v), "");
}


// The Monte Carlo search with the seed words (5, 5) on the nine coordinates
// of the acentric phase: the script draws the same configurations and keeps
// the same three, and its rating of each kept column is the search's.
TEST(CostReference, MonteCarloKeptSolutionsEqualNumpysRating) {
  const std::vector<Reference_Case> cases = read_reference();
  ASSERT_FALSE(cases.empty());
  const Reference_Case& c = cases[0];
  ASSERT_EQ(c.kept.size(), 3u);
  set_up(c);
  auto& P = tables::Phase_Parameters;
  for (int q = 0; q < 3; ++q) P.Value(1, 6 + q, 1) = 1 / (c.cell[q] * c.cell[q]);  // the metric A, B, C
  for (int q = 3; q < 6; ++q) P.Value(1, 6 + q, 1) = 0.0f;
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k <= 3; ++k) {
      const int n = 3 * (a - 1) + k;
      st::Refine_Atom(a, k, n);
      st::Limit(n, n, 0.0f, 1.0f);
    }
  auto& J = tables::Job_Controls;
  J.Cry = 2;
  J.NCyclM = c.mc_configurations;
  J.Nsolu = 3;
  J.Seed_Table.fill(5);
  tables::Run_File_Names.File_Code() = "mc_reference";
  std::string window;
  run_services::Set_Message_Sink({[&](std::string_view t) { window += std::string(t) + "\n"; },
                                  [&](run_services::Box_Kind, std::string_view, std::string_view t) {
                                    window += "BOX " + std::string(t) + "\n";
                                  }});
  searches::Search_Start_Config_MC(1);
  run_services::Set_Message_Sink({});
  EXPECT_EQ(window.find("BOX"), std::string::npos) << window;
  const auto& R = dimensions::Refinement_Arrays;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const auto& [rf2, column] = c.kept[static_cast<std::size_t>(k - 1)];
    EXPECT_NEAR(dimensions::Solution_Costs[static_cast<std::size_t>(k)], rf2, 1e-4 * std::max(1.0, rf2));
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(R.SOLUC(n, k), column[static_cast<std::size_t>(n - 1)]) << "parameter " << n;
  }
  for (int k = 1; k <= 9; ++k) std::filesystem::remove("mc_reference.so" + std::to_string(k));
  st::Release();
}

}  // namespace
