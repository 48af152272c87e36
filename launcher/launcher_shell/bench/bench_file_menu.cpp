// The File menu's type items refreshed from the working directory: one pass
// over its entries, the extension of each looked up among the 37 types,
// then the 37 items set. LAUNCHER_BENCH_DIR names a folder holding the
// directories files_100, files_1000 and files_10000 (compare_scandir.py
// makes them); without it they are made under /tmp.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/launcher_shell/file_types.h"
#include "launcher/launcher_shell/launcher_main.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit_session/session.h"

namespace fs = std::filesystem;
namespace ls = qv::launcher_shell;

namespace {

// A job directory's mix: every type's extension in turn and as many files
// of other extensions (data, logs, names without a dot).
fs::path directory_of(int n) {
  const char* given = std::getenv("LAUNCHER_BENCH_DIR");
  const fs::path top = given ? fs::path(given) : fs::temp_directory_path() / "launcher_bench";
  const fs::path d = top / ("files_" + std::to_string(n));
  if (fs::exists(d)) return d;
  fs::create_directories(d);
  const char* other[] = {"log", "png", "", "bak", "xy"};
  for (int i = 0; i < n; ++i) {
    const std::string ext = i % 2 == 0 ? ls::File_Types[static_cast<std::size_t>(i / 2) % 37].ext : other[(i / 2) % 5];
    std::ofstream(d / ("job" + std::to_string(i) + (ext[0] ? "." : "") + ext)) << "x";
  }
  return d;
}

void start_kit() {
  static const bool started = [] {
    qv::guikit_session::initialise(ls::Launcher_Resources());
    qv::guikit::Main_Window_Options o;
    o.menu = ls::Main_Menu;
    qv::guikit::open_main_window(o);
    return true;
  }();
  (void)started;
}

void BM_Update_File_Menu(benchmark::State& state) {
  start_kit();
  const int n = static_cast<int>(state.range(0));
  const fs::path d = directory_of(n);
  const fs::path back = fs::current_path();
  fs::current_path(d);
  for (auto _ : state) ls::Update_File_Menu();
  fs::current_path(back);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_entry"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Update_File_Menu)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
