// General_Cost_Function with the Fobs-Fcal term (X-rays, P 21 21 21): the
// full path (every parameter moved), the single-parameter path (one
// coordinate moved) and the calls after a rejected trial (one coordinate
// put back, one of another atom moved), for 100, 1,000 and 10,000
// reflections and 3, 10 and 30 atoms. The inputs follow the formulas that
// compare_numpy.py repeats, so that both time the same cost.
//
// Whole searches: Simanneal_Gen on the cost function as Trevalon runs it,
// the job of examples/structure_search (read from its files) and a job of
// the generated kind above (1,000 reflections, 10 atoms, 30 coordinates).
// Per run: the cost evaluations, how many of them computed everything
// again, and how many followed a rejected trial; the time of one evaluation
// is the counter us_per_eval.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "library/optimisation_sf/alloc_tables.h"
#include "optimiser/annealing/annealing.h"
#include "library/refinement_codes/atom_code_lines.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/structure_files/read_structure.h"
#include "optimiser/structure_optimiser/structure_optimiser.h"
#include "platform/runtime/units.h"

namespace {

using namespace qv;
using namespace qv::structure_optimiser;

const char* species[] = {"Zn", "S", "O", "N", "C"};

double frac(double x) { return x - std::floor(x); }

// Atoms j = 0.. at frac(0.1 + 0.61803 (j + 1) k), k = 1, 2, 3, cycling the species.
void set_up(int n_ref, int n_atoms) {
  Reset_Optimiser_Run();
  auto& run = Optimiser_Run;
  std::string cfl = "Cell 10.0 12.0 14.0 90 90 90\nSpgr P 21 21 21\n";
  std::string vary;  // one line per atom: instruction lines are read to 132 characters
  for (int j = 0; j < n_atoms; ++j) {
    const std::string label = std::string(species[j % 5]) + std::to_string(j + 1);
    cfl += "Atom " + label + " " + species[j % 5];
    for (int k = 1; k <= 3; ++k) cfl += " " + std::to_string(frac(0.1 + 0.61803 * (j + 1) * k));
    cfl += " 0.5 1.0\n";
    vary += "VARY xyz " + label + " 0 1 0.1 1\n";
  }
  cfl += vary + "opti fobs-fcal\nradi xray\n";
  structure_files::File_Lines_Type lines;
  std::size_t start = 0;
  while (start < cfl.size()) {
    const std::size_t end = cfl.find('\n', start);
    lines.Lines.emplace_back(cfl.substr(start, end - start));
    start = end + 1;
  }
  lines.N_Lines = static_cast<int>(lines.Lines.size());
  run.input_lines = lines;
  structure_files::Read_Structure_File("bench.cfl", run.cell, run.space_group, run.atoms, "CFL", std::nullopt, nullptr,
                                       &run.input_lines);
  refinement_codes::Refinable_Vector.Vector_Count = 0;
  refinement_codes::Alloc_Refinable_Vector(11 * n_atoms);
  runtime::Connect_Unit_To_Memory(6);
  Readn_Set_CostFunctPars(run.input_lines);
  refinement_codes::Clear_Refinement_Codes(run.atoms);
  refinement_codes::Read_Atom_Code_Lines(run.input_lines, 1, lines.N_Lines, run.atoms, run.space_group);
  // Reflections h, k, l = 0..29 without the absences of P 21 21 21, by
  // increasing s (ties by h, k, l), the first n_ref; Fobs = 1 + (h + 2k + 3l) mod 7.
  struct R {
    int h, k, l;
    float s;
  };
  std::vector<R> all;
  for (int h = 0; h < 30; ++h)
    for (int k = 0; k < 30; ++k)
      for (int l = 0; l < 30; ++l) {
        if (h + k + l == 0) continue;
        if ((k == 0 && l == 0 && h % 2) || (h == 0 && l == 0 && k % 2) || (h == 0 && k == 0 && l % 2)) continue;
        const float s = 0.5f * std::sqrt(h * h / 100.0f + k * k / 144.0f + l * l / 196.0f);
        all.push_back({h, k, l, s});
      }
  std::stable_sort(all.begin(), all.end(), [](const R& a, const R& b) { return a.s < b.s; });
  reflections::Init_Reflection_List(run.reflections, n_ref);
  double sum = 0;
  for (int i = 0; i < n_ref; ++i) {
    auto& r = run.reflections.Ref[static_cast<std::size_t>(i)];
    r.H = {all[static_cast<std::size_t>(i)].h, all[static_cast<std::size_t>(i)].k, all[static_cast<std::size_t>(i)].l};
    r.S = all[static_cast<std::size_t>(i)].s;
    r.Fobs = 1.0f + static_cast<float>((r.H[0] + 2 * r.H[1] + 3 * r.H[2]) % 7);
    sum += r.Fobs;
  }
  Observation_Data.observed_sum = static_cast<float>(sum);
  optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view());
  runtime::Close_Unit(6);
  if (refinement_codes::Refinable_Vector.Vector_Count != 3 * n_atoms) std::abort();
}

std::vector<float> values() {
  const auto& rv = refinement_codes::Refinable_Vector;
  return {rv.Vector_Values.begin(), rv.Vector_Values.begin() + rv.Vector_Count};
}

void BM_Full_Path(benchmark::State& state) {
  set_up(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<float> a = values(), b = a;
  for (float& x : b) x = static_cast<float>(frac(x + 0.01));
  float cost = 0;
  General_Cost_Function(a, cost);
  bool flip = false;
  for (auto _ : state) {
    General_Cost_Function(flip ? a : b, cost);
    flip = !flip;
    benchmark::DoNotOptimize(cost);
  }
  if (Last_Cost_Path() != Cost_Path::Full) state.SkipWithError("not the full path");
}

void BM_Single_Path(benchmark::State& state) {
  set_up(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<float> v = values();
  float cost = 0;
  General_Cost_Function(v, cost);
  const float x0 = v[0];
  bool flip = false;
  for (auto _ : state) {
    v[0] = flip ? x0 : static_cast<float>(frac(x0 + 0.01));
    General_Cost_Function(v, cost);
    flip = !flip;
    benchmark::DoNotOptimize(cost);
  }
  if (Last_Cost_Path() != Cost_Path::Coordinates) state.SkipWithError("not the single-parameter path");
}

// The calls after rejected trials: each puts back the coordinate that the
// previous call moved and moves one of another atom, as the annealing hands
// them over; the counter full is the share of calls that computed
// everything again.
void BM_Rejected_Path(benchmark::State& state) {
  set_up(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<float> v = values();
  float cost = 0;
  General_Cost_Function(v, cost);
  const float x0 = v[0], x1 = v[3];  // x of the first and of the second atom
  bool flip = false;
  std::int64_t calls = 0, full = 0;
  for (auto _ : state) {
    v[0] = flip ? x0 : static_cast<float>(frac(x0 + 0.01));
    v[3] = flip ? static_cast<float>(frac(x1 + 0.01)) : x1;
    General_Cost_Function(v, cost);
    flip = !flip;
    benchmark::DoNotOptimize(cost);
    ++calls;
    full += Last_Cost_Path() == Cost_Path::Full;
  }
  state.counters["full"] = calls > 0 ? static_cast<double>(full) / static_cast<double>(calls) : 0.0;
}

// One whole search of the job set up in the run data, with the conditions
// given; the counters of the calls as described at the top.
void whole_search(benchmark::State& state, const annealing::Anneal_Conditions_Type& conditions) {
  namespace an = annealing;
  auto& rv = refinement_codes::Refinable_Vector;
  const int n = rv.Vector_Count;
  const std::vector<float> start = values();
  std::vector<float> last = start;
  std::int64_t calls = 0, full = 0, after_rejection = 0;
  const an::Cost_Function_Callback cost = [&](std::span<const float> v, float& c) {
    int moved = 0;
    for (int i = 0; i < n; ++i)
      moved += std::fabs(v[static_cast<std::size_t>(i)] - last[static_cast<std::size_t>(i)]) > 1.0e-5f;
    after_rejection += moved == 2;  // the rejected trial put back and the next one
    std::copy_n(v.begin(), n, last.begin());
    General_Cost_Function(v, c);
    ++calls;
    full += Last_Cost_Path() == Cost_Path::Full;
  };
  constexpr int listing = 41;
  std::int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int u : {6, listing}) {
      runtime::Close_Unit(u);
      runtime::Connect_Unit_To_Memory(u);
    }
    std::copy(start.begin(), start.end(), rv.Vector_Values.begin());
    last = start;
    Cost_Setup.primed = false;
    an::Anneal_Conditions_Type c = conditions;
    an::Anneal_State_Type s;
    const lib::Matrix_View<const float> bounds(rv.Vector_Bounds.data(), 3, n);
    an::Set_Anneal_State(n, std::span<const int>(rv.Vector_Conditions.data(), static_cast<std::size_t>(n)), bounds,
                         std::span<const an::Vector_Name_Text>(rv.Vector_Names.data(), static_cast<std::size_t>(n)),
                         start, s);
    state.ResumeTiming();
    an::Simanneal_Gen(cost, c, s, listing);
    benchmark::DoNotOptimize(s.cost);
    ++runs;
  }
  for (int u : {6, listing}) runtime::Close_Unit(u);
  if (an::Anneal_Error_State.flag) state.SkipWithError("the annealing refused the job");
  const auto per_run = [&](std::int64_t k) { return static_cast<double>(k) / static_cast<double>(runs); };
  state.counters["evals"] = per_run(calls);
  state.counters["full"] = per_run(full);
  state.counters["rejections"] = per_run(after_rejection);
  state.counters["us_per_eval"] = benchmark::Counter(static_cast<double>(calls) * 1.0e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The structure-search example as Trevalon reads it: 247 |F|, three atoms,
// nine coordinates, 80 temperatures of 30 cycles.
void BM_Whole_Search_Example(benchmark::State& state) {
  Reset_Optimiser_Run();
  auto& run = Optimiser_Run;
  const std::string dir = QV_STRUCTURE_SEARCH_DIR;
  runtime::Connect_Unit_To_Memory(6);
  structure_files::Read_Structure_File(dir + "/zso.cfl", run.cell, run.space_group, run.atoms, "CFL", std::nullopt,
                                       nullptr, &run.input_lines);
  refinement_codes::Refinable_Vector.Vector_Count = 0;
  refinement_codes::Alloc_Refinable_Vector(11 * run.atoms.N_Atoms);
  Readn_Set_CostFunctPars(run.input_lines);
  refinement_codes::Clear_Refinement_Codes(run.atoms);
  refinement_codes::Read_Atom_Code_Lines(run.input_lines, 1, run.input_lines.N_Lines, run.atoms, run.space_group);
  Read_Intensity_Observations(dir + "/zso.hkl", run.cell, run.space_group, true, run.reflections);
  optimisation_sf::Alloc_Strf_Tables(run.reflections, run.atoms, run.space_group, run.radiation.view());
  annealing::Anneal_Conditions_Type c;
  annealing::Set_Anneal_Conditions(run.input_lines, c);
  runtime::Close_Unit(6);
  if (Observations_Error_State.flag || annealing::Anneal_Error_State.flag || run.reflections.NRef != 247 ||
      refinement_codes::Refinable_Vector.Vector_Count != 9) {
    state.SkipWithError("the example job did not read");
    return;
  }
  whole_search(state, c);
}

// The generated job of 1,000 reflections and 10 atoms: 30 temperatures of 10
// cycles from a random start, falling from 10 by 0.8.
void BM_Whole_Search_Generated(benchmark::State& state) {
  set_up(1000, 10);
  annealing::Anneal_Conditions_Type c;
  c.T_ini = 10.0f;
  c.anneal = 0.8f;
  c.num_temps = 30;
  c.nm_cycl = 10;
  c.accept = 1.0e-6f;
  c.seed = 3;
  whole_search(state, c);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : {100, 1000, 10000})
    for (int a : {3, 10, 30}) b->Args({n, a});
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_Full_Path)->Apply(sizes);
BENCHMARK(BM_Single_Path)->Apply(sizes);
BENCHMARK(BM_Rejected_Path)->Apply(sizes);
BENCHMARK(BM_Whole_Search_Example)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Whole_Search_Generated)->Unit(benchmark::kMillisecond)->Iterations(5);
