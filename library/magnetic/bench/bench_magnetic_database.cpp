// Loading the magnetic-group database: the text file of the first 16, 165
// and 1651 groups (a short file ends in the loader's message after its last
// group, every value of it read), and the binary copy of the whole database.
// Counters: the values read, and the time per value.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "library/magnetic/magnetic_database.h"

using namespace qv::magnetic;
namespace fs = std::filesystem;

namespace {

const fs::path& scratch() {
  static const fs::path dir = [] {
    char name[] = "/tmp/magnetic_bench.XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    return fs::path(name);
  }();
  return dir;
}

// An installation holding the point operators and the first `groups`
// groups of the committed file; sets QUORVANE to it and gives the number of
// values in it.
long install(int groups) {
  std::ifstream in(QV_MAGNETIC_DATA);
  std::string line, text;
  int seen = 0, n = 0;
  while (std::getline(in, line)) {
    ++n;
    // after the 72 point operators only the identity lines hold two texts side by side
    if (n > 72 && line.find("\" \"") != std::string::npos && ++seen > groups) break;
    if (line.empty()) break;  // the credit after the last group
    text += line + "\n";
  }
  const fs::path dir = scratch() / std::to_string(groups);
  fs::create_directories(dir / "Docs");
  std::ofstream(dir / "Docs" / "magnetic_data.txt") << text;
  setenv("QUORVANE", dir.c_str(), 1);
  std::istringstream words(text);
  long values = 0;
  for (std::string w; words >> w;) ++values;  // quoted texts hold no blanks
  return values;
}

void BM_Load_Magnetic_Database_Text(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  const long values = install(groups);
  Allocate_Magnetic_Database();
  for (auto _ : state) {
    Load_Magnetic_Database_Text();
    benchmark::DoNotOptimize(Magnetic_Database_Error_State.flag);
  }
  if (groups == Magnetic_Groups_Count && Magnetic_Database_Error_State.flag) state.SkipWithError("not loaded");
  state.counters["groups"] = groups;
  state.counters["values"] = static_cast<double>(values);
  state.counters["per_value"] = benchmark::Counter(static_cast<double>(values),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
  Free_Magnetic_Database();
}
BENCHMARK(BM_Load_Magnetic_Database_Text)->Arg(16)->Arg(165)->Arg(Magnetic_Groups_Count)->Unit(benchmark::kMillisecond);

void BM_Load_Magnetic_Database_Binary(benchmark::State& state) {
  install(Magnetic_Groups_Count);
  Load_Magnetic_Database_Text();
  const fs::path cwd = fs::current_path();
  fs::current_path(scratch());
  Save_Magnetic_Database_Binary();
  if (Magnetic_Database_Error_State.flag) state.SkipWithError("not saved");
  for (auto _ : state) {
    Load_Magnetic_Database_Binary();
    benchmark::DoNotOptimize(Magnetic_Database_Error_State.flag);
  }
  if (Magnetic_Database_Error_State.flag) state.SkipWithError("not loaded");
  fs::remove(scratch() / "magnetic_data.bin");
  fs::current_path(cwd);
  Free_Magnetic_Database();
}
BENCHMARK(BM_Load_Magnetic_Database_Binary)->Unit(benchmark::kMillisecond);

}  // namespace
