// The magnetic-group builders: a group from the loaded database (the route
// of every control file that names a group), the change of setting of the
// cubic group F m -3 m (192 operators) into 2a,2b,2c (1536 operators), the
// change of setting of P m m m into cells of 1 to 48 times its volume (8 to
// 384 operators: the time per operator shows whether the duplicate test
// grows with the list), and the moment constraints of one atom.
//   cmake -S . -B build-bench -DQV_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target magnetic_groups_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/magnetic/magnetic.h"

using namespace qv::magnetic;

namespace {

void load_once() {
  static const bool loaded = [] {
    const std::filesystem::path data(QV_MAGNETIC_DATA);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "magnetic_groups_bench";
    std::filesystem::create_directories(dir / "Docs");
    std::filesystem::copy_file(data, dir / "Docs" / "magnetic_data.txt",
                               std::filesystem::copy_options::overwrite_existing);
    setenv("QUORVANE", dir.c_str(), 1);
    Magnetic_Space_Group_Type g;
    Set_Magnetic_Group_From_Database("Pnma", "", g, std::nullopt, std::nullopt, true);
    std::filesystem::remove_all(dir);
    return !Magnetic_Error_State.flag;
  }();
  if (!loaded) std::abort();
}

Magnetic_Space_Group_Type standard(const char* symbol) {
  load_once();
  Magnetic_Space_Group_Type g;
  Set_Magnetic_Group_From_Loaded_Database(symbol, "", g);
  return g;
}

void BM_Group_From_Database(benchmark::State& state) {
  load_once();
  Magnetic_Space_Group_Type g;
  for (auto _ : state) {
    Set_Magnetic_Group_From_Loaded_Database("Fm-3m", "", g);
    benchmark::DoNotOptimize(g.Multiplicity);
  }
}
BENCHMARK(BM_Group_From_Database);

// F m -3 m into 2a,2b,2c: 1536 operators.
void BM_Setting_Change_Cubic_Det8(benchmark::State& state) {
  const Magnetic_Space_Group_Type s = standard("Fm-3m");
  Magnetic_Space_Group_Type g;
  for (auto _ : state) {
    Set_Magnetic_Space_Group("2a,2b,2c;1/4,0,0", s, g);
    benchmark::DoNotOptimize(g.Multiplicity);
  }
  state.counters["operators"] = g.Multiplicity;
}
BENCHMARK(BM_Setting_Change_Cubic_Det8)->Unit(benchmark::kMicrosecond);

// P m m m (8 operators) in a cell of det n: 8 n operators, n = 1..48;
// the time per operator.
void BM_Setting_Change_Per_Operator(benchmark::State& state) {
  const Magnetic_Space_Group_Type s = standard("Pmmm");
  const int n = static_cast<int>(state.range(0));
  const std::string setting = "a,b," + std::to_string(n) + "c;0,0,0";
  Magnetic_Space_Group_Type g;
  for (auto _ : state) {
    Set_Magnetic_Space_Group(setting, s, g);
    benchmark::DoNotOptimize(g.Multiplicity);
  }
  if (g.Multiplicity != 8 * n) state.SkipWithError("wrong multiplicity");
  state.counters["operators"] = g.Multiplicity;
  state.counters["per_operator"] =
      benchmark::Counter(g.Multiplicity, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Setting_Change_Per_Operator)->Arg(1)->Arg(6)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);

void BM_Moment_Constraints(benchmark::State& state) {
  const Magnetic_Space_Group_Type s = standard("Fm-3m");
  for (auto _ : state) {
    qv::math3d::Vector3<float> m{1.0f, 2.0f, 3.0f}, codes{1.0f, 1.0f, 1.0f};
    int counter = 0;
    Get_Moment_Constraints({0.0f, 0.25f, 0.25f}, m, s, counter, codes);
    benchmark::DoNotOptimize(codes);
  }
}
BENCHMARK(BM_Moment_Constraints);

}  // namespace
