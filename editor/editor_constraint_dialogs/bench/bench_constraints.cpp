// The opening of the constraints dialog without its window: the numbering,
// the names of the refined parameters, the four name lists and the four
// relation listings with their members, on a model of 16 phases and 7
// patterns with 1000 refined parameters of which 200 numbers are shared by
// two codewords, and 10 to 830 atoms. Each run reports the codeword slots
// the listings visit, so that the time per slot can be compared between
// the model sizes.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_codes/code_state.h"
#include "editor/editor_constraint_dialogs/constraints_dialog.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_names/param_names.h"

using namespace qv;

namespace {

namespace em = editor_model;
constexpr int Phases = 16, Patterns = 7, Refined = 1000, Shared = 200;

void make_model(int natoms) {
  em::Editor_Reset_Job_Data();
  editor_codes::Editor_Code_State = {};
  em::Run_Dimensions.MaxPOINT = 10;
  em::Run_Dimensions.MaxREFLX = 10;
  em::Run_Dimensions.MaxOVERL = 10;
  em::Run_Dimensions.MaxPARAM = 2000;
  em::Run_Dimensions.NPATT = Patterns;
  em::Editor_Free_Refinement_Arrays();
  em::Editor_Allocate_Refinement_Arrays();
  em::Job_Controls.Nph = Phases;
  em::Job_Controls.Aut = false;
  for (int p = 1; p <= Patterns; ++p) em::Pattern_Tables.Pattern_Flags(p) = 1;
  int atom = 0;
  for (int u = 1; u <= Phases; ++u) {
    const int nat = natoms / Phases + (u <= natoms % Phases ? 1 : 0);
    em::Phase_Tables.Nat(u) = nat;
    em::Phase_Tables.Spg_Symbol(u) = "P 1";
    em::Phase_Tables.Nvk_Negative(u) = "N";
    for (int p = 1; p <= Patterns; ++p) {
      em::Phase_Pattern_Tables.Contribution(u, p) = 1;
      for (int k = 1; k <= 6; ++k) em::Phase_Pattern_Tables.Cell_Params(u, k, p) = k <= 3 ? 5.0f : 90.0f;
    }
    for (int i = 1; i <= nat; ++i) {
      ++atom;
      em::Atom_Tables.Atom_Label(atom) = "A" + std::to_string(i);
      em::Atom_Tables.Typ(atom) = "C";
      for (int k = 0; k < 3; ++k) em::Atom_Tables.Atom_Param_Value(k + 1, atom) = 0.1f + 0.01f * static_cast<float>(i % 50);
    }
  }
  // Codeword places: atom slots 1..4, then profile slots 2..30 of every
  // phase and pattern, then global slots 1..30; numbers 1..1000 and the
  // first 200 numbers once more.
  int placed = 0;
  const auto number = [&]() {
    const int n = placed < Refined ? placed + 1 : (placed - Refined) % Shared + 1;
    ++placed;
    return editor_code_cells::Make_Code_Value(n, 1.0f);
  };
  for (int a = 1; a <= atom && placed < Refined + Shared; ++a)
    for (int s = 1; s <= 4 && placed < Refined + Shared; ++s) em::Atom_Tables.Atom_Param_Code(s, a) = number();
  for (int p = 1; p <= Patterns && placed < Refined + Shared; ++p)
    for (int u = 1; u <= Phases && placed < Refined + Shared; ++u)
      for (int s = 2; s <= 30 && placed < Refined + Shared; ++s)
        em::Phase_Pattern_Tables.Phase_Param_Code(u, s, p) = number();
  for (int p = 1; p <= Patterns && placed < Refined + Shared; ++p)
    for (int s = 1; s <= 30 && placed < Refined + Shared; ++s) em::Pattern_Tables.Global_Param_Code(s, p) = number();
  editor_code_cells::Note_Codewords_Changed();
}

void install_names() {
  namespace en = editor_names;
  using Name = runtime::Fixed_Text<20>;
  editor_code_cells::Install_Param_Name_Routines(
      {[](int i, int p) { Name n; en::Editor_Global_Param_Name(i, p, n.ref()); return std::string(n.trimmed()); },
       [](int a, int i, int k) { Name n; en::Editor_Atom_Param_Name(a, i, k, n.ref()); return std::string(n.trimmed()); },
       [](int k, int i, int p) { Name n; en::Editor_Profile_Param_Name(k, i, p, n.ref()); return std::string(n.trimmed()); },
       [](int k, int v, int j) { Name n; en::Editor_Pvk_Param_Name(k, v, j, n.ref()); return std::string(n.trimmed()); }});
}

void BM_Open_Constraints(benchmark::State& state) {
  const int natoms = static_cast<int>(state.range(0));
  install_names();
  make_model(natoms);
  int relations = 0;
  for (auto _ : state) {
    const int n = editor_constraint_dialogs::Prepare_Constraint_Lists();
    benchmark::DoNotOptimize(n);
    relations = 0;
    for (const char* mode : {"glb", "xl", "par", "nvk"})
      relations += editor_constraint_dialogs::Constraint_Page_Of(mode).Count;
    editor_constraint_dialogs::Release_Constraint_Lists();
  }
  // The slots the listings visit: every atom slot, every phase-and-pattern
  // and global slot.
  const double slots = 64.0 * natoms + 1800.0 * Phases * Patterns + 300.0 * Patterns;
  state.counters["relations"] = relations;
  state.counters["ns_per_slot"] = benchmark::Counter(slots, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_Open_Constraints)->Arg(10)->Arg(830)->Unit(benchmark::kMillisecond);

}  // namespace
