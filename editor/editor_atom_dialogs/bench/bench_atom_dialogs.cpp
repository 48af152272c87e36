// The nuclear atoms dialog of a phase of N atoms (every atom with betas or
// isotropic, values and codewords filled) opened, filled and read back by
// OK in the headless kit, with the time per atom; and the atom count of
// the first phase raised and lowered by one while the other phases hold
// the rest of 830 atoms, every item of their slots moved.
#include <benchmark/benchmark.h>

#include "editor/editor_atom_dialogs/editor_atom_dialogs.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/editor_model.h"
#include "platform/guikit_session/harness.h"

namespace ad = qv::editor_atom_dialogs;
namespace cc = qv::editor_code_cells;
namespace em = qv::editor_model;

namespace {

void model(const std::vector<int>& nat) {
  em::Editor_Reset_Job_Data();
  em::Run_Dimensions.NPATT = 1;
  em::Job_Controls.Nph = static_cast<int>(nat.size());
  int a = 0;
  for (std::size_t p = 0; p < nat.size(); ++p) {
    em::Phase_Tables.Nat(static_cast<int>(p) + 1) = nat[p];
    for (int j = 1; j <= nat[p]; ++j) {
      ++a;
      em::Atom_Tables.Atom_Label(a) = "A" + std::to_string(j);
      em::Atom_Tables.Typ(a) = "FE";
      em::Atom_Tables.N_type(a) = j % 2 == 0 ? 2 : 0;
      for (int s = 1; s <= 18; ++s) {
        em::Atom_Tables.Atom_Param_Value(s, a) = 0.001f * static_cast<float>(s + j % 100);
        em::Atom_Tables.Atom_Param_Code(s, a) = s % 3 == 0 ? cc::Make_Code_Value(1 + (a * 18 + s) % 400, 1.0f) : 0.0f;
      }
    }
  }
  cc::Note_Codewords_Changed();
}

void BM_Nuclear_Dialog(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qv::guikit_session::test::Harness h(atom_dialogs_resources());
  for (auto _ : state) {
    state.PauseTiming();
    model({n});
    // The codeword counts are built before the dialog opens (the editor
    // builds them once after a load, not per dialog).
    cc::Table_Code_Count(1);
    h.load_script("press 174 1\n");
    state.ResumeTiming();
    ad::Edit_Atoms_Nuclear(1);
  }
  state.counters["per_atom_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Nuclear_Dialog)->Arg(10)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Move_830_Atoms(benchmark::State& state) {
  model({1, 500, 329});
  int nat = 1;
  for (auto _ : state) {
    nat = nat == 1 ? 0 : 1;
    ad::detail::Change_Phase_Atom_Count(1, nat);
  }
}
BENCHMARK(BM_Move_830_Atoms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
