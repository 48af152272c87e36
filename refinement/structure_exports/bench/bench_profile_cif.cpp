// The profile CIF of one pattern of 10^4, 10^5 and 10^6 points (no
// reflection), written to a scratch file in the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// The grid takes npts steps of 150/npts from 5 degrees, so 10000 points give a step of 0.015 and a
// last point near 154.985, one step short of Thmax.
void pattern(int npts) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  auto& P = tables::Pattern_Tables(1);
  P.Job = 1;
  P.Uni = 0;
  P.Npts = npts;
  P.Thmin = 5.0f;
  P.Step = 150.0f / static_cast<float>(npts);
  P.Thmax = 155.0f;
  auto& R = dimensions::Refinement_Arrays;
  for (auto* a : {&R.TXV, &R.Y, &R.VAR, &R.YC, &R.BK}) a->allocate({npts, 1});
  for (int i = 1; i <= npts; ++i) {
    const float x = 5.0f + P.Step * static_cast<float>(i - 1);
    R.TXV(i, 1) = x;
    R.BK(i, 1) = 200.0f + 0.3f * x;
    // The remainder by 7 puts a Gaussian in the middle of each 7 degree stretch: at x = 10.5 it is
    // 3.5, the exponent is 0 and the full 500 stands on the background.
    R.YC(i, 1) = R.BK(i, 1) + 500.0f * std::exp(-std::pow(std::fmod(x, 7.0f) - 3.5f, 2.0f));
    R.Y(i, 1) = std::round(R.YC(i, 1) + 10.0f * std::sin(static_cast<float>(i)));
    R.VAR(i, 1) = std::max(R.Y(i, 1), 1.0f);
  }
}

void BM_Write_Profile_CIF(benchmark::State& state) {
  const int npts = static_cast<int>(state.range(0));
  pattern(npts);
  const std::string file = (std::filesystem::temp_directory_path() / "qv_bench_profile.cif").string();
  for (auto _ : state) {
    // The reset comes before each write, so no pass inherits names from the pass before it; its
    // cost is part of the measured time.
    structure_exports::Reset_Profile_CIF_Names();
    structure_exports::Write_Profile_CIF(file, 1);
  }
  state.counters["points"] = npts;
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_Write_Profile_CIF)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
