// HKLGen_Generate for P 1 21/c 1 (a = 5.2, b = 7.3, c = 8.1, beta = 103.5)
// in the 2theta window 10..120 degrees at lambda = 1.5406 A.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/hkl_generator/hkl_generator.h"
#include "plotter/plot_state/plot_state.h"

namespace {

namespace ps = qv::plot_state;

// Times HKLGen_Generate alone: the profile, the group and the cell are stored once before the
// loop, and with no cell window opened here the cell comes from HKLGen_State.
void BM_HKLGen_P21c(benchmark::State& state) {
  ps::Reset_Plot_State();
  qv::guikit_session::test::Harness h{hkl_generator_resources()};
  qv::guikit::open_main_window("Serapont-2006", 800, 600, 0);
  auto& p = ps::Profile_Pattern(1);
  p.scat_var = "2theta";
  // Both ends of 10..120 in steps of 0.01 are counted: 110 / 0.01 + 1 = 11001.
  p.npts = 11001;
  p.has_x = p.has_y = true;
  for (int i = 0; i < p.npts; ++i) {
    p.x.push_back(10.0f + 0.01f * static_cast<float>(i));
    p.y.push_back(1.0f);
  }
  p.wave[0] = 1.5406f;
  ps::nperfiles = 1;
  ps::Present_XSpace = "2theta";
  ps::Plot_Limits.x_min = 10.0f;
  ps::Plot_Limits.x_max = 120.0f;
  std::string system, hm, message;
  qv::hkl_generator::HKLGen_Accept_Group("P 1 21/c 1", system, hm, message);
  ps::HKLGen_State.hklgen_spg = hm;
  ps::HKLGen_State.hklgen_system = system;
  ps::HKLGen_State.hklgen_cell = {5.2f, 7.3f, 8.1f, 90.0f, 103.5f, 90.0f};
  for (auto _ : state) {
    bool error = true;
    // Alpha and gamma are already 90, so the monoclinic rule changes nothing and each pass stores
    // back the cell it was given: the iterations do equal work.
    qv::hkl_generator::HKLGen_Generate(error, message);
    if (error) state.SkipWithError(message.c_str());
  }
  state.counters["reflections"] = ps::HKLGen_Reflection_List.hklgen_count;
  ps::Reset_Plot_State();
}
BENCHMARK(BM_HKLGen_P21c)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
