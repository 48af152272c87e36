// The spin-density map: the grid extents, a single multipole atom peaking
// at its site, the names of the files of several phases, a phase without
// model atoms, the condition of the final output. The amplitudes and the
// maps of a P 21/c phase are left in test_output for
// data/check_spin_density.py (numpy's synthesis of the same amplitudes with
// both halves of reciprocal space, the header read back).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "refinement/pattern_files/spin_density_map.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/structure_factors/magnetic_factors/spin_density_amplitudes.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using pattern_files::Write_Spin_Density_File;

namespace {

const std::string out_dir = QV_TEST_OUTPUT_DIR;

// Phase p with group `symbol`, cell and one MPOL atom (W0 = 1, a <j0>-only
// radial function) at x; `extra` adds a QUAD atom.
void set_phase(int p, const char* symbol, std::array<float, 6> c, std::array<float, 3> x, bool model = true,
               bool quad = false) {
  auto& ph = tables::Phase_Tables(p);
  ph = tables::Phase_Entry{};
  symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
  auto& sym = tables::Phase_Symmetry_Tables(p);
  sym = tables::Phase_Symmetry_Entry{};
  sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
  sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
  // The operators the sums take: the reduced list, or every one when acentric.
  cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[static_cast<std::size_t>(p)]);
  ph.Nat = quad ? 2 : 1;
  magnetic_factors::Occupancy_Factor[static_cast<std::size_t>(p)] = 1.0f;
  int n0 = 0;
  for (int q = 1; q < p; ++q) n0 += tables::Phase_Tables(q).Nat;
  auto& a = tables::Atom_Tables(n0 + 1);
  a = tables::Atom_Entry{};
  a.Typ = model ? "MPOL" : "FE";
  a.N_t = model ? 4 : 0;
  a.Value[1] = x[0], a.Value[2] = x[1], a.Value[3] = x[2];
  a.Value[4] = 0.2f;
  a.Value[5] = 1.0f;
  a.Value[19] = 1.0f;
  auto& st = tables::Scattering_Tables;
  st.Atom_Species(n0 + 1, 1) = model ? -1 : 1;
  st.Atom_Mag_Species(n0 + 1, 1) = -2;
  auto& e = st(2, 1);
  e = tables::Scattering_Entry{};
  const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  for (int i = 0; i < 7; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = j0[i];
  if (quad) {
    auto& b = tables::Atom_Tables(n0 + 2);
    b = tables::Atom_Entry{};
    b.Typ = "QUAD";
    b.N_t = 4;
    b.Spc = n0 + 2;
    b.Value[1] = 0.31f, b.Value[2] = 0.17f, b.Value[3] = 0.42f, b.Value[4] = 0.3f, b.Value[5] = 1.0f;
    const float v[11] = {1.0f, 0.6f, 0.3f, 40.0f, 0.2f, 110.0f, -0.4f, 250.0f, 0.5f, 15.0f, 5.5f};
    for (int i = 0; i < 11; ++i) b.Value[static_cast<std::size_t>(19 + i)] = v[i];
    auto& rec = tables::Orbital_Model_Records(n0 + 2);
    rec = tables::Orbital_Model_Record{};
    rec.Radial_Ints = {0, 3, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) rec.Local_Frame_Matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
    st.Atom_Species(n0 + 2, 1) = -3;
  }
}

void set_job(int nph, int fou, const std::string& code) {
  tables::Job_Controls.Nph = nph;
  tables::Pattern_Tables(1).Fou = fou;
  tables::Run_File_Names.File_Code() = out_dir + "/" + code;
  tables::Run_Dimensions.MaxREFLX = 20000;
}

struct Map {
  int n[3]{};
  float cell[6]{};
  std::vector<float> rho;
};

Map read_map(const std::string& path) {
  Map m;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  in.seekg(16 + 80 + 16);
  in.read(reinterpret_cast<char*>(m.n), 12);
  std::int32_t total = 0;
  in.read(reinterpret_cast<char*>(&total), 4);
  in.read(reinterpret_cast<char*>(m.cell), 24);
  m.rho.resize(static_cast<std::size_t>(total));
  in.read(reinterpret_cast<char*>(m.rho.data()), 4 * static_cast<std::streamsize>(total));
  return m;
}

TEST(SpinDensityMap, GridExtents) {
  using pattern_files::Spin_Density_Grid_Extent;
  EXPECT_EQ(Spin_Density_Grid_Extent(5.0f, 0.2f, 5), 32);   // 25
  EXPECT_EQ(Spin_Density_Grid_Extent(5.0f, 0.2f, 20), 64);  // 41
  EXPECT_EQ(Spin_Density_Grid_Extent(1.2f, 0.2f, 2), 8);    // 6
  EXPECT_EQ(Spin_Density_Grid_Extent(6.4f, 0.2f, 3), 32);   // 32 stays
  EXPECT_EQ(Spin_Density_Grid_Extent(1.0e6f, 0.2f, 0), 5000000);
}

TEST(SpinDensityMap, OneMultipoleAtomPeaksAtItsSite) {
  set_phase(1, "P 1", {5, 5, 5, 90, 90, 90}, {0.25f, 0.5f, 0.75f});
  set_job(1, 6, "single");
  Write_Spin_Density_File(1, 1, 0, 1);
  const auto m = read_map(out_dir + "/single_dens.pgrid");
  ASSERT_EQ(m.n[0], 32);
  EXPECT_EQ(m.n[1], 32);
  EXPECT_EQ(m.cell[0], 5.0f);
  EXPECT_EQ(m.cell[5], 90.0f);
  const auto top = std::max_element(m.rho.begin(), m.rho.end()) - m.rho.begin();
  const int i = static_cast<int>(top % 32), j = static_cast<int>(top / 32 % 32), k = static_cast<int>(top / 1024);
  EXPECT_EQ(i, 8);
  EXPECT_EQ(j, 16);
  EXPECT_EQ(k, 24);
  // The whole density less its mean: the grid sums to 0.
  double sum = 0;
  for (float v : m.rho) sum += v;
  EXPECT_NEAR(sum / static_cast<double>(m.rho.size()), 0.0, 1.0e-6 * m.rho[static_cast<std::size_t>(top)]);
}

TEST(SpinDensityMap, NamesOfSeveralPhasesAndPhasesWithoutModels) {
  for (const char* f : {"two_dens.pgrid", "two_dens_1.pgrid", "two_dens_2.pgrid", "two_dens_3.pgrid"})
    std::filesystem::remove(out_dir + "/" + f);
  set_phase(1, "P 1", {4, 4, 4, 90, 90, 90}, {0, 0, 0});
  set_phase(2, "P 1", {4, 4, 4, 90, 90, 90}, {0.5f, 0.5f, 0.5f});
  set_phase(3, "P 1", {4, 4, 4, 90, 90, 90}, {0, 0, 0}, false);
  set_job(3, -6, "two");
  run_services_test::Recording_Sink sink;
  for (int p = 1; p <= 3; ++p) Write_Spin_Density_File(1, p, p - 1, 1);
  EXPECT_TRUE(std::filesystem::exists(out_dir + "/two_dens_1.pgrid"));
  EXPECT_TRUE(std::filesystem::exists(out_dir + "/two_dens_2.pgrid"));
  EXPECT_FALSE(std::filesystem::exists(out_dir + "/two_dens_3.pgrid"));
  EXPECT_FALSE(std::filesystem::exists(out_dir + "/two_dens.pgrid"));
  EXPECT_NE(sink.window.find(" => Phase 3: no orbital or multipole magnetic atom, no spin-density map written"),
            std::string::npos)
      << sink.window;
}

// Below |A|^2 = 1e-6 the phase is 0, or pi for a negative real part, whatever
// the caller left in A(2). One MPOL atom in P 1 at x = 0.5 on (1 0 0): the
// amplitude is -W0 f occ, so a tiny occupancy gives a tiny negative real part.
TEST(SpinDensityAmplitudes, PhaseOfAVanishingAmplitudeIgnoresTheCallersValue) {
  const struct {
    float occ, h0, phase;
  } cases[] = {
      {0.0f, 1, 0.0f},                // nothing scatters
      {1.0e-5f, 1, 3.1415927f},       // tiny, negative real part
      {1.0e-5f, 2, 0.0f},             // tiny, positive real part
      {1.0f, 1, 3.1415927f},          // the ordinary path agrees
  };
  set_phase(1, "P 1", {5, 5, 5, 90, 90, 90}, {0.5f, 0.0f, 0.0f});
  const auto& sym = tables::Phase_Symmetry_Tables(1);
  ASSERT_EQ(sym.Cen, 1);
  for (const auto& c : cases) {
    tables::Atom_Tables(1).Value[5] = c.occ;
    const float h[3] = {c.h0, 0, 0};
    const float s = c.h0 / 10.0f;  // sin(theta)/lambda = h/2a
    for (const float left : {1.234f, -2.5f}) {
      float A[2] = {-1.0f, left}, C[2];
      magnetic_factors::Calc_Spin_Density_Amplitudes(1, 1, sym.Nsym, 1, 0, sym.Cen, h, s * s, A, C);
      EXPECT_NEAR(A[1], c.phase, 1.0e-6f) << "occ " << c.occ << " h " << c.h0 << " left " << left;
      EXPECT_GE(A[0], 0.0f);
    }
  }
}

TEST(SpinDensityMap, TheFinalOutputAsksByFouAndTheKindOfData) {
  const struct {
    int fou, itypdata;
    bool asked;
  } cases[] = {{6, 0, true}, {-6, 2, true}, {4, 2, true}, {-4, 2, true}, {4, 0, false}, {2, 2, false}, {0, 2, false}};
  for (const auto& c : cases) {
    tables::Pattern_Tables(1).Fou = c.fou;
    tables::Integrated_Intensity_Tables(1, 1).Itypdata = c.itypdata;
    EXPECT_EQ(pattern_files::Spin_Density_Map_Asked(1), c.asked) << c.fou << " " << c.itypdata;
  }
  tables::Integrated_Intensity_Tables(1, 1).Itypdata = 0;
}

// A P 21/c phase with a multipole and a d-orbital atom: the map, and the
// amplitudes of its reflections for the numpy synthesis.
TEST(SpinDensityMap, CentrosymmetricPhaseForTheSynthesisCheck) {
  set_phase(1, "P 1 21/c 1", {5.1f, 6.3f, 7.2f, 90, 103.5f, 90}, {0.71f, 0.38f, 0.62f}, true, true);
  set_job(1, 6, "p21c");
  tables::Phase_Tables(1).NN_GRID = {30, 36, 40};
  Write_Spin_Density_File(1, 1, 0, 2);
  const auto m = read_map(out_dir + "/p21c_dens.pgrid");
  // Step min(5.1/30, 6.3/36, 7.2/40) = 0.17 A: 30, 37, 42 points, hmax 10, 12, 14.
  EXPECT_EQ(m.n[0], 32);
  EXPECT_EQ(m.n[1], 64);
  EXPECT_EQ(m.n[2], 64);
  const auto& cell = tables::Phase_Cell[1];
  const auto& sym = tables::Phase_Symmetry_Tables(1);
  std::vector<reflections::Hkl_Entry_Type> list(20000);
  int n = 0;
  reflections::Gen_Reflection_List(cell, tables::Phase_Tables(1).Space_Group, true, 0.0f, 1.0f, "s", n, list);
  std::ofstream out(out_dir + "/p21c_amplitudes.txt");
  out << cell.Volume << "\n";
  char line[160];
  for (int r = 0; r < n; ++r) {
    const auto& e = list[static_cast<std::size_t>(r)];
    const float h[3] = {float(e.H[0]), float(e.H[1]), float(e.H[2])};
    float A[2], C[2];
    magnetic_factors::Calc_Spin_Density_Amplitudes(1, 1, sym.Nsym, 2, 0, sym.Cen, h, e.S * e.S, A, C);
    std::snprintf(line, sizeof line, "%d %d %d %.9g %.9g\n", e.H[0], e.H[1], e.H[2], C[0], C[1]);
    out << line;
  }
  EXPECT_GT(n, 1000);
}

}  // namespace
