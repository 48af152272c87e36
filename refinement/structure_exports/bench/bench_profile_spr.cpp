// The intensity-contribution file of one constant-wavelength pattern with a
// profile-matching phase (Gaussian peaks with the asymmetry factor): 7 000
// and 70 000 points with 2 000 and 20 000 reflections, written to a scratch
// file in the system's temporary folder. The counter "pairs" is the number
// of (written point, contributing reflection) pairs, the work the file
// costs; compare_spr_numpy.py evaluates the same contributions with numpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/structure_exports/profile_spr.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// Points from 5 to 145 degrees; reflections evenly over 6 to 144 with
// widths 0.05 to 0.15; a point reaches the reflections within four widths.
// Returns the pairs the file will hold.
long long pattern(int npts, int nref) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Run_Dimensions.MaxREFLX = nref;
  tables::Run_Dimensions.MaxOVERL = nref;
  tables::Job_Controls.Nph = 1;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 0;
  P.Npts = npts;
  P.Thmin = 5.0f;
  P.Step = 140.0f / static_cast<float>(npts - 1);
  P.Thmax = 145.0f;
  P.Step_Const = true;
  P.AsyLim = 40.0f;
  tables::Phase_Tables(1).Jbt = 2;
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Npr = 0;
  pn.Nref = nref;
  tables::Phase_Parameters.Value(1, 1, 1) = 0.5f;
  tables::Phase_Parameters.Value(1, 14, 1) = 0.02f;
  tables::Phase_Parameters.Value(1, 35, 1) = 0.01f;
  auto& R = dimensions::Refinement_Arrays;
  for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK, &R.VAR}) a->allocate({npts, 1});
  R.IREFS.allocate({nref, 1});
  for (auto* a : {&R.FF, &R.CORR, &R.HALFL, &R.GAM, &R.SL_I, &R.DL_I}) a->allocate({nref, 1});
  R.REFS.allocate({nref, 6, 1});
  for (int j = 1; j <= nref; ++j) {
    const float pos = 6.0f + 138.0f * static_cast<float>(j - 1) / static_cast<float>(nref - 1);
    R.IREFS(j, 1) = reflections::Encode_Reflection_Code(1, 1, j % 11, j % 7, j % 5);
    R.REFS(j, 1, 1) = 0.05f + 0.1f * pos / 145.0f;
    R.REFS(j, 2, 1) = pos;
    R.REFS(j, 3, 1) = 2.0f + std::sin(static_cast<float>(j));
    R.FF(j, 1) = 100.0f + static_cast<float>(j % 13);
    R.CORR(j, 1) = 1.0f;
  }
  auto& pr = cycle::Point_Ranges[1];
  pr.first.assign(static_cast<std::size_t>(npts), 0);
  pr.last.assign(static_cast<std::size_t>(npts), 0);
  pr.excluded.assign(static_cast<std::size_t>(npts), 0);
  int lo = 1;
  for (int i = 1; i <= npts; ++i) {
    const float x = P.Thmin + P.Step * static_cast<float>(i - 1);
    R.TXV(i, 1) = x;
    R.BK(i, 1) = 20.0f;
    R.Y(i, 1) = R.YC(i, 1) = 100.0f;
    R.VAR(i, 1) = 100.0f;
    while (lo <= nref && R.REFS(lo, 2, 1) + 4.0f * R.REFS(lo, 1, 1) < x) ++lo;
    int hi = lo;
    while (hi <= nref && R.REFS(hi, 2, 1) - 4.0f * R.REFS(hi, 1, 1) <= x) ++hi;
    if (hi > lo) {
      pr.first[static_cast<std::size_t>(i - 1)] = lo;
      pr.last[static_cast<std::size_t>(i - 1)] = hi - 1;
    }
  }
  // The written points: the nearest point of every reflection but the last.
  long long pairs = 0;
  int last_point = 0;
  for (int j = 1; j < nref; ++j) {
    const int i = static_cast<int>((R.REFS(j, 2, 1) - P.Thmin) / P.Step + 1.5f);
    if (i == last_point) continue;
    last_point = i;
    const auto r = cycle::point_range(i, 1);
    if (r.kind == cycle::Point_Range::Kind::Range) pairs += r.last - r.first + 1;
  }
  return pairs;
}

void BM_Write_Profile_Spr(benchmark::State& state) {
  const int npts = static_cast<int>(state.range(0)), nref = static_cast<int>(state.range(1));
  const long long pairs = pattern(npts, nref);
  const std::string code = (std::filesystem::temp_directory_path() / "qv_bench_spr").string();
  tables::Pattern_Tables(1).Profile_Points_File = code.c_str();
  for (auto _ : state) {
    structure_exports::Write_Profile_Spr(1, npts);
    // A fresh file each time: cutting the last one to zero length makes
    // ext4 flush its pages first, a cost of rewriting one file in a loop.
    state.PauseTiming();
    std::filesystem::remove(code + ".spr");
    state.ResumeTiming();
  }
  state.counters["points"] = npts;
  state.counters["reflections"] = nref;
  state.counters["pairs"] = static_cast<double>(pairs);
  std::filesystem::remove(code + ".spr");
}
BENCHMARK(BM_Write_Profile_Spr)
    ->Args({7000, 2000})
    ->Args({70000, 20000})
    ->Args({70000, 2000})
    ->Unit(benchmark::kMillisecond);

// A bound, not the writer: the bytes of the same file, made once by the
// writer, put back with one fwrite into a fresh file of the same folder
// (created, written, closed; removed outside the timing as above). No
// program that writes this file can take less.
void BM_Spr_File_Bytes(benchmark::State& state) {
  const int npts = static_cast<int>(state.range(0)), nref = static_cast<int>(state.range(1));
  pattern(npts, nref);
  const std::string code = (std::filesystem::temp_directory_path() / "qv_bench_spr").string();
  tables::Pattern_Tables(1).Profile_Points_File = code.c_str();
  structure_exports::Write_Profile_Spr(1, npts);
  std::string bytes;
  {
    std::ifstream in(code + ".spr", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(code + ".spr");
  const std::string path = code + ".bytes";
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
      state.SkipWithError("cannot open the scratch file");
      break;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  std::filesystem::remove(path);
}
BENCHMARK(BM_Spr_File_Bytes)
    ->Args({7000, 2000})
    ->Args({70000, 20000})
    ->Args({70000, 2000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
