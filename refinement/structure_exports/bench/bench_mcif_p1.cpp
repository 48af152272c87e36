// The duplicate removal of the P1 magnetic CIF on 10^3, 10^4 and 10^5
// images (a quarter of them with a near copy), and the whole writer on a
// phase whose expansion gives about as many images (atoms x 8 operators x
// the inversion x the 16 translations of a 2 x 2 x 4 magnetic cell), its file
// in the system's temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "library/spacegroups/symop_text.h"
#include "library/structure/cell.h"
#include "refinement/structure_exports/mcif_p1.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

// The images of compare_scipy.py: x_i = frac(i g) with three irrational
// steps, and every fourth one followed by a copy 0.0003 away along each axis.
std::vector<std::array<float, 3>> images(int n) {
  std::vector<std::array<float, 3>> x;
  x.reserve(static_cast<std::size_t>(n));
  const double g[3] = {0.6180339887498949, 0.4142135623730951, 0.7320508075688772};
  for (int i = 0; x.size() < static_cast<std::size_t>(n); ++i) {
    std::array<float, 3> p{};
    for (int c = 0; c < 3; ++c) {
      const double v = static_cast<double>(i) * g[c];
      p[c] = static_cast<float>(v - std::floor(v));
    }
    x.push_back(p);
    if (i % 4 == 0 && x.size() < static_cast<std::size_t>(n)) x.push_back({p[0] + 3e-4f, p[1] + 3e-4f, p[2] + 3e-4f});
  }
  return x;
}

void BM_Remove_Duplicates(benchmark::State& state) {
  const auto x = images(static_cast<int>(state.range(0)));
  std::vector<char> active;
  for (auto _ : state) {
    structure_exports::Remove_Duplicate_Images(x, active);
    benchmark::DoNotOptimize(active.data());
  }
  state.counters["images"] = static_cast<double>(x.size());
  state.counters["kept"] = static_cast<double>(std::count(active.begin(), active.end(), 1));
}
BENCHMARK(BM_Remove_Duplicates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A phase in P m m m (8 operators, the inversion apart) with k = (1/2, 1/2,
// 1/4): nat atoms give nat x 8 x 16 images.
void phase(int nat) {
  tables::Reset_Job_Data();
  tables::Job_Controls.Nph = 1;
  tables::Run_File_Names.File_Code() = (std::filesystem::temp_directory_path() / "qv_bench_mcif").string();
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 1;
  ph.Spg_Symbol = "P m m m";
  ph.Nat = nat;
  ph.Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.5f, 0.5f, 0.25f};
  cell::Set_Cell_Params({4, 5, 6}, {90, 90, 90}, tables::Phase_Cell[1], "A");
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.Nsym = 4;
  sym.Cen = 2;
  ph.Space_Group.Ops.clear();
  for (const char* t : {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}) {
    symmetry::Symmetry_Operator_Type op;
    symmetry::Read_SymOp_String(t, 1, op.Rotation, &op.Translation);
    ph.Space_Group.Ops.push_back(op);
  }
  for (int s = 1; s <= 4; ++s) sym.Mag_Index[static_cast<std::size_t>(s)][1] = 1;
  const auto x = images(nat);
  for (int i = 1; i <= nat; ++i) {
    auto& a = tables::Atom_Tables(i);
    a.Label = "Fe" + std::to_string(i % 100);
    a.Typ = "MFE3";
    a.N_t = 1;
    a.Mag = 1;
    for (int c = 0; c < 3; ++c) a.Value[static_cast<std::size_t>(1 + c)] = x[static_cast<std::size_t>(i - 1)][c];
    a.Value[8] = 2.0f;
  }
}

void BM_Write_MCIF_P1(benchmark::State& state) {
  const int nat = static_cast<int>(state.range(0)) / 128;
  phase(nat);
  for (auto _ : state) structure_exports::Write_MCIF_P1(1, 0);
  state.counters["images"] = static_cast<double>(nat) * 128.0;
}
BENCHMARK(BM_Write_MCIF_P1)->Arg(1024)->Arg(10240)->Arg(102400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
