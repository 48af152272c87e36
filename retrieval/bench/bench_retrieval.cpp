// Benchmarks: Integrate_Detector_Vertical on 1, 4 and 16 Y8R numors of 25
// frames (128 x 128 cells each), and Write_Z_HKL_File on 32 x 32 x 100,
// 128 x 128 x 100 and 640 x 256 x 50 pixel samples. Each runs in a scratch
// folder of the temporary directory; the cost per cell or pixel sample is
// reported as items per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_integration.h"

namespace {

using namespace qv;
namespace ins = instruments;

struct Scratch {
  std::filesystem::path old = std::filesystem::current_path();
  std::string dir;
  Scratch() {
    const char* t = std::getenv("TMPDIR");
    dir = std::string(t && *t ? t : "/tmp") + "/qv-bench-retrieval-XXXXXX";
    if (::mkdtemp(dir.data()) != nullptr) std::filesystem::current_path(dir);
  }
  ~Scratch() {
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_Integrate_Detector_Vertical(benchmark::State& state) {
  Scratch scratch;
  const int m = static_cast<int>(state.range(0));
  std::vector<ins::Numor_Powder_Type> list(static_cast<std::size_t>(m));
  for (int v = 0; v < m; ++v) {
    auto& r = list[static_cast<std::size_t>(v)];
    r.numor = 500 + v;
    r.n_frames = 25;
    r.n_values = 4;
    r.n_counts = retrieval::Y8R_Counts;
    for (int k = 0; k < 25; ++k) {
      r.frames.insert(r.frames.end(), {0.5f, 1000.0f, 1.0f, 100.0f + 0.05f * static_cast<float>(k)});
      for (int i = 0; i < retrieval::Y8R_Counts; ++i) r.counts.push_back(static_cast<float>((7 * i + 13 * k + v) % 997));
    }
  }
  std::unique_ptr<bool[]> active(new bool[static_cast<std::size_t>(m)]);
  for (int v = 0; v < m; ++v) active[static_cast<std::size_t>(v)] = true;
  const std::array<bool, 128> excluded{};
  diffraction_patterns::Diffraction_Pattern_Type p;
  runtime::Connect_Unit_To_Memory(6);
  for (auto _ : state) {
    retrieval::Integrate_Detector_Vertical(list, m, lib::Vector_View<const bool>(active.get(), m), excluded, p);
    benchmark::DoNotOptimize(p.y.data());
    runtime::Connect_Unit_To_Memory(6);
  }
  runtime::Reset_All_Units();
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(m) * 25 * retrieval::Y8R_Counts);
}
BENCHMARK(BM_Integrate_Detector_Vertical)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_Write_Z_HKL_File(benchmark::State& state) {
  Scratch scratch;
  const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1));
  const int frames = static_cast<int>(state.range(2));
  math3d::Matrix3<float> ub{};
  ub(1, 1) = 0.2f;
  ub(2, 2) = 0.2f;
  ub(3, 3) = 0.2f;
  ins::Update_Current_UB(1.18f, ub);
  // Type 2 with N2 = ny pixels along p2 and N1 = nx along p1.
  ins::Set_SXTAL_Geometry(488.0f, 2.0f, 2.0f, ny, nx, 2);
  std::vector<ins::Numor_SXTAL_Type> list(1);
  auto& r = list[0];
  r.numor = 1;
  r.scan_type.assign("omega");
  r.angles = {40.0f, 20.0f, 0.0f, 0.0f};
  r.n_frames = frames;
  r.n_values = 5;
  r.n_counts = nx * ny;
  for (int f = 0; f < frames; ++f) r.frames.insert(r.frames.end(), {1, 1000, 0, 0, 15.0f + 0.1f * static_cast<float>(f)});
  r.counts.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(frames), 3.0f);
  // The covered range, from a first run that stops at the end of the input.
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(5, "");
  retrieval::Write_Z_HKL_File(list, 1);
  const std::string out = runtime::Memory_Unit_Output(6);
  const auto at = out.find("hmin=(");
  std::string answers = "-100 -100 -100\n100 100 100\n64 64 64\n";
  if (at != std::string::npos) {
    std::istringstream s(out.substr(at + 6, 24) + " " + out.substr(at + 6 + 24 + 10, 24));
    float v[6] = {};
    for (float& x : v) s >> x;
    std::ostringstream a;  // inside the range whatever the rounding of the printed values
    a << v[0] + 0.001f << " " << v[1] + 0.001f << " " << v[2] + 0.001f << "\n"
      << v[3] - 0.001f << " " << v[4] - 0.001f << " " << v[5] - 0.001f << "\n64 64 64\n";
    answers = a.str();
  }
  for (auto _ : state) {
    runtime::Connect_Unit_To_Memory(6);
    runtime::Connect_Unit_To_Memory(5, answers);
    retrieval::Write_Z_HKL_File(list, 1);
  }
  runtime::Reset_All_Units();
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(nx) * ny * frames);
}
BENCHMARK(BM_Write_Z_HKL_File)->Args({32, 32, 100})->Args({128, 128, 100})->Args({256, 640, 50})->Unit(benchmark::kMillisecond);

}  // namespace
