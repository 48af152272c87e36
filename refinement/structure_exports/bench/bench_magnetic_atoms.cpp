// The magnetic-atoms file of a non-magnetic F m -3 m phase with Jdi 2 (the
// whole cell of every atom) for 10, 100 and 800 atoms (the run tables hold
// 830 in all) at the positions of
// compare_cctbx.py, its file in the system's temporary folder; the counter
// "images" is the number of positions written.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "refinement/structure_exports/magnetic_atoms_file.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

void phase(int nat) {
  tables::Reset_Job_Data();
  tables::Job_Controls.Nph = 1;
  const std::string dir = std::filesystem::temp_directory_path().string();
  tables::Run_File_Names.File_Code() = dir + "/qv_bench_atm";
  auto& ph = tables::Phase_Tables(1);
  ph.Spg_Symbol = "F m -3 m";
  symmetry::Set_SpaceGroup("F m -3 m", ph.Space_Group);
  ph.Jbt = 0;
  ph.Jdi = 2;
  ph.Nat = nat;
  auto& S = tables::Phase_Symmetry_Tables(1);
  S.Nsym = ph.Space_Group.Num_Reduced_Ops;
  S.Cen = std::max(1, ph.Space_Group.Centrosymmetry);
  cell::Set_Cell_Params({12, 12, 12}, {90, 90, 90}, tables::Phase_Cell[1], "A");
  const double g[3] = {0.6180339887498949, 0.4142135623730951, 0.7320508075688772};
  for (int i = 1; i <= nat; ++i) {
    auto& a = tables::Atom_Tables(i);
    a = {};
    a.Label = "A" + std::to_string(i);
    for (int c = 0; c < 3; ++c) {
      const double v = static_cast<double>(i) * g[c];
      a.Value[static_cast<std::size_t>(1 + c)] = static_cast<float>(v - std::floor(v));
    }
  }
}

void BM_Magnetic_Atoms_File(benchmark::State& state) {
  const int nat = static_cast<int>(state.range(0));
  phase(nat);
  for (auto _ : state) structure_exports::Write_Magnetic_Atoms_File(1, 0);
  std::ifstream in(std::string(tables::Run_File_Names.File_Code().trimmed()) + "1.atm");
  long lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  state.counters["images"] = static_cast<double>(lines - 3);
}
BENCHMARK(BM_Magnetic_Atoms_File)->Arg(10)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
