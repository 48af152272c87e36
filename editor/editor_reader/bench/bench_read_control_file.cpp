// Times the editor's reader and the refinement's reader (both up to the
// phases) on generated control files of up to 7 patterns with up to 277
// background points, 30 excluded regions and 16 tabulated scattering
// entries each, read from a memory unit in a scratch directory
// that holds the data files. The counter "lines" gives the file's lines, so
// that the time per line can be compared between file sizes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/run_files_table.h"

namespace fs = std::filesystem;

namespace {

// `npatt` patterns of `points` background points each; with `tab` above 0
// also 30 excluded regions and 16 tabulated scattering entries of `tab`
// points each.
std::string head_file(int npatt, int points, int tab) {
  const int nex = tab > 0 ? 30 : 0, nsc = tab > 0 ? -16 : 0;
  std::string flags, weights;
  for (int n = 1; n <= npatt; ++n) {
    flags += " 1";
    weights += " 1";
  }
  std::string s = "Head-heavy file\nNPATT    " + std::to_string(npatt) + "   " + flags + "\nW_PAT" + weights +
                  "\n   1   0   0   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n)
    s += "   0   7   " + std::to_string(points) + "  " + std::to_string(nex) + "  " + std::to_string(nsc) +
         "   0   0   0   0   0   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += "data" + std::to_string(n) + ".dat\n";
  s += "   0   1   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += "   0   0   1   0   4   0   1   0   0   0   0\n";
  for (int n = 1; n <= npatt; ++n) s += " 1.54056 1.54439 0.5 40.0 8.0 0.91 0.0 0.0 0.0 0.0\n";
  s += "  5 0.2 1 1 1 1\n";
  for (int n = 1; n <= npatt; ++n) s += " 5.0 0.02 150.0 0.0 0.0\n";
  for (int n = 1; n <= npatt; ++n) {
    for (int k = 1; k <= points; ++k) s += "  " + std::to_string(5.0 + 0.5 * k) + "  100.0  0.0\n";
    for (int k = 1; k <= nex; ++k) s += "  " + std::to_string(150.0 + k) + "  " + std::to_string(150.2 + k) + "\n";
  }
  for (int n = 1; n <= npatt; ++n)
    for (int e = 1; e <= -nsc; ++e) {
      s += "X" + std::to_string(e) + " 0.1 0.2 1\n";
      for (int k = 1; k <= tab; ++k) s += " " + std::to_string(0.01 * k) + " 1.0\n";
      s += " -100 0\n";
    }
  s += "   0   !Number of refined parameters\n";
  for (int n = 1; n <= npatt; ++n) s += "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n";
  return s;
}

int line_count(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

void enter_scratch() {
  static const fs::path dir = [] {
    std::string t = (fs::temp_directory_path() / "editor_reader_bench_XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    for (int n = 1; n <= 7; ++n) std::ofstream(fs::path(t) / ("data" + std::to_string(n) + ".dat"));
    return fs::path(t);
  }();
  fs::current_path(dir);
}

void BM_Editor_Reader(benchmark::State& state) {
  enter_scratch();
  const std::string file = head_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  qv::editor_reader::Read_Head_Only = true;
  qv::editor_model::Job_Controls.File_Code = "bench";
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::editor_model::Editor_Reset_Job_Data();
    qv::editor_reader::Editor_Read_Control_File();
    qv::runtime::Close_Unit(1);
    if (qv::text::FindFMT_Error_Code != 0) state.SkipWithError("the editor refused the file");
  }
  state.counters["lines"] = line_count(file);
}

void BM_Refinement_Reader(benchmark::State& state) {
  enter_scratch();
  const std::string file = head_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  qv::control_file::Read_Head_Only = true;
  qv::tables::Run_File_Names.File_Code() = "bench";
  for (auto _ : state) {
    qv::runtime::Connect_Unit_To_Memory(1, file);
    qv::control_file::Read_Control_File();
    qv::runtime::Close_Unit(1);
    if (qv::text::FindFMT_Error_Code != 0) state.SkipWithError("the refinement refused the file");
  }
  state.counters["lines"] = line_count(file);
}

// (patterns, background points, tabulated points of each entry): the
// head-heavy file (about 9000 lines), and about 60 and about 6000 lines for
// the time per line.
#define QV_SIZES Args({7, 277, 58})->Args({1, 40, 0})->Args({7, 277, 32})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Editor_Reader)->QV_SIZES;
BENCHMARK(BM_Refinement_Reader)->QV_SIZES;

}  // namespace

BENCHMARK_MAIN();
