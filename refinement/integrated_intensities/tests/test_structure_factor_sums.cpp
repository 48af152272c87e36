// The scattering table and the fast sums against cctbx (direct summation,
// it1992 with the Sasaki f', f'' at Mo K-alpha, tests/data/sc_reference.txt
// from gen_sc_reference.py): the table equals f(s) + f' of every species,
// the simulation of single-crystal intensities gives |F(h)|^2 (single
// crystal) and the Friedel mean (other Irf) within 2e-5 of the largest F²,
// Sum_Atom_StrFactors equals the nuclear kernel, the mode sum equals the
// mode kernel; the table that does not fit MaxPOINT stops the run; the
// cost kernels read the table from the highest row down.
#include "refinement/integrated_intensities/structure_factor_sums.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/integrated_intensities/flipping_ratios.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/sf_kernel.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

struct Ref {
  int h, k, l;
  double s2, F2, F2_mean;
  std::vector<double> f;
};

struct Reference {
  std::vector<Ref> refl;
  int nat = 0;
};

constexpr int MaxR = 300;

// Loads the reference as phase 1 of pattern 1 (species by element) with its
// reflections from MaxREFLX down; returns them.
Reference load() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/sc_reference.txt");
  EXPECT_TRUE(in.good());
  Reference ref;
  std::string line, word;
  ii_test::Fresh(MaxR, 8);
  tables::Run_Dimensions.MaxPOINT = 4000;
  ii_test::Phase(1);
  auto& ph = tables::Phase_Tables(1);
  std::getline(in, line);
  std::istringstream c(line);
  double cell[6];
  c >> word;
  for (double& v : cell) c >> v;
  std::getline(in, line);  // group: P 1 21/c 1, as the fixture's
  std::getline(in, line);  // lambda
  std::getline(in, line);
  ref.nat = std::stoi(line.substr(6));
  ph.Nat = ref.nat;
  auto& st = tables::Scattering_Tables;
  std::vector<std::string> elements;
  for (int a = 1; a <= ref.nat; ++a) {
    std::getline(in, line);
    std::istringstream is(line);
    std::string lab, el;
    double v[4], beta[6], fp, fdp, q[9];
    is >> lab >> el;
    for (double& x : v) is >> x;
    for (double& x : beta) is >> x;
    is >> fp >> fdp;
    for (double& x : q) is >> x;
    auto& at = tables::Atom_Tables(a);
    at = tables::Atom_Entry{};
    at.Value[1] = float(v[0]), at.Value[2] = float(v[1]), at.Value[3] = float(v[2]);
    at.Value[4] = float(v[3]), at.Value[5] = 1.0f;
    for (int i = 0; i < 6; ++i) at.Value[static_cast<std::size_t>(13 + i)] = float(beta[i]);
    if (beta[0] != 0) at.N_t = 2;
    int j = 0;
    for (std::size_t e = 0; e < elements.size(); ++e)
      if (elements[e] == el) j = int(e) + 1;
    if (j == 0) {
      elements.push_back(el);
      j = int(elements.size());
      auto& e = st(j, 1);
      e = tables::Scattering_Entry{};
      for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = float(q[i]);
      e.Real1 = float(fp), e.Real2 = float(fdp);
    }
    st.Atom_Species(a, 1) = j;
  }
  st.Species_Count[1] = int(elements.size());
  // The reciprocal metric of the cell (monoclinic b unique).
  const double be = cell[4] * M_PI / 180.0;
  const double as = 1 / (cell[0] * std::sin(be)), bs = 1 / cell[1], cs = 1 / (cell[2] * std::sin(be));
  const double m[6] = {as * as, bs * bs, cs * cs, 0, -2 * as * cs * std::cos(be), 0};
  for (int i = 0; i < 6; ++i) tables::Phase_Parameters.Value(1, 6 + i, 1) = float(m[i]);
  std::getline(in, line);
  const int nr = std::stoi(line.substr(5));
  std::vector<ii_test::Row> rows;
  for (int i = 0; i < nr; ++i) {
    std::getline(in, line);
    std::istringstream is(line);
    Ref r;
    is >> r.h >> r.k >> r.l >> r.s2 >> r.F2 >> r.F2_mean;
    r.f.resize(static_cast<std::size_t>(ref.nat));
    for (auto& f : r.f) is >> f;
    ref.refl.push_back(r);
    rows.push_back({r.h, r.k, r.l, 1.0f, 1.0f});
  }
  ii_test::Rows(1, rows, MaxR);
  tables::Integrated_Intensity_Tables(1, 1).Lambda = 0.71073f;
  return ref;
}

}  // namespace

TEST(StructureFactorSums, TableAndSimulationEqualCctbx) {
  const auto ref = load();
  const int n = static_cast<int>(ref.refl.size());
  ASSERT_GT(n, 100);
  auto& R = dimensions::Refinement_Arrays;
  tables::Job_Controls.Cry = 4;
  for (int irf : {4, 2}) {
    tables::Phase_Pattern_Tables(1, 1).Irf = irf;
    ii::Simulate_Crystal_Intensities(1);
    double big = 0;
    for (const auto& r : ref.refl) big = std::max(big, irf == 4 ? r.F2 : r.F2_mean);
    for (int i = 0; i < n; ++i) {
      const auto& r = ref.refl[static_cast<std::size_t>(i)];
      EXPECT_NEAR(R.FF(MaxR - i, 1), irf == 4 ? r.F2 : r.F2_mean, 2e-5 * big) << irf << " " << r.h << r.k << r.l;
      EXPECT_FLOAT_EQ(R.CORR(MaxR - i, 1), 1.0f);
    }
  }
  // The table, row (ilast - i) nat + j, equals f(s) + f' within 1e-5 (relative).
  const auto& table = magnetic_sf::Annealing_Scattering_Table;
  ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(n * ref.nat));
  for (int i = 0; i < n; ++i)
    for (int j = 1; j <= ref.nat; ++j) {
      const double f = ref.refl[static_cast<std::size_t>(i)].f[static_cast<std::size_t>(j - 1)];
      EXPECT_NEAR(table.value(i * ref.nat + j, 1), f, 1e-5 * std::fabs(f)) << i << " " << j;
    }
  ii_test::Release();
}

TEST(StructureFactorSums, FastSumsEqualTheKernels) {
  const auto ref = load();
  const int n = static_cast<int>(ref.refl.size());
  auto& sym = tables::Phase_Symmetry_Tables(1);
  float M[3][3] = {};
  auto& PP = tables::Phase_Parameters;
  M[0][0] = PP.Value(1, 6, 1), M[1][1] = PP.Value(1, 7, 1), M[2][2] = PP.Value(1, 8, 1), M[0][2] = PP.Value(1, 10, 1);
  ii::Check_Atoms_Reflections_Size(1, 1, 0, MaxR, MaxR - n + 1, M);
  double big = 0;
  for (const auto& r : ref.refl) big = std::max(big, r.F2);
  for (int irf : {4, 2}) {
    tables::Phase_Pattern_Tables(1, 1).Irf = irf;
    for (int i = 0; i < n; ++i) {
      const auto& r = ref.refl[static_cast<std::size_t>(i)];
      const float h[3] = {float(r.h), float(r.k), float(r.l)};
      const int row = MaxR - i;
      const auto x = ii::Indices_Of_Row(row, 1, 1);
      float a = 0, b = 0, c = 0;
      ii::Sum_Atom_StrFactors(1, MaxR, row, 1, sym.Nsym, ref.nat, 0, sym.Cen, h, x.s2, a);
      structure_factors::Calc_SF_Jbt0({1, row, 1, sym.Nsym, ref.nat, 0, sym.Cen, h, x.s2}, b);
      // Both in single precision, each with its own order of summation: 1e-5
      // relative, and 2e-6 of the largest F² for weak reflections.
      const double tol = std::max(1e-5 * b, 2e-6 * big);
      EXPECT_NEAR(a, b, tol) << r.h << r.k << r.l;
      modes::Clear_Phase_Modes_Ready(1);
      ii::Sum_Mode_StrFactors(1, MaxR, row, 1, sym.Nsym, ref.nat, 0, sym.Cen, h, x.s2, c);
      float d = 0;
      modes::Calc_SF_Jbt6({1, row, 1, sym.Nsym, ref.nat, 0, sym.Cen, h, x.s2}, d);
      EXPECT_NEAR(c, d, tol) << r.h << r.k << r.l;
    }
  }
  // s2 <= 0 gives 0.
  float z = 5;
  const float h0[3] = {0, 0, 0};
  ii::Sum_Atom_StrFactors(1, MaxR, MaxR, 1, sym.Nsym, ref.nat, 0, sym.Cen, h0, 0.0f, z);
  EXPECT_EQ(z, 0.0f);
  ii_test::Release();
}

TEST(StructureFactorSums, TableThatDoesNotFitStopsTheRun) {
  load();
  tables::Run_Dimensions.MaxPOINT = 5 * 10 - 1;
  float M[3][3] = {};
  const auto got = run_services_test::Outcome_Of([&] { ii::Check_Atoms_Reflections_Size(1, 1, 0, MaxR, MaxR - 9, M); });
  EXPECT_EQ(got.box, " To overcome this problem increase MaxPOINT above NATM x NREF in quorvane.dim");
  tables::Run_Dimensions.MaxPOINT = 5 * 10;  // equal passes
  const auto ok = run_services_test::Outcome_Of([&] { ii::Check_Atoms_Reflections_Size(1, 1, 0, MaxR, MaxR - 9, M); });
  EXPECT_EQ(ok.box, "");
  ii_test::Release();
}
