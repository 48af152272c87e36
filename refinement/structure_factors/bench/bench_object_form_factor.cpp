// Google Benchmark of the object and SASH form factors over 10^4 reflections,
// derivatives off and on (the numpy/scipy reference of the same formulas is
// timed on the same input by compare_objects.py).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/structure_factors/object_form_factor.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

constexpr int N_Reflections = 10000;

struct Input {
  std::vector<float> s2, h;
};

// Indices and s2 of 10^4 reflections of the cubic cell a = 5 (h, k, l from
// a fixed walk), the same as compare_objects.py builds.
const Input& input() {
  // Built on the first call and kept, so all benchmarks share one input and pointers into it stay
  // valid.
  static const Input in = [] {
    Input r;
    for (int i = 0; i < N_Reflections; ++i) {
      // h runs fastest from -8 to 8, k steps every 17 reflections from -9 to 9, and l every 323
      // from 1 to 11. As l is at least 1, (0, 0, 0) never occurs. The walk repeats after 3553
      // reflections.
      const float h = float(i % 17 - 8), k = float((i / 17) % 19 - 9), l = float((i / 323) % 11 + 1);
      r.h.insert(r.h.end(), {h, k, l});
      // This is (h² + k² + l²) / (4 a²) with a = 5. The first reflection, (-8, -9, 1), gives 146 /
      // 100 = 1.46.
      r.s2.push_back((h * h + k * k + l * l) / 100.0f);
    }
    return r;
  }();
  return in;
}

// The resets come first because everything after them fills the tables they clear. The phase has
// one atom, whose type selects the form factor.
void setup(const char* typ, bool derivatives) {
  tables::Reset_Job_Data();
  structure_factors::Reset_Object_Form_Factors();
  tables::Job_Controls.Number_Of_Refined_Parameters = derivatives ? 1 : 0;
  auto& e = tables::Scattering_Tables(1, 1);
  const float fe[9] = {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f};
  // Coeff is filled from index 1, so fe[0] goes to Coeff[1].
  for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = fe[i];
  e.Real1 = -1.179f;
  e.Real2 = 3.204f;
  cell::Set_Cell_Params({5, 5, 5}, {90, 90, 90}, tables::Phase_Cell[1], "A");
  // The diagonal is 1 / 5, so it must change together with the cell edge set above and the divisor
  // in input().
  tables::Phase_Matrix_Tables[1].Orth_Cr_Copy = {{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  tables::Phase_Tables(1).Nat = 1;
  auto& a = tables::Atom_Tables(1);
  a = tables::Atom_Entry{};
  a.Label = "Obj1";
  a.Typ = typ;
  a.Spc = 1;
  // With derivatives on, all these slots point to parameter 1, which agrees with the parameter
  // count of one set above.
  for (int s = 19; s <= 64; ++s) a.Number[static_cast<std::size_t>(s)] = derivatives ? 1 : 0;
  const float v[13] = {0.9f, 0.7f, 0.5f, 1.4f, 0.4f, 0.6f, 0.0f, 0.3f, 0.9f, -0.4f, 0.6f, 0.3f, 0.1f};
  for (int s = 19; s <= 31; ++s) a.Value[static_cast<std::size_t>(s)] = v[s - 19];
  if (std::string_view(typ) == "SPHE") a.Value[21] = 1.0f;
  if (std::string_view(typ) == "SASH") {
    // l up to 6 with the twelve terms a model holds.
    auto& rec = tables::SASH_Records[1];
    rec.Type = "ylmp";
    rec.N = 12;
    const int t[12][3] = {{0, 0, 1}, {1, 1, 1}, {2, 0, 1}, {2, 2, -1}, {3, 1, 1}, {3, 3, -1},
                          {4, 0, 1}, {4, 2, 1}, {5, 1, -1}, {5, 5, 1}, {6, 0, 1}, {6, 4, -1}};
    // Must follow the loop that copies v: the coefficients 0.1 to 1.2 go to slots 21 to 32 and
    // replace what v put in 21 to 31. Entries, like the slots, is filled from index 1.
    for (int i = 0; i < 12; ++i) {
      rec.Entries[static_cast<std::size_t>(i + 1)] = {t[i][0], t[i][1], t[i][2]};
      a.Value[static_cast<std::size_t>(21 + i)] = 0.1f * float(i + 1);
    }
  }
}

void run(benchmark::State& state, const char* typ, bool sash) {
  const bool derivatives = state.range(0) != 0;
  setup(typ, derivatives);
  // Fetched before the timed loop, so building the reflections is not measured.
  const Input& in = input();
  // Sized so that slot numbers up to 64 are valid indices.
  float dfr[65], dfi[65];
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < N_Reflections; ++i) {
      float fr, fi;
      // Null derivative pointers go with a parameter count of 0, so setup and this call must get
      // the same flag.
      structure_factors::Object_Form_Factor_Dispatch(sash, 1, 1, -1, 1, in.s2[static_cast<std::size_t>(i)],
                                                     &in.h[3 * static_cast<std::size_t>(i)], fr, fi,
                                                     derivatives ? dfr : nullptr, derivatives ? dfi : nullptr);
      sum += fr + fi;
    }
    // Using the sum keeps the compiler from removing the calls as dead code.
    benchmark::DoNotOptimize(sum);
  }
  state.counters["reflections_per_s"] =
      benchmark::Counter(double(N_Reflections) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

static void BM_SASH(benchmark::State& s) { run(s, "SASH", true); }
static void BM_SPHS(benchmark::State& s) { run(s, "SPHS", false); }
static void BM_SPHE(benchmark::State& s) { run(s, "SPHE", false); }
static void BM_ELLI(benchmark::State& s) { run(s, "ELLI", false); }
static void BM_CYLI(benchmark::State& s) { run(s, "CYLI", false); }
static void BM_PARA(benchmark::State& s) { run(s, "PARA", false); }
// Arg 0 runs without derivatives and Arg 1 with them; run reads the value through state.range(0).
BENCHMARK(BM_SASH)->Arg(0)->Arg(1);
BENCHMARK(BM_SPHS)->Arg(0)->Arg(1);
BENCHMARK(BM_SPHE)->Arg(0)->Arg(1);
BENCHMARK(BM_ELLI)->Arg(0)->Arg(1);
BENCHMARK(BM_CYLI)->Arg(0)->Arg(1);
BENCHMARK(BM_PARA)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
