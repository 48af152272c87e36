// The cost of a configuration against numpy (tests/data/gen_cost_reference.py):
// the value of every reflection, the R factor, the reduced chi-square of
// the four weighting schemes and the closed-form scale on all 24 factors, for
// an acentric phase (anisotropic atom, f'', the Friedel pairs not averaged)
// and a centred centrosymmetric one (reduced operators times the intensity
// factor against cctbx's whole group), a rigid-body phase (a free atom
// beside a group placed from its orientation, origin and the internal
// coordinates of its atoms); the acentric phase against profile points and
// in a Monte Carlo search; a magnetic phase with domains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "library/structure/cell.h"
#include "library/text/findfmt.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
#include "refinement/run_services/sinks.h"
#include "refinement/searches/config_cost.h"
#include "refinement/searches/start_config.h"
#include "refinement/searches/tests/search_fixture.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace st = search_test;

namespace {

constexpr int Top = 200;

struct Reference_Atom {
  std::vector<float> species, atom;
  std::string label;  // rigid-body phase: the atom's label, kind and
  int kind = 0;       // slots 1 to 18
  std::vector<float> slots;
};

struct Reference_Case {
  std::string name, group;
  float cell[3] = {};
  bool friedel = false;
  int jbt = 0;
  std::vector<Reference_Atom> atoms;
  std::vector<st::Row> rows;
  float scales[24] = {};
  int nobs = 0;
  float mean_variance = 0, sobs = 0;
  float wght[6] = {};
  std::vector<double> f2;
  std::map<std::string, double> costs;
  double ratio = 0;
  std::vector<double> ycal;                   // of each profile point
  std::map<std::string, double> point_costs;  // RP, CHI <iwg>, SCALED
  double point_ratio = 0;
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
      c.atoms.push_back({numbers(s), {}, {}, 0, {}});
    } else if (key == "ATOM") {
      c.atoms.back().atom = numbers(s);
    } else if (key == "JBT") {
      s >> c.jbt;
    } else if (key == "SLOTS") {
      auto& a = c.atoms.back();
      s >> a.label >> a.kind;
      a.slots = numbers(s);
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
    } else if (key == "PYCAL") {
      int k = 0;
      double v = 0;
      s >> k >> v;
      c.ycal.push_back(v);
    } else if (key == "PCOST") {
      std::string what;
      s >> what;
      if (what == "CHI") {
        int iwg = 0;
        s >> iwg;
        what += " " + std::to_string(iwg);
      }
      s >> c.point_costs[what];
    } else if (key == "PRATIO") {
      s >> c.point_ratio;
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
    if (c.jbt == 4) {
      at.Label = x.label.c_str();
      at.Mag = x.kind;
      for (int k = 0; k < 18; ++k) at.Value[static_cast<std::size_t>(k + 1)] = x.slots[static_cast<std::size_t>(k)];
    } else {
      for (int k = 0; k < 5; ++k) at.Value[static_cast<std::size_t>(k + 1)] = x.atom[static_cast<std::size_t>(k)];
      for (int k = 0; k < 6; ++k) at.Value[static_cast<std::size_t>(13 + k)] = x.atom[static_cast<std::size_t>(5 + k)];
    }
    tables::Scattering_Tables.Atom_Species(a, 1) = a;
  }
  if (c.jbt == 4) {
    tables::Phase_Tables(1).Jbt = 4;
    auto& pm = tables::Phase_Matrix_Tables[1];
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        pm.Cr_Orth[i][j] = i == j ? c.cell[i] : 0.0f;
        pm.Orth_Cr[i][j] = i == j ? 1 / c.cell[i] : 0.0f;
      }
    structure_factors::Reset_Rigid_Body_Tables();
    tables::Job_Controls.Current_Cycle = 1;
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
  const float M[3][3] = {
      {1 / (c.cell[0] * c.cell[0]), 0, 0}, {0, 1 / (c.cell[1] * c.cell[1]), 0}, {0, 0, 1 / (c.cell[2] * c.cell[2])}};
  const int first = Top - static_cast<int>(c.rows.size()) + 1;
  integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, Top, first, M);
  searches::Clear_Config_Cost_Cache();
}

double cost_of(const Reference_Case& c) {
  float cost = -1;
  searches::Calc_Config_Cost(1, 1, 0, Top, Top - static_cast<int>(c.rows.size()) + 1, c.sobs, cost);
  return cost;
}

// Every row's value, R, the reduced chi-square of Iwg 0 to 3 and of Iwg 3
// with c < 0, the closed-form scale's cost and its 24 factors; the case is
// left in the run tables.
void check_costs(const Reference_Case& c) {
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
    EXPECT_EQ(
        fault(P.Value(1, searches::Scale_Code_Table[static_cast<std::size_t>(code)], 1), c.scales[code - 1] * c.ratio),
        "")
        << "Sc" << code;
}

TEST(CostReference, NuclearPhasesEqualNumpy) {
  const std::vector<Reference_Case> cases = read_reference();
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    if (c.jbt != 0) continue;
    SCOPED_TRACE(c.name);
    check_costs(c);
    st::Release();
  }
  // The comparison sees a value moved by 1e-4 of itself.
  const double v = cases[0].costs.at("R");
  EXPECT_EQ(fault(v * (1 + 2e-6), v), "");
  EXPECT_NE(fault(v * (1 + 1e-4), v), "");
}

// A rigid-body phase: a free atom with betas and f'' beside a group of three
// atoms given in spherical, Cartesian and cylindrical internal coordinates,
// placed by the group's orientation, origin and chi. The group's atoms hold
// 0 for x, y, z, so a value right in every row needs the placement; the
// origin and chi in slots 13 to 15 of the first atom are not betas.
TEST(CostReference, RigidBodyPhaseEqualsNumpy) {
  const std::vector<Reference_Case> cases = read_reference();
  const auto rigid = std::find_if(cases.begin(), cases.end(), [](const Reference_Case& c) { return c.jbt == 4; });
  ASSERT_NE(rigid, cases.end());
  ASSERT_EQ(rigid->atoms.size(), 4u);
  check_costs(*rigid);
  // Turned by 0.05 rad about its own axis the group gives other values: the
  // comparison sees the orientation.
  tables::Atom_Tables(2).Value[15] += 0.05f;
  ++tables::Job_Controls.Current_Cycle;
  cost_of(*rigid);
  double largest = 0;
  for (double v : rigid->f2) largest = std::max(largest, v);
  int moved = 0;
  for (std::size_t j = 0; j < rigid->rows.size(); ++j)
    if (!fault(dimensions::Refinement_Arrays.FF(Top - static_cast<int>(j), 1), rigid->f2[j], 1e-6 * largest).empty())
      ++moved;
  EXPECT_GT(moved, 0);
  st::Release();
}

// The acentric phase rated against the profile points of a committed file
// (cost_points.spr, read by the control file's reader): each point's ycal,
// Rp, the reduced chi-square of Iwg 0 to 3 and the closed-form scale on Sc1
// equal numpy's.
TEST(CostReference, ProfilePointsEqualNumpy) {
  const std::vector<Reference_Case> cases = read_reference();
  ASSERT_FALSE(cases.empty());
  const Reference_Case& c = cases[0];
  ASSERT_EQ(c.ycal.size(), 7u);
  set_up(c);
  std::filesystem::copy_file(std::string(QV_TEST_DATA_DIR) + "/cost_points.spr", "cost_points.spr",
                             std::filesystem::copy_options::overwrite_existing);
  auto& pat = tables::Pattern_Tables(1);
  pat.Ipr = -2;
  pat.Profile_Points_File = "cost_points";
  tables::Job_Controls.Num_Ref = 0;
  control_file::Read_Profile_Points_File(1);
  ASSERT_EQ(text::FindFMT_Error_Code, 0);
  ASSERT_EQ(control_file::Profile_Intensity_Count, 7);
  const auto& pts = control_file::Profile_Intensity_Entries;
  auto& J = tables::Job_Controls;
  EXPECT_EQ(fault(cost_of(c), c.point_costs.at("RP")), "");
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(fault(pts[k].V3, c.ycal[k]), "") << "point " << k + 1;
  J.Accept_Was_Negative = true;
  // 1e-4 here: the two weak points' ycal carry single-precision errors of
  // up to 7e-6 of themselves (values near an extinction), which the
  // squared differences of Iwg 2 and 3 magnify; the program's sum on its own
  // ycal equals numpy's formula to 1e-7.
  for (int iwg = 0; iwg <= 3; ++iwg) {
    pat.Iwg = iwg;
    const double want = c.point_costs.at("CHI " + std::to_string(iwg));
    EXPECT_EQ(fault(cost_of(c), want, 1e-4 * want), "") << "Iwg " << iwg;
  }
  J.Accept_Was_Negative = false;
  J.Nscalef = 1;
  const float sc1 = tables::Phase_Parameters.Value(1, 1, 1);
  EXPECT_EQ(fault(cost_of(c), c.point_costs.at("SCALED")), "");
  EXPECT_EQ(fault(tables::Phase_Parameters.Value(1, 1, 1), sc1 * c.point_ratio), "");
  control_file::Profile_Intensity_Entries.clear();
  control_file::Profile_Intensity_Count = 0;
  std::filesystem::remove("cost_points.spr");
  st::Release();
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

struct Magnetic_Reference {
  std::vector<std::array<int, 3>> rows;
  std::vector<std::vector<float>> atoms;  // x y z B MagPh Rx Ry Rz Ix Iy Iz
  std::vector<float> form;                // A a B b C c D
  struct Domain {
    float p1, p2;
    int P[3][3];
  };
  std::vector<Domain> domains;
  std::map<std::string, std::vector<double>> values;  // variant -> value of each row
};

Magnetic_Reference read_magnetic() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cost_reference.txt");
  Magnetic_Reference m;
  bool on = false;
  for (std::string l; std::getline(in, l);) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "MAGCASE") on = true;
    if (!on) continue;
    if (key == "MROW") {
      std::array<int, 3> h{};
      s >> h[0] >> h[1] >> h[2];
      m.rows.push_back(h);
    } else if (key == "MATOM") {
      m.atoms.push_back(numbers(s));
    } else if (key == "MFORM") {
      m.form = numbers(s);
    } else if (key == "POP") {
      Magnetic_Reference::Domain d{};
      int n = 0;
      s >> n >> d.p1 >> d.p2;
      for (auto& row : d.P)
        for (int& x : row) s >> x;
      m.domains.push_back(d);
    } else if (key == "MF2") {
      std::string variant;
      int j = 0;
      double v = 0;
      s >> variant >> j >> v;
      m.values[variant].push_back(v);
    }
  }
  return m;
}

// A magnetic phase rated as the search rates it, against the kernel's
// formulas evaluated in numpy: without domains, with a chiral fraction, and
// with three domains of real matrices, their first populations, both with
// chirality, in twin mode and not.
TEST(CostReference, MagneticPhaseWithDomainsEqualsNumpy) {
  const Magnetic_Reference m = read_magnetic();
  ASSERT_EQ(m.atoms.size(), 2u);
  ASSERT_EQ(m.domains.size(), 3u);
  const int nrow = static_cast<int>(m.rows.size());
  st::Fresh(Top);
  st::Phase(1, 2, 0.0f, 0, "P 1 21 1");
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 1;
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.3f, 0.0f, 0.0f};
  auto& sym = tables::Phase_Symmetry_Tables(1);
  ASSERT_EQ(sym.Nsym, 2);
  sym.MagMat = 1;
  // The magnetic matrix of each operator is its rotation (axial vectors).
  for (int j = 1; j <= 2; ++j) {
    int index = 0;
    symmetry::Find_Rotation_Index(ph.Space_Group.Ops[static_cast<std::size_t>(j - 1)].Rotation, 1,
                                  symmetry::Num_Rotation_Entries, index);
    ASSERT_GT(index, 0);
    sym.Mag_Index[static_cast<std::size_t>(j)][1] = index;
  }
  cell::Cell_Type c;
  cell::Set_Cell_Params({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, c);
  tables::Phase_Cell[1] = c;
  for (int i = 0; i < 3; ++i) {
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i)] = 5.0f;
    tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[static_cast<std::size_t>(i + 3)] = 90.0f;
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  }
  tables::Vector_Equivalence[1].fill(0);  // k is not equivalent to -k
  auto& e = tables::Scattering_Tables(2, 1);
  e = tables::Scattering_Entry{};
  for (int q = 0; q < 7; ++q) e.Coeff[static_cast<std::size_t>(q + 1)] = m.form[static_cast<std::size_t>(q)];
  for (int a = 1; a <= 2; ++a) {
    const auto& x = m.atoms[static_cast<std::size_t>(a - 1)];
    auto& at = tables::Atom_Tables(a);
    at.N_t = 1, at.Mag = 1, at.Vek = 1;
    for (int k = 0; k < 3; ++k) at.Value[static_cast<std::size_t>(1 + k)] = x[static_cast<std::size_t>(k)];
    at.Value[4] = x[3], at.Value[5] = 1.0f, at.Value[12] = x[4];
    for (int k = 0; k < 6; ++k) at.Value[static_cast<std::size_t>(6 + k)] = x[static_cast<std::size_t>(5 + k)];
    tables::Scattering_Tables.Atom_Mag_Species(a, 1) = 2;
  }
  std::vector<st::Row> rows;
  for (const auto& h : m.rows) rows.push_back({h[0], h[1], h[2], 1.0f, 1.0f, 1, 0.1f});
  st::Rows(1, rows, Top);
  for (int i = 0; i < nrow; ++i) {
    const int r = Top - i;
    const auto& x = m.rows[static_cast<std::size_t>(i)];
    dimensions::Refinement_Arrays.IHKL(r, 1) = 1;
    const double H[3] = {x[0] + 0.3, double(x[1]), double(x[2])};
    dimensions::Refinement_Arrays.REFS(r, 4, 1) =
        static_cast<float>(std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]) / 10.0);
  }
  const float M[3][3] = {{0.04f, 0, 0}, {0, 0.04f, 0}, {0, 0, 0.04f}};
  integrated_intensities::Check_Atoms_Reflections_Size(1, 1, 0, Top, Top - nrow + 1, M);
  auto check = [&](const std::string& variant) {
    SCOPED_TRACE(variant);
    float cost = 0;
    searches::Calc_Config_Cost(1, 1, 0, Top, Top - nrow + 1, 10.0f, cost);
    const auto& want = m.values.at(variant);
    ASSERT_EQ(static_cast<int>(want.size()), nrow);
    double largest = 0;
    for (double v : want) largest = std::max(largest, v);
    for (int i = 0; i < nrow; ++i)
      EXPECT_EQ(fault(dimensions::Refinement_Arrays.FF(Top - i, 1), want[static_cast<std::size_t>(i)], 1e-6 * largest),
                "")
          << "row " << i + 1;
  };
  check("plain");
  auto& lines = tables::Phase_Line_Tables(1);
  lines.Chiral_Fraction_Flag = -1;
  tables::Phase_Parameters.Value(1, tables::Chiral_Fraction_Slot, 1) = 0.25f;
  check("chiral_fraction");
  lines.Chiral_Fraction_Flag = 0;
  ph.Domain_Set_Index = 1;
  auto& set = tables::Magnetic_Domain_Sets[1];
  set.nd = 3;
  for (int d = 1; d <= 3; ++d) {
    const auto& x = m.domains[static_cast<std::size_t>(d - 1)];
    const auto D = static_cast<std::size_t>(d);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) set.Rotation[D][i][j] = x.P[i][j];
    set.Population[D] = {x.p1, x.p2};
  }
  for (bool twin : {false, true})
    for (bool chiral : {false, true}) {
      set.Twin = twin, set.Chirality = chiral;
      check(std::string("domains") + (twin ? "_twin" : "") + (chiral ? "_chiral" : ""));
    }
  st::Release();
}

}  // namespace
