// The heaviest pieces of a cycle: the inversion of the normal matrix (n =
// 100, 300, 1000), the sort of a pattern's reflections with every
// per-reflection array carried along (20 000 and 200 000), and the
// reflections contributing to each point (20 000 points, 2 000 reflections,
// and 4x both for the growth).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "refinement/cycle/normal_equations.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/sort_reflections.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// A random symmetric positive definite matrix, column-major n x n.
std::vector<float> spd(int n) {
  // The fixed seed gives the same matrix in each run. The result is g times its transpose plus n
  // on the diagonal; the product alone has no negative eigenvalue, and the added n lifts them all
  // clear of 0, so the inversion does not meet a singular matrix.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> g(static_cast<std::size_t>(n) * n), a(g.size(), 0.0f);
  for (auto& v : g) v = u(rng);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      float s = 0;
      for (int k = 0; k < n; ++k) s += g[static_cast<std::size_t>(i + k * n)] * g[static_cast<std::size_t>(j + k * n)];
      a[static_cast<std::size_t>(i + j * n)] = s + (i == j ? static_cast<float>(n) : 0.0f);
    }
  return a;
}

void BM_Invert_LSQ_Matrix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> a0 = spd(n);
  std::vector<float> b0(static_cast<std::size_t>(n), 1.0f);
  std::vector<float> a = a0, b = b0;
  for (auto _ : state) {
    // The inversion works in place on a and b, so both are restored before each pass, with the
    // clock stopped to keep the copying out of the result.
    state.PauseTiming();
    a = a0;
    b = b0;
    state.ResumeTiming();
    float cond = 0;
    cycle::Invert_LSQ_Matrix(a.data(), n, b.data(), n, cond);
    benchmark::DoNotOptimize(cond);
  }
}
BENCHMARK(BM_Invert_LSQ_Matrix)->Name("invert")->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// Installs a message sink that drops its text, so that screen output does not enter the timings.
void quiet() { run_services::Set_Message_Sink({[](std::string_view) {}, {}}); }

// Builds a job of two phases that share nref reflections at random positions, unsorted. The order
// matters: the old arrays are freed and the tables reset first, and the dimensions are set before
// the allocation that uses them.
void fill_reflections(int nref, int npts, float step) {
  dimensions::Free_Refinement_Arrays();
  tables::Reset_Job_Data();
  tables::Run_Dimensions = {npts, nref, 4, 2000, 1};
  dimensions::Allocate_Refinement_Arrays();
  tables::Job_Controls.Nph = 2;
  tables::Phase_Pattern_Tables(1, 1).Nref = nref / 2;
  tables::Phase_Pattern_Tables(2, 1).Nref = nref - nref / 2;
  auto& R = dimensions::Refinement_Arrays;
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(10.0f, 10.0f + step * static_cast<float>(npts - 1));
  for (int i = 1; i <= nref; ++i) {
    // One byte each for h, k and l, stored with 128 added, so all three are 0 here; above them
    // stands 1 + 8 times the phase, 9 for the first half and 17 for the second.
    R.IREFS(i, 1) = ((1 + 8 * (i <= nref / 2 ? 1 : 2)) * 256 + 128) * 65536 + 128 * 256 + 128;
    R.REFS(i, 1, 1) = 0.05f;
    R.REFS(i, 2, 1) = u(rng);
  }
}

void BM_Sort_Reflections(benchmark::State& state) {
  const int nref = static_cast<int>(state.range(0));
  quiet();
  fill_reflections(nref, 10, 0.01f);
  auto& R = dimensions::Refinement_Arrays;
  std::vector<float> keys(static_cast<std::size_t>(nref));
  for (int i = 1; i <= nref; ++i) keys[static_cast<std::size_t>(i - 1)] = R.REFS(i, 2, 1);
  for (auto _ : state) {
    state.PauseTiming();
    // The sort leaves the positions in order, so the random ones are put back each time; otherwise
    // later passes would time sorted input.
    for (int i = 1; i <= nref; ++i) R.REFS(i, 2, 1) = keys[static_cast<std::size_t>(i - 1)];
    state.ResumeTiming();
    reflections::Sort_Reflections(1, nref, 1000);
  }
  dimensions::Free_Refinement_Arrays();
}
BENCHMARK(BM_Sort_Reflections)->Name("sort")->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_Order_Point_Reflections(benchmark::State& state) {
  const int npts = static_cast<int>(state.range(0)), nref = static_cast<int>(state.range(1));
  quiet();
  // The step shrinks as the points grow, 0.005 for 20000 and 0.00125 for 80000, so the pattern
  // spans about 100 in both cases and the density of reflections depends on nref alone.
  const float step = 0.005f * 20000.0f / static_cast<float>(npts);
  fill_reflections(nref, npts, step);
  auto& P = tables::Pattern_Tables(1);
  P.Npts = npts;
  P.Thmin = 10.0f;
  P.Step = step;
  P.Thmax = 10.0f + step * static_cast<float>(npts - 1);
  P.Wdt = 8.0f;
  auto& R = dimensions::Refinement_Arrays;
  // The abscissas must agree with the Thmin, Step and Thmax set above.
  for (int i = 1; i <= npts; ++i) R.TXV(i, 1) = 10.0f + step * static_cast<float>(i - 1);
  tables::Job_Controls.Nph = 1;  // sorted once here; the timing is the point ranges
  // fill_reflections split the reflections between two phases; with one phase left, all of them
  // are counted under it.
  tables::Phase_Pattern_Tables(1, 1).Nref = nref;
  tables::Phase_Pattern_Tables(2, 1).Nref = 0;
  reflections::Sort_Reflections(1, nref, 1);
  for (auto _ : state) cycle::Order_Point_Reflections(1, npts);
  dimensions::Free_Refinement_Arrays();
}
// The second and third cases each raise one size fourfold, so the growth with points and with
// reflections can be read separately.
BENCHMARK(BM_Order_Point_Reflections)
    ->Name("order_points")
    ->Args({20000, 2000})
    ->Args({80000, 2000})
    ->Args({20000, 8000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
