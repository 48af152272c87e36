// The phase symmetry set-up and the set-up's code stage (Assign, Make,
// Assign, Flag_Fixed_Structures) on synthetic jobs: 16 phases in P 4/m m m
// with atoms on general and special positions, codewords numbered up to 500,
// Aut on, 1 to 80 patterns and 100 to 830 atoms. The time should grow with
// the slots visited (1800 per phase and pattern), not with slots x numbers.
#include <benchmark/benchmark.h>

#include "library/spacegroups/set_spacegroup.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

constexpr int n_phases = 16;

// Rebuilds the whole job from a reset. It must run before each timed pass, because the code stage
// works on the tables in place.
void make_job(int npatt, int natoms) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = npatt;
  tables::Run_Dimensions.MaxPARAM = 500;
  tables::Control_File_Head.Pattern_Use_Flags.fill(1);
  auto& jc = tables::Job_Controls;
  jc.Nph = n_phases;
  jc.Aut_Switch = true;
  jc.Aut = 1;
  jc.Number_Of_Refined_Parameters = 500;
  // Built once and copied into the phases, so the symbol is not worked out again for each
  // iteration.
  static symmetry::SpaceGroup_Type g = [] {
    symmetry::SpaceGroup_Type s;
    symmetry::Set_SpaceGroup("P 4/m m m", s);
    return s;
  }();
  // Sites: general, x,x,z, 0,0,z, 1/2,1/2,0.
  const float sites[4][3] = {{0.11f, 0.23f, 0.37f}, {0.19f, 0.19f, 0.31f}, {0.0f, 0.0f, 0.29f}, {0.5f, 0.5f, 0.0f}};
  int atom = 0, number = 0;
  // Codewords run 11, 21, ... 4001 and then start again at 11, so numbers 1 to 400 are shared once
  // they are used up.
  auto next = [&] { return 10.0f * static_cast<float>(number++ % 400 + 1) + 1.0f; };
  for (int u = 1; u <= n_phases; ++u) {
    auto& ph = tables::Phase_Tables(u);
    ph.Space_Group = g;
    // The remainder goes to the first phases: 830 atoms give 52 to phases 1 to 14 and 51 to the
    // last two.
    ph.Nat = natoms / n_phases + (u <= natoms % n_phases ? 1 : 0);
    // Class 5 is 4/mmm, which must agree with the space group above.
    tables::Phase_Symmetry_Tables(u).Laue_Class_Number = 5;
    for (int n = 1; n <= npatt; ++n) {
      tables::Phase_Pattern_Tables(u, n).Contribution = 1;
      // Phase codes lie above the atoms' 400 numbers: slot 1 uses 402 to 417 and slot 6 uses 422
      // to 437, the same in every pattern.
      tables::Phase_Parameters.Code(u, 1, n) = 4010.0f + static_cast<float>(u) * 10.0f + 1.0f;
      tables::Phase_Parameters.Code(u, 6, n) = 4210.0f + static_cast<float>(u) * 10.0f + 1.0f;
    }
    for (int j = 0; j < ph.Nat; ++j) {
      auto& a = tables::Atom_Tables(++atom);
      a.Label = "A" + std::to_string(atom);
      a.Typ = "FE";
      const auto& x = sites[atom % 4];
      for (int k = 0; k < 3; ++k) {
        // Only general positions are shifted from atom to atom; a shift would take the others off
        // their special positions.
        a.Value[static_cast<std::size_t>(k + 1)] = x[k] + (atom % 4 == 0 ? 0.001f * static_cast<float>(j) : 0.0f);
        a.Code[static_cast<std::size_t>(k + 1)] = next();
      }
      // Each atom takes four numbers, so 100 atoms use each of the 400 exactly once and larger
      // jobs share them.
      a.Code[4] = next();
    }
  }
  // The global codes take numbers 441 to 460, clear of the phase codes and below MaxPARAM.
  for (int n = 1; n <= npatt; ++n)
    for (int s = 1; s <= 20; ++s) tables::Global_Parameters.Code(s, n) = 4400.0f + 10.0f * static_cast<float>(s) + 1.0f;
  auto& valx = dimensions::Refinement_Arrays.VALX;
  // make_job runs once an iteration, so the array is allocated the first time only.
  if (!valx.allocated()) valx.allocate({501}, 0);
}

void code_stage() {
  control_file::Set_Phase_Symmetry();
  control_file::Assign_Refinement_Codes();
  control_file::Make_Atom_Codewords();
  // The second assignment works on the codewords that Make_Atom_Codewords has left.
  control_file::Assign_Refinement_Codes();
  control_file::Flag_Fixed_Structures();
}

void BM_SymmetryAndCodes(benchmark::State& state) {
  // Messages are swallowed so that output does not count in the time.
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  const int npatt = static_cast<int>(state.range(0)), natoms = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    make_job(npatt, natoms);
    state.ResumeTiming();
    code_stage();
    benchmark::DoNotOptimize(tables::Job_Controls.Number_Of_Refined_Parameters);
  }
  // The amount of work to set the time against: 16 phases, 80 patterns and 1800 slots make
  // 2,304,000. The cast comes first, so the product is formed in double.
  state.counters["phase_slots"] = static_cast<double>(n_phases) * npatt * tables::N_Phase_Slots;
  state.counters["parameters"] = tables::Job_Controls.Number_Of_Refined_Parameters;
}
// The arguments are patterns, then atoms; the rows vary one while the other stays fixed.
BENCHMARK(BM_SymmetryAndCodes)
    ->Args({1, 830})
    ->Args({10, 830})
    ->Args({80, 830})
    ->Args({80, 100})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

// The code stage alone (the tables read afresh each time).
void BM_CodeStage(benchmark::State& state) {
  // Unlike the benchmark above, Set_Phase_Symmetry is not run, so the stage sees only the symmetry
  // data that make_job stored.
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  const int npatt = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    make_job(npatt, 830);
    state.ResumeTiming();
    control_file::Assign_Refinement_Codes();
    control_file::Make_Atom_Codewords();
    control_file::Assign_Refinement_Codes();
    control_file::Flag_Fixed_Structures();
  }
}
BENCHMARK(BM_CodeStage)->Arg(1)->Arg(10)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace
