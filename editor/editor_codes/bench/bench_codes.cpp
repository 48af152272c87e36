// The editor's phase symmetry with its code numbering and rebuild, and in the
// same program the refinement's phase symmetry and code stage, on one
// synthetic job built in both models: 16 phases in P 4/m m m with atoms on
// general and special positions, codewords numbered up to 500, Aut on, a
// VARY and a SAME command per phase, a phase of vector pairs; 1 to 7
// patterns and 8 to 830 atoms. Each reports the slots it visits, so that
// the time per slot can be compared (run_bench.py); then each program's
// names of the numbered parameters.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/editor_codes/editor_codes.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_names/editor_names.h"
#include "library/spacegroups/set_spacegroup.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/setup/names/param_names.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

constexpr int n_phases = 16;
namespace em = editor_model;

// Built on the first call and kept, so filling 16 phases for each iteration does not derive the
// group from its symbol again.
const symmetry::SpaceGroup_Type& group() {
  static symmetry::SpaceGroup_Type g = [] {
    symmetry::SpaceGroup_Type s;
    symmetry::Set_SpaceGroup("P 4/m m m", s);
    return s;
  }();
  return g;
}

// Sites: general, x,x,z, 0,0,z, 1/2,1/2,0.
constexpr float sites[4][3] = {{0.11f, 0.23f, 0.37f}, {0.19f, 0.19f, 0.31f}, {0.0f, 0.0f, 0.29f}, {0.5f, 0.5f, 0.0f}};
// Phases are numbered from 1, and the first natoms % 16 of them take one atom more, so the counts
// add up to natoms. With 830 atoms, phases 1 to 14 hold 52 and the last two 51; with 8 atoms,
// phases 9 to 16 are empty.
int atoms_of(int u, int natoms) { return natoms / n_phases + (u <= natoms % n_phases ? 1 : 0); }
// Ten times the parameter number plus a multiplier of 1. k = 0 gives 11 and k = 399 gives 4001; k
// = 400 starts again at 11, so larger jobs share parameters between atoms.
float code_of(int k) { return 10.0f * static_cast<float>(k % 400 + 1) + 1.0f; }
const char* vary = "VARY xyz 0.5";
const char* same = "SAME     FE -0.5";

// Fills the editor's tables with the job that make_refinement_job builds in the other model. A
// value changed in one must be changed in the other, or the two timings no longer describe the
// same work.
void make_editor_job(int npatt, int natoms) {
  em::Editor_Reset_Job_Data();
  editor_codes::Editor_Code_State = {};
  em::Run_Dimensions.NPATT = npatt;
  em::Run_Dimensions.MaxPARAM = 500;
  auto& valx = em::Refinement_Arrays.VALX;
  // Allocated once and kept for later iterations; 501 is one cell more than MaxPARAM.
  if (!valx.allocated()) valx.allocate({501}, 0);
  auto& jc = em::Job_Controls;
  jc.Nph = n_phases;
  jc.Aut = true;
  jc.N_Refined_Params = 500;
  // Both counters run on across the phases. Each atom takes four codewords in turn, x, y, z and
  // then slot 4: atom 1 gets 11, 21, 31, 41, and atom 101 is the first to meet number 1 again.
  int atom = 0, number = 0;
  for (int n = 1; n <= npatt; ++n) em::Pattern_Tables.Pattern_Flags(n) = 1;
  for (int u = 1; u <= n_phases; ++u) {
    em::Phase_Space_Group(u) = group();
    em::Phase_Tables.Nat(u) = atoms_of(u, natoms);
    em::Phase_Tables.Laue(u) = 5;
    em::Phase_Tables.Nvk_Negative(u) = u == 1 ? "Y" : "N";
    em::Phase_Tables.N_Commands(u) = 2;
    em::Phase_Tables.Phase_Commands(1, u) = vary;
    em::Phase_Tables.Phase_Commands(2, u) = same;
    if (u == 1) {
      em::Phase_Tables.Nvk(u) = 1;
      em::Phase_Tables.Prop_Vector(1, 3, u) = 0.5f;
      // A codeword below 10 is a multiplier without a parameter number.
      em::Phase_Tables.Prop_Vector_Code(1, 3, u) = 1.0f;
    }
    for (int n = 1; n <= npatt; ++n) {
      em::Phase_Pattern_Tables.Contribution(u, n) = 1;
      // Numbers 402 to 417 for slot 1 and 422 to 437 for slot 6, by phase. They lie above the 400
      // that the atoms use, and are the same in every pattern, so the patterns share them.
      em::Phase_Pattern_Tables.Phase_Param_Code(u, 1, n) = 4010.0f + static_cast<float>(u) * 10.0f + 1.0f;
      em::Phase_Pattern_Tables.Phase_Param_Code(u, 6, n) = 4210.0f + static_cast<float>(u) * 10.0f + 1.0f;
    }
    for (int j = 0; j < em::Phase_Tables.Nat(u); ++j) {
      ++atom;
      em::Atom_Tables.Atom_Label(atom) = "A" + std::to_string(atom);
      em::Atom_Tables.Typ(atom) = "FE";
      const auto& x = sites[atom % 4];
      for (int k = 1; k <= 3; ++k) {
        // Only the general site is shifted, by at most 0.051 for the 52nd atom of a phase, which
        // keeps it general. The other sites must keep their equal coordinates, zeros and halves
        // exactly, or they would stop being special positions.
        em::Atom_Tables.Atom_Param_Value(k, atom) = x[k - 1] + (atom % 4 == 0 ? 0.001f * static_cast<float>(j) : 0.0f);
        em::Atom_Tables.Atom_Param_Code(k, atom) = code_of(number++);
      }
      em::Atom_Tables.Atom_Param_Code(4, atom) = code_of(number++);
    }
  }
  // Numbers 441 to 460, clear of the phase parameters and still within MaxPARAM.
  for (int n = 1; n <= npatt; ++n)
    for (int s = 1; s <= 20; ++s) em::Pattern_Tables.Global_Param_Code(s, n) = 4400.0f + 10.0f * static_cast<float>(s) + 1.0f;
}

// The same job as make_editor_job in the refinement's tables, with atoms, codewords and commands
// handed out in the same order.
void make_refinement_job(int npatt, int natoms) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = npatt;
  tables::Run_Dimensions.MaxPARAM = 500;
  tables::Control_File_Head.Pattern_Use_Flags.fill(1);
  auto& jc = tables::Job_Controls;
  jc.Nph = n_phases;
  jc.Aut_Switch = true;
  jc.Aut = 1;
  jc.Number_Of_Refined_Parameters = 500;
  int atom = 0, number = 0;
  for (int u = 1; u <= n_phases; ++u) {
    auto& ph = tables::Phase_Tables(u);
    ph.Space_Group = group();
    ph.Nat = atoms_of(u, natoms);
    tables::Phase_Symmetry_Tables(u).Laue_Class_Number = 5;
    ph.Command_Count = 2;
    ph.Command_Lines[1] = vary;
    ph.Command_Lines[2] = same;
    if (u == 1) {
      ph.Nvk_Opposites = "Y";
      ph.Nvk = 1;
      // The first index counts vectors from 1 and the second counts components from 0, so [1][2]
      // is the z component that the editor's table addresses as (1, 3).
      tables::Phase_Line_Tables(u).Vk[1][2] = 0.5f;
      tables::Phase_Line_Tables(u).Vk_Code[1][2] = 1.0f;
    }
    for (int n = 1; n <= npatt; ++n) {
      tables::Phase_Pattern_Tables(u, n).Contribution = 1;
      tables::Phase_Parameters.Code(u, 1, n) = 4010.0f + static_cast<float>(u) * 10.0f + 1.0f;
      tables::Phase_Parameters.Code(u, 6, n) = 4210.0f + static_cast<float>(u) * 10.0f + 1.0f;
    }
    for (int j = 0; j < ph.Nat; ++j) {
      auto& a = tables::Atom_Tables(++atom);
      a.Label = "A" + std::to_string(atom);
      a.Typ = "FE";
      const auto& x = sites[atom % 4];
      for (int k = 0; k < 3; ++k) {
        // Value and Code are filled from index 1, while the site's coordinates count from 0.
        a.Value[static_cast<std::size_t>(k + 1)] = x[k] + (atom % 4 == 0 ? 0.001f * static_cast<float>(j) : 0.0f);
        a.Code[static_cast<std::size_t>(k + 1)] = code_of(number++);
      }
      a.Code[4] = code_of(number++);
    }
  }
  for (int n = 1; n <= npatt; ++n)
    for (int s = 1; s <= 20; ++s) tables::Global_Parameters.Code(s, n) = 4400.0f + 10.0f * static_cast<float>(s) + 1.0f;
  auto& valx = dimensions::Refinement_Arrays.VALX;
  if (!valx.allocated()) valx.allocate({501}, 0);
}

// The cells of the five sets that one split visits.
double slots(int npatt, int natoms) {
  // Converted to double before multiplying. For 7 patterns and 830 atoms this is 112 phase rows, 7
  // global rows and 830 atom rows, each times its slot count. Both programs report this same
  // figure, so their times are divided by the same number.
  return static_cast<double>(n_phases) * npatt * em::N_Phase_Slots + npatt * em::N_Global_Slots +
         static_cast<double>(natoms) * em::N_Atom_Slots;
}

// Times phase symmetry, numbering and codeword rebuild together. The empty recorder discards
// messages, so no output is timed.
void BM_Editor(benchmark::State& state) {
  em::Set_Editor_Message_Recorder([](std::string_view) {});
  const int npatt = static_cast<int>(state.range(0)), natoms = static_cast<int>(state.range(1));
  for (auto _ : state) {
    // The stages rewrite the tables they read, so each iteration needs a fresh job; building it is
    // kept out of the measured time.
    state.PauseTiming();
    make_editor_job(npatt, natoms);
    state.ResumeTiming();
    editor_codes::Editor_Set_Phase_Symmetry(0);
    editor_codes::Editor_Assign_Refinement_Codes();
    editor_codes::Editor_Make_Atom_Codewords();
    benchmark::DoNotOptimize(em::Job_Controls.N_Refined_Params);
  }
  state.counters["slots"] = slots(npatt, natoms);
  // Read after the loop, so it shows the count left by the last iteration.
  state.counters["parameters"] = em::Job_Controls.N_Refined_Params;
}

// The counterpart of BM_Editor: the same three stages in the same order, on the refinement's
// tables.
void BM_Refinement(benchmark::State& state) {
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  const int npatt = static_cast<int>(state.range(0)), natoms = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    make_refinement_job(npatt, natoms);
    state.ResumeTiming();
    control_file::Set_Phase_Symmetry();
    control_file::Assign_Refinement_Codes();
    control_file::Make_Atom_Codewords();
    benchmark::DoNotOptimize(tables::Job_Controls.Number_Of_Refined_Parameters);
  }
  state.counters["slots"] = slots(npatt, natoms);
  state.counters["parameters"] = tables::Job_Controls.Number_Of_Refined_Parameters;
}

// NAMPAR of the numbered job, by each program.
void BM_Editor_Names(benchmark::State& state) {
  em::Set_Editor_Message_Recorder([](std::string_view) {});
  const int npatt = static_cast<int>(state.range(0)), natoms = static_cast<int>(state.range(1));
  make_editor_job(npatt, natoms);
  if (!em::Refinement_Arrays.NAMPAR.allocated()) em::Refinement_Arrays.NAMPAR.allocate({501});
  editor_codes::Editor_Set_Phase_Symmetry(0);
  editor_codes::Editor_Assign_Refinement_Codes();
  for (auto _ : state) editor_names::Editor_Build_Param_Names(editor_codes::Editor_Code_State.Maximum_Lcode);
  state.counters["slots"] = slots(npatt, natoms);
}

// Follows BM_Editor_Names step by step, but takes Maximum_Lcode from the refinement's job
// controls.
void BM_Refinement_Names(benchmark::State& state) {
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  const int npatt = static_cast<int>(state.range(0)), natoms = static_cast<int>(state.range(1));
  make_refinement_job(npatt, natoms);
  if (!dimensions::Refinement_Arrays.NAMPAR.allocated()) dimensions::Refinement_Arrays.NAMPAR.allocate({501});
  control_file::Set_Phase_Symmetry();
  control_file::Assign_Refinement_Codes();
  for (auto _ : state) names::Build_Param_Names(tables::Job_Controls.Maximum_Lcode);
  state.counters["slots"] = slots(npatt, natoms);
}

// The pair order must match range(0) and range(1) in the benchmarks. The first loop varies the
// patterns at 830 atoms, the second the atoms at 7 patterns; 7 and 830 belongs to both series,
// which makes six runs for each benchmark.
void arguments(benchmark::internal::Benchmark* b) {
  for (int npatt : {1, 4, 7}) b->Args({npatt, 830});
  for (int natoms : {8, 100, 400}) b->Args({7, natoms});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Editor)->Apply(arguments);
BENCHMARK(BM_Refinement)->Apply(arguments);
BENCHMARK(BM_Editor_Names)->Apply(arguments);
BENCHMARK(BM_Refinement_Names)->Apply(arguments);

}  // namespace
