// List Magnetic Groups with All for each crystal system, the text built and
// put into the output field of dialog 102 on the headless kit. The
// orthorhombic and tetragonal lists are the largest (562 and 570 groups,
// about 68,000 characters each).
#include <benchmark/benchmark.h>

#include "calculators/magnetic_calculator/magnetic_calculator.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit_session/harness.h"

namespace {

namespace mc = qv::magnetic_calculator;

void BM_List_By_System(benchmark::State& state) {
  if (!qv::magnetic::Magnetic_Database_Allocated) qv::magnetic::Load_Magnetic_Database_Text();
  if (qv::magnetic::Magnetic_Database_Error_State.flag) {
    state.SkipWithError("the magnetic-group database cannot be loaded");
    return;
  }
  qv::guikit_session::test::Harness h(mc::Magnetic_Resources());
  qv::guikit::dialog_load(mc::Main_Dialog);
  const int system = static_cast<int>(state.range(0));
  for (auto _ : state) {
    mc::List_Magnetic_Groups_By_Type(system, 1);
    benchmark::DoNotOptimize(mc::Output_Text.data());
  }
  state.counters["characters"] = static_cast<double>(mc::Output_Text.size());
}
BENCHMARK(BM_List_By_System)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

}  // namespace
