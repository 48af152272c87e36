// The atoms grids of a full model (16 phases, 830 atoms, 7 patterns) filled
// through Put_Grid_Param_Cell with the status of every value: from the
// count table, and from the scan per value; and the time per shown value
// from a model of 10 atoms to one of 830.
#include <benchmark/benchmark.h>

#include <random>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/editor_model.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit_session/harness.h"

const qv::guikit::Resource_Set& code_grid_resources();

namespace cc = qv::editor_code_cells;
namespace em = qv::editor_model;

namespace {

int fill_model(int atoms) {
  em::Editor_Reset_Job_Data();
  em::Run_Dimensions.NPATT = 7;
  em::Job_Controls.Nph = 16;
  std::mt19937 rng(5);
  int left = atoms;
  for (int p = 1; p <= 16; ++p) {
    const int n = p == 16 ? left : atoms / 16;
    em::Phase_Tables.Nat(p) = n;
    left -= n;
  }
  for (int a = 1; a <= atoms; ++a)
    for (int k = 1; k <= 11; ++k) em::Atom_Tables.Atom_Param_Code(k, a) = cc::Make_Code_Value(1 + static_cast<int>(rng() % 500), 1.0f);
  for (int q = 1; q <= 7; ++q)
    for (int p = 1; p <= 16; ++p)
      for (int k = 1; k <= 40; ++k) em::Phase_Pattern_Tables.Phase_Param_Code(p, k, q) = cc::Make_Code_Value(1 + static_cast<int>(rng() % 500), 1.0f);
  cc::Note_Codewords_Changed();
  return atoms;
}

// One atoms grid of up to 500 rows, 11 values a row (two columns each).
void fill_grids(int atoms, bool table) {
  int row = 0;
  for (int a = 1; a <= atoms; ++a) {
    row = row % 4 + 1;
    for (int k = 1; k <= 11; ++k) {
      const float c = em::Atom_Tables.Atom_Param_Code(k, a);
      std::string status;
      if (table) status = cc::Code_Status(c);
      else {
        int n = 0;
        float m = 0;
        cc::Split_Code_Value(c, n, m);
        status = cc::Scan_Code_Count(n) >= 2 ? "refco" : "refin";
      }
      cc::Put_Grid_Param_Cell(1001, 1 + 2 * ((k - 1) % 2), row, em::Atom_Tables.Atom_Param_Value(k, a), status,
                              "(f10.5)");
    }
  }
}

void BM_Fill(benchmark::State& state) {
  qv::guikit_session::test::Harness h(code_grid_resources());
  qv::guikit::dialog_load(900);
  const int atoms = fill_model(static_cast<int>(state.range(0)));
  // Mode 0: the scan per value; 1: the count table rebuilt for every fill
  // (a dialog opening on a model just changed); 2: the table built once.
  const int mode = static_cast<int>(state.range(1));
  for (auto _ : state) {
    if (mode == 1) cc::Note_Codewords_Changed();
    fill_grids(atoms, mode != 0);
  }
  state.counters["per_value_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * atoms * 11,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

}  // namespace

BENCHMARK(BM_Fill)
    ->Args({10, 2})
    ->Args({830, 2})
    ->Args({10, 1})
    ->Args({830, 1})
    ->Args({10, 0})
    ->Args({830, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
