// The profile recomputation of the anomalous simulation on patterns of 10^3,
// 10^4 and 10^5 points (10 to 150 degrees) with 10^2, 10^3 and 10^4
// reflections (12 to 148 degrees, evenly spread), profile function 5 (the
// pseudo-Voigt of mixing eta = 0.0025 * 2theta + 0.3) of width 0.05 degrees
// and a window of 8 widths; and the size file of a tetragonal phase in its
// 32 851 directions. Each profile benchmark reports the point-reflection
// pairs it evaluates ("pairs") and the time per pair ("s_per_pair"), which
// compare_numpy.py sets beside numpy's vectorised sum of the same pairs; the
// size file it sets beside numpy's evaluation and writing of the same lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/pattern_files/anomalous_files.h"
#include "refinement/pattern_files/size_strain_files.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// Every reflection gets H as its width and the pattern gets Wdt as its window, so the reflections
// of a point are those within Wdt * H = 0.4 degrees on either side. Changing either constant
// changes the pair count.
constexpr float H = 0.05f, Wdt = 8.0f;

// Rebuilds the one-pattern, one-phase job from reset tables for each benchmark size and returns
// the number of point-reflection pairs in the point ranges, which the caller turns into the time
// per pair. npts must be at least 2, since the step divides by npts - 1.
long long build(int npts, int nref) {
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Run_Dimensions.MaxPOINT = npts;
  tables::Run_Dimensions.MaxREFLX = nref + 1;
  tables::Job_Controls.Nph = 1;
  auto& P = tables::Pattern_Tables(1);
  P.Npts = npts;
  P.Uni = 0;
  P.Wdt = Wdt;
  P.AsyLim = 0.0f;
  P.Thmin = 10.0f;
  P.Step = 140.0f / static_cast<float>(npts - 1);
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Npr = 5;
  pn.Nref = nref;
  pn.Contribution = 1;
  tables::Phase_Parameters.Value(1, 1, 1) = 1.0f;      // scale
  tables::Phase_Parameters.Value(1, 15, 1) = 0.0025f;  // eta slope
  tables::Phase_Parameters.Value(1, 17, 1) = 0.3f;     // eta at 0
  auto& R = dimensions::Refinement_Arrays;
  for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK}) a->allocate({npts, 1});
  for (auto* a : {&R.IREFS, &R.IHKL}) a->allocate({nref, 1});
  for (auto* a : {&R.FF, &R.CORR, &R.HALFL, &R.GAM, &R.SL_I, &R.DL_I}) a->allocate({nref, 1});
  R.REFS.allocate({nref, 6, 1});
  std::vector<float> pos(static_cast<std::size_t>(nref));
  for (int r = 1; r <= nref; ++r) {
    // The max keeps a single reflection from dividing 0 by 0; it then sits at 12 degrees.
    const float p = 12.0f + 136.0f * static_cast<float>(r - 1) / static_cast<float>(std::max(nref - 1, 1));
    pos[static_cast<std::size_t>(r - 1)] = p;
    // The first two indices together differ for all r up to 10000, the largest count run here, so
    // no two reflections share a set of indices when the pattern is matched with itself. For r =
    // 237 the indices are 37 - 50 = -13, 2 - 50 = -48 and 237 % 7 = 6.
    R.IREFS(r, 1) = reflections::Encode_Reflection_Code(1, 1, r % 100 - 50, (r / 100) % 100 - 50, r % 7);
    R.REFS(r, 1, 1) = H;
    R.REFS(r, 2, 1) = p;
    R.REFS(r, 3, 1) = 2.0f;
    R.CORR(r, 1) = 1.0f;
    R.FF(r, 1) = 100.0f + static_cast<float>(r % 37);
  }
  // The ranges are 1-based and inclusive, and a point that no reflection reaches keeps 0 in both
  // ends.
  auto& pr = cycle::Point_Ranges[1];
  pr.first.assign(static_cast<std::size_t>(npts), 0);
  pr.last.assign(static_cast<std::size_t>(npts), 0);
  pr.excluded.assign(static_cast<std::size_t>(npts), 0);
  long long pairs = 0;
  for (int i = 1; i <= npts; ++i) {
    const float x = 10.0f + P.Step * static_cast<float>(i - 1);
    R.TXV(i, 1) = x;
    const auto lo = std::lower_bound(pos.begin(), pos.end(), x - Wdt * H);
    const auto hi = std::upper_bound(pos.begin(), pos.end(), x + Wdt * H);
    if (lo < hi) {
      // lo is a 0-based index and needs the + 1; hi is one past the last 0-based index, which is
      // already the 1-based last. With lo at 4 and hi at 7 the range is 5 to 7, three pairs. At
      // 10000 reflections, 0.0136 degrees apart, an inner point has about 59.
      pr.first[static_cast<std::size_t>(i - 1)] = static_cast<int>(lo - pos.begin()) + 1;
      pr.last[static_cast<std::size_t>(i - 1)] = static_cast<int>(hi - pos.begin());
      pairs += hi - lo;
    }
  }
  return pairs;
}

void profile(benchmark::State& state) {
  const int npts = static_cast<int>(state.range(0)), nref = static_cast<int>(state.range(1));
  // The job is built before the timed loop, so its cost stays out of the measurement.
  const long long pairs = build(npts, nref);
  double sum = 0;
  for (auto _ : state) {
    // Pattern 1 serves as both the resonant pattern and its reference, so one set of tables is
    // enough.
    const std::vector<float> c = pattern_files::Calc_Profile_From_Reference(1, 1);
    sum += c[c.size() / 2];
    benchmark::DoNotOptimize(sum);
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  // The rate is pairs times iterations over the elapsed time, and kInvert turns it into seconds
  // per pair: 10 iterations of 10^6 pairs in 2 s give 2e-7.
  state.counters["s_per_pair"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(profile)->ArgsProduct({{1000, 10000, 100000}, {100, 1000, 10000}})->Unit(benchmark::kMillisecond);

void size_file(benchmark::State& state) {
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Job_Controls.Nph = 1;
  const std::string dir = std::filesystem::temp_directory_path().string() + "/qv_pattern_files_bench";
  std::filesystem::create_directories(dir);
  // The file code carries the temporary directory, so the output lands there and goes with
  // remove_all after the loop.
  tables::Run_File_Names.File_Code() = (dir + "/job").c_str();
  tables::Pattern_Tables(1).Lambda1 = 1.54056f;
  cell::Set_Cell_Params({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, tables::Phase_Cell[1]);
  tables::Phase_Tables(1).Str = 2;
  // 1/16 here and 1/36 below equal 1/a^2 and 1/c^2 of the 4, 4, 6 cell set above; a change of cell
  // needs them changed too.
  for (int s : {6, 7}) tables::Phase_Parameters.Value(1, s, 1) = 1.0f / 16.0f;
  tables::Phase_Parameters.Value(1, 8, 1) = 1.0f / 36.0f;
  tables::Phase_Parameters.Value(1, 16, 1) = 0.02f;
  tables::Phase_Parameters.Value(1, 51, 1) = tables::Phase_Parameters.Value(1, 52, 1) = 0.03f;
  tables::Phase_Parameters.Value(1, 53, 1) = 0.01f;
  for (auto _ : state) pattern_files::Write_Size_File(1, 1, 99999.0f);
  std::filesystem::remove_all(dir);
}
BENCHMARK(size_file)->Unit(benchmark::kMillisecond);

}  // namespace
