// The calculated-profile reader on files of 10^3, 10^4 and 10^5 points with
// 1 % as many reflections, in the tab-separated layout (Prf=+3) and in the
// fixed-column layout. The files are written once into the directory named
// by QV_PRF_BENCH_DIR (default: prf_bench_files in the current directory),
// where compare_numpy.py reads them too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/datafiles/prf_reader.h"

namespace {

namespace fs = std::filesystem;
namespace df = qv::datafiles;
using qv::runtime::Format_Text;

// An empty variable counts as unset. The directory is made on demand; if it cannot be created,
// create_directories throws.
fs::path bench_dir() {
  const char* d = std::getenv("QV_PRF_BENCH_DIR");
  fs::path p = d && *d ? fs::path(d) : fs::path("prf_bench_files");
  fs::create_directories(p);
  return p;
}

// One peak per 140 points, on a floor of 200: at i = 70 the remainder is 3.5, the exponent is 0
// and the value reaches its top, 5200, which still fits the f7.1 fields of the fixed layout.
float intensity(int i) { return 200.0f + 5000.0f * std::exp(-0.5f * std::pow(std::fmod(i * 0.05f, 7.0f) - 3.5f, 2.0f)); }

std::string tab_file(int n) {
  const std::string path = (bench_dir() / ("tab_" + std::to_string(n) + ".prf")).string();
  // An existing file is reused by name alone, so after a change to the layout or to intensity()
  // the old files must be deleted by hand.
  if (fs::exists(path)) return path;
  const int nref = n / 100;
  df::Text_File_Writer w;
  w.open(path);
  w.line("Benchmark profile    CELL:    4.59372   4.59372   2.95871   90.0000   90.0000   90.0000");
  w.line(Format_Text("(I3,I7,5F12.5,I5)", {1, n, 1.5f, 1.5f, 0.02f, 0.0f, 0.0f, 0}));
  w.line(Format_Text("(17I6)", {nref, 0, 0}));
  w.line(" 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  // Parsed once here because the loops below apply them to every row.
  qv::runtime::Edit_Format point, refl;
  qv::runtime::Parse_Edit_Format("(f12.4,4(a,f8.1))", point);
  qv::runtime::Parse_Edit_Format("(F12.4,9A,I8,A,3I3,A,2I3)", refl);
  for (int i = 0; i < n; ++i) {
    const float x = 5.0f + 0.01f * static_cast<float>(i), y = intensity(i);
    w.line(Format_Text(point, {x, "\t", y, "\t", y * 0.98f, "\t", y * 0.02f - 1250.0f, "\t", 200.0f}));
  }
  // Spreads the reflections evenly over the scan: for n = 1000 there are 10, spaced 1.0 apart from
  // 5.0 to 14.0. Blank texts fill the four columns that only point rows use. With n below 100,
  // nref is 0 and the division is never reached.
  for (int r = 0; r < nref; ++r)
    w.line(Format_Text(refl, {5.0f + static_cast<float>(r) * (0.01f * static_cast<float>(n) / static_cast<float>(nref)),
                              "\t", "        ", "\t", "        ", "\t", "        ", "\t", "        ", "\t", 0, "\t(",
                              r % 7, r % 5, r % 3, ")\t", 0, 1}));
  w.commit();
  return path;
}

std::string fixed_file(int n) {
  const std::string path = (bench_dir() / ("fixed_" + std::to_string(n) + ".prf")).string();
  if (fs::exists(path)) return path;
  const int nref = n / 100;
  df::Text_File_Writer w;
  w.open(path);
  w.line("Benchmark profile    CELL:    4.59372   4.59372   2.95871   90.0000   90.0000   90.0000");
  w.line("3111   1.0000   0.0200");
  // Last angle, first angle and step. At n = 100000 the last angle is 1004.990, exactly the eight
  // characters of F8.3; a million points would need nine.
  w.line(Format_Text("(2F8.3,F8.5,2I8)", {5.0f + 0.01f * static_cast<float>(n - 1), 5.0f, 0.01f, 8, 0}));
  w.line(Format_Text("(I3,I7,5F10.5)", {1, n, 1.5f, 1.5f, 0.02f, 0.0f, 0.0f}));
  w.line(Format_Text("(16I5)", {nref, 0}));
  std::vector<qv::runtime::Out_Item> y, yc, codes, pos;
  for (int i = 0; i < n; ++i) {
    y.emplace_back(intensity(i));
    yc.emplace_back(intensity(i) * 0.98f);
  }
  for (int r = 0; r < nref; ++r) {
    codes.emplace_back(df::Encode_Reflection_Code({1, 1, r % 7, r % 5, r % 3}));
    pos.emplace_back(5.0f + static_cast<float>(r) * (0.01f * static_cast<float>(n) / static_cast<float>(nref)));
  }
  std::vector<std::string> lines;
  // All of y is written before any of yc, eight values to a line, so 1000 points take 125 lines
  // per block.
  for (auto* block : {&y, &yc}) qv::runtime::Format_Records("(8(f7.1,1x))", *block, lines);
  qv::runtime::Format_Records("(8I10)", codes, lines);
  qv::runtime::Format_Records("(10F8.3)", pos, lines);
  for (const auto& l : lines) w.line(l);
  w.line(Format_Text("(I8)", {0}));
  w.commit();
  return path;
}

void read_file(benchmark::State& state, const std::string& path) {
  qv::plot_state::Diffraction_Pattern_Type p;
  qv::plot_state::Profile_Info_Type info;
  int flag = 0;
  std::string message;
  for (auto _ : state) {
    df::Read_PRF_File(path, p, info, flag, message);
    if (flag != 0) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(p.y.data());
  }
  // Counts points, not reflections or bytes, so the rates of different sizes can be compared.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The file is generated while the argument is evaluated, before the timed loop starts.
void BM_Read_Tab(benchmark::State& state) { read_file(state, tab_file(static_cast<int>(state.range(0)))); }
void BM_Read_Fixed(benchmark::State& state) { read_file(state, fixed_file(static_cast<int>(state.range(0)))); }

// Real time makes waiting for the disk count, which CPU time would leave out.
BENCHMARK(BM_Read_Tab)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Read_Fixed)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
