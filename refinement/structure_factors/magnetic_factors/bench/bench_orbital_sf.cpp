// Calc_Orbital_Magnetic_SF over the 200 reflections of bench_orbital_phases.txt
// for phases of 1, 4 and 16 QUAD atoms with 4, 8 and 48 operators, with and
// without derivatives; and the spin-density map of a phase on a 64^3 grid.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/pattern_files/spin_density_map.h"
#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// ops is keyed by the number of operators in a group, so it holds one group for each count; atoms
// keeps the file's order, and install takes the first nat of them.
struct Data {
  std::map<int, std::vector<symmetry::Symmetry_Operator_Type>> ops;  // by count
  std::vector<std::array<float, 3>> atoms, refl;
};

// The file is read once, on the first call; later calls return the same static object, so each
// benchmark case works on identical input and the parsing is not repeated.
const Data& data() {
  static const Data d = [] {
    Data d;
    std::ifstream in(QV_BENCH_DATA);
    // Points into groups, whose growth can move its elements; it is set again right after each
    // emplace_back, so it follows the newest group. An OP line has to come after a GROUP line.
    std::vector<symmetry::Symmetry_Operator_Type>* cur = nullptr;
    std::vector<std::vector<symmetry::Symmetry_Operator_Type>> groups;
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "GROUP") {
        groups.emplace_back();
        cur = &groups.back();
      } else if (key == "OP") {
        symmetry::Symmetry_Operator_Type op{};
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            // Entries are read as floats and cut to integers, so 1 and 1.0 in the file give the
            // same rotation.
            float x;
            s >> x;
            op.Rotation(i, j) = static_cast<int>(x);
          }
        for (auto& t : op.Translation) s >> t;
        cur->push_back(op);
      } else if (key == "ATOM") {
        std::array<float, 3> x{};
        s >> x[0] >> x[1] >> x[2];
        d.atoms.push_back(x);
      } else if (key == "REFL") {
        std::array<float, 3> h{};
        s >> h[0] >> h[1] >> h[2];
        d.refl.push_back(h);
      }
    }
    // A group with 8 OP lines becomes ops[8]; a later group of the same size would replace it.
    for (auto& g : groups) d.ops[static_cast<int>(g.size())] = g;
    return d;
  }();
  return d;
}

// Sets up phase 1 and pattern 1 in the global run tables for one benchmark case. nops must be the
// size of a group in the data file, since at() throws otherwise, and nat must not exceed the
// number of atoms read.
void install(int nat, int nops, bool derivatives) {
  const auto& d = data();
  auto& ph = tables::Phase_Tables(1);
  // A fresh entry, so that no setting of the preceding case remains; atoms and their records are
  // renewed in the same way below.
  ph = tables::Phase_Entry{};
  ph.Nat = nat;
  ph.Space_Group.Ops = d.ops.at(nops);
  ph.Space_Group.Multiplicity = nops;
  ph.Space_Group.Num_Lattice_Points = 1;
  cell::Set_Cell_Params({7, 7, 7}, {90, 90, 90}, tables::Phase_Cell[1]);
  magnetic_factors::Occupancy_Factor[1] = 1.0f;
  // Has to agree with the parameter numbers given to slots 19 to 29 below: both are nonzero with
  // derivatives and zero without.
  tables::Job_Controls.Number_Of_Refined_Parameters = derivatives ? 100 : 0;
  tables::Job_Controls.Polarp = tables::Job_Controls.Polarm = 0.95f;
  tables::Pattern_Tables(1).Fou = 0;
  tables::Phase_Line_Tables(1).Ext_Model = 0;
  tables::Phase_Parameters.Value(1, 1, 1) = 1.0f;
  auto& e = tables::Scattering_Tables(1, 1);
  e.Real1 = 10.3f;
  const float v[11] = {1.0f, 0.6f, 0.3f, 40.0f, 0.2f, 110.0f, -0.4f, 250.0f, 0.5f, 15.0f, 5.5f};
  for (int k = 1; k <= nat; ++k) {
    auto& a = tables::Atom_Tables(k);
    a = tables::Atom_Entry{};
    a.Typ = "QUAD";
    a.N_t = 4;
    // Each atom names the orbital record of its own number, because the record is looked up
    // through Spc and not through the atom number.
    a.Spc = k;
    const auto& x = d.atoms[static_cast<std::size_t>(k - 1)];
    a.Value[1] = x[0], a.Value[2] = x[1], a.Value[3] = x[2], a.Value[4] = 0.3f, a.Value[5] = 1.0f;
    for (int i = 0; i < 11; ++i) {
      a.Value[static_cast<std::size_t>(19 + i)] = v[i];
      // The numbers 1 to 11 are the same for each atom, so 16 atoms still refer to 11 parameters,
      // well inside the 200 elements given to DERIV.
      a.Number[static_cast<std::size_t>(19 + i)] = derivatives ? 1 + i : 0;
      a.Code[static_cast<std::size_t>(19 + i)] = 1.0f;
    }
    auto& r = tables::Orbital_Model_Records(k);
    r = tables::Orbital_Model_Record{};
    r.Radial_Ints = {0, 3, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) r.Local_Frame_Matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
    tables::Scattering_Tables.Atom_Species(k, 1) = -1;
  }
  const int nr = static_cast<int>(d.refl.size());
  auto& D = tables::Run_Dimensions;
  D.MaxREFLX = nr;
  D.MaxPOINT = 2 * nr;
  auto& ra = dimensions::Refinement_Arrays;
  for (auto* a : {&ra.GAM, &ra.FOBS, &ra.SIGM, &ra.GGI, &ra.CCI, &ra.ASFA, &ra.BSFA, &ra.FHASEN, &ra.ALFI, &ra.BETI})
    a->allocate({nr, 1});
  ra.ICOD.allocate({nr, 1});
  ra.REFS.allocate({nr, 6, 1});
  ra.Aux_Arr.allocate({4, nr});
  ra.BK.allocate({D.MaxPOINT, 1});
  ra.DERIV.allocate({200});
  for (int r = 1; r <= nr; ++r) {
    ra.GAM(r, 1) = 0.7f;
    ra.ICOD(r, 1) = 1;
  }
}

void BM_Orbital_SF(benchmark::State& state) {
  const int nat = static_cast<int>(state.range(0)), nops = static_cast<int>(state.range(1));
  const bool derivatives = state.range(2) != 0;
  // Done ahead of the timed loop, so that neither the set-up nor the s2 values below count in the
  // result.
  install(nat, nops, derivatives);
  const auto& refl = data().refl;
  const auto& cell = tables::Phase_Cell[1];
  std::vector<float> s2(refl.size());
  for (std::size_t r = 0; r < refl.size(); ++r) {
    const auto& h = refl[r];
    // q is the quadratic form h GR h, 1/d^2 with the reciprocal metric, and s2 = q / 4 is (sin
    // theta / lambda)^2. For (1, 0, 0) in the 7 A cube q = 1/49 = 0.0204 and s2 = 0.0051.
    float q = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) q += h[static_cast<std::size_t>(i - 1)] * cell.GR(i, j) * h[static_cast<std::size_t>(j - 1)];
    s2[r] = 0.25f * q;
  }
  float sum = 0;
  for (auto _ : state) {
    for (std::size_t r = 0; r < refl.size(); ++r) {
      float R = 0;
      // The run arrays count reflections from 1, while refl counts from 0, hence r + 1.
      magnetic_factors::Calc_Orbital_Magnetic_SF({1, static_cast<int>(r) + 1, 1, nops, nat, 0, 1, refl[r].data(), s2[r]}, R);
      sum += R;
    }
  }
  // Uses the accumulated sum, so that the calls cannot be dropped as having no effect.
  benchmark::DoNotOptimize(sum);
  // The rate is reflections times iterations over elapsed time; kInvert turns it into time per
  // reflection. An iteration of 1 ms over 200 reflections gives 5 us.
  state.counters["per_reflection_us"] =
      benchmark::Counter(static_cast<double>(refl.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
// The product gives 3 x 3 x 2 = 18 cases; a new operator count here also needs a group of that
// size in the data file.
BENCHMARK(BM_Orbital_SF)
    ->ArgsProduct({{1, 4, 16}, {4, 8, 48}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The map of one QUAD atom in P 1 on a 64^3 grid (a = 12.8 A, step 0.2 A).
void BM_Spin_Density_Map(benchmark::State& state) {
  // Comes first because install rebuilds the phase with a 7 A cell and Fou = 0; the lines below
  // then replace those settings and keep just the first of the 4 operators.
  install(1, 4, false);
  auto& ph = tables::Phase_Tables(1);
  ph.Space_Group.Ops.resize(1);
  ph.Space_Group.Multiplicity = 1;
  tables::Phase_Symmetry_Tables(1).Nsym = 1;
  tables::Phase_Symmetry_Tables(1).Cen = 1;
  cell::Set_Cell_Params({12.8f, 12.8f, 12.8f}, {90, 90, 90}, tables::Phase_Cell[1]);
  tables::Job_Controls.Nph = 1;
  tables::Pattern_Tables(1).Fou = 6;
  tables::Run_Dimensions.MaxREFLX = 100000;
  tables::Run_File_Names.File_Code() = "bench_map";
  for (auto _ : state) pattern_files::Write_Spin_Density_File(1, 1, 0, 1);
}
BENCHMARK(BM_Spin_Density_Map)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
