// Generate_Reflections for a P 1 21/c 1 cell of 20 x 15 x 25 A, beta = 100,
// two wavelengths, to d = 1.5 and 1.0 A; Fourier_Filter on 2^14 and 2^17
// points. compare_peers.py sets these beside cctbx and numpy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/cycle/fourier_filter.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// Serves both as the reflection dimension the arrays are allocated with and as the limit passed to
// Generate_Reflections, so the two cannot drift apart.
constexpr int Capacity = 60000;

// The benchmark library may call a benchmark function several times while it settles the iteration
// count, and calls it again for each Arg. The static flag keeps the tables and arrays from being
// set up more than once.
void set_up_job() {
  static bool done = false;
  if (done) return;
  done = true;
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  runtime::Open_Unit(7, "/dev/null", {runtime::File_Status::Unknown, runtime::File_Action::Write});
  tables::Reset_Job_Data();
  tables::Run_Dimensions = {8000, Capacity, 4, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  tables::Job_Controls.Nph = 1;
  auto& P = tables::Pattern_Tables(1);
  // The point count follows from the range, (150 - 5) / 0.02 + 1 = 7251, and the loop below writes
  // that same grid into TXV.
  P.Uni = 0, P.Thmin = 5.0f, P.Step = 0.02f, P.Thmax = 150.0f, P.Npts = 7251, P.Step_Const = true;
  P.Lambda1 = 1.5406f, P.Lambda2 = 1.5443f, P.Wdt = 8.0f, P.Pattern_Used = true;
  for (int i = 1; i <= P.Npts; ++i) dimensions::Refinement_Arrays.TXV(i, 1) = 5.0f + 0.02f * static_cast<float>(i - 1);
  auto& ph = tables::Phase_Tables(1);
  ph.Spg_Symbol = "P 1 21/c 1";
  symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
  auto& cell = tables::Phase_Cell[1];
  cell::Set_Cell_Params({20.0f, 15.0f, 25.0f}, {90.0f, 100.0f, 90.0f}, cell);
  auto& pp = tables::Phase_Parameters;
  pp.Value(1, 1, 1) = 1.0f;
  pp.Value(1, 3, 1) = 0.01f, pp.Value(1, 4, 1) = -0.01f, pp.Value(1, 5, 1) = 0.01f;
  pp.Value(1, 6, 1) = cell.GR(1, 1), pp.Value(1, 7, 1) = cell.GR(2, 2), pp.Value(1, 8, 1) = cell.GR(3, 3);
  // The cross terms are doubled because each stands for two equal elements of the symmetric
  // matrix. With alpha and gamma at 90 degrees, slot 10 is the one that matters here.
  pp.Value(1, 9, 1) = 2 * cell.GR(2, 3), pp.Value(1, 10, 1) = 2 * cell.GR(1, 3), pp.Value(1, 11, 1) = 2 * cell.GR(1, 2);
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Irf = 0, pn.Npr = 5, pn.Contribution = 1;
}

void BM_Generate_Reflections(benchmark::State& state) {
  set_up_job();
  // Benchmark arguments are integers, so the limit comes in tenths of an angstrom: 15 gives 1.5 A
  // and 10 gives 1.0 A.
  const float dmin = static_cast<float>(state.range(0)) / 10.0f;
  tables::Phase_Pattern_Tables(1, 1).Dmin_User = dmin;
  for (auto _ : state) {
    // Puts the count back to zero so that each pass starts from the same state, whatever the pass
    // before left there.
    tables::Phase_Pattern_Tables(1, 1).Nref = 0;
    reflection_lists::Generate_Reflections(1, Capacity, 1);
    benchmark::DoNotOptimize(dimensions::Refinement_Arrays.REFS(1, 2, 1));
  }
  // Read after the loop, so this is the count of the last pass, reported as a plain number and not
  // as a rate.
  state.counters["reflections"] = tables::Phase_Pattern_Tables(1, 1).Nref;
}
BENCHMARK(BM_Generate_Reflections)->Arg(15)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_Fourier_Filter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));  // transform length M
  std::vector<float> data(static_cast<std::size_t>(2 * n), 0.0f), y(data.size());
  // Fills the first n of the 2n values and leaves the rest zero. The signal is a level of 100, a
  // slow sine of amplitude 10 and a repeating ripple of 0 to 10: i = 1 gives 37 % 11 = 4.
  for (int i = 0; i < n; ++i) data[static_cast<std::size_t>(i)] = 100.0f + 10.0f * std::sin(0.001f * i) + static_cast<float>((i * 37) % 11);
  for (auto _ : state) {
    // Restores the input so that no pass filters the output of the last one. The copy lies inside
    // the timed loop and counts in the reported time.
    y = data;
    cycle::Fourier_Filter(y, n, 20.0f, 0, 2 * n);
    benchmark::DoNotOptimize(y[0]);
  }
}
BENCHMARK(BM_Fourier_Filter)->Arg(1 << 14)->Arg(1 << 17)->Unit(benchmark::kMicrosecond);

}  // namespace
