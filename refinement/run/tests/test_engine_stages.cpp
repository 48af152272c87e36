// Install_Engine_Stages leaves no entry of the lower stages' tables at the
// stand-in that stops the run: every stage above the cycles and the cycle
// results is handed down.
#include <gtest/gtest.h>

#include "refinement/cycle/cycle_stages.h"
#include "refinement/results/results_stages.h"
#include "refinement/run/engine_stages.h"

using namespace qv;

TEST(EngineStages, InstallReplacesEveryStandIn) {
  const auto cycle_saved = cycle::Stages;
  const auto results_saved = results::Stages;
  const cycle::Cycle_Stages c0;
  const results::Results_Stages r0;
  run::Install_Engine_Stages();
  EXPECT_NE(cycle::Stages.Write_Cycle_Results, c0.Write_Cycle_Results);
  EXPECT_NE(cycle::Stages.Write_Intensity_Summary, c0.Write_Intensity_Summary);
  EXPECT_NE(cycle::Stages.Calc_Integrated_Intensities, c0.Calc_Integrated_Intensities);
  EXPECT_NE(cycle::Stages.Calc_Integrated_Intensities_Domains, c0.Calc_Integrated_Intensities_Domains);
  EXPECT_NE(cycle::Stages.Simulate_Flipping_Ratios, c0.Simulate_Flipping_Ratios);
  EXPECT_NE(cycle::Stages.Simulate_Crystal_Intensities, c0.Simulate_Crystal_Intensities);
  EXPECT_NE(cycle::Stages.Check_Intensity_Phases, c0.Check_Intensity_Phases);
  EXPECT_NE(results::Stages.Update_Form_Factor_Parameters, r0.Update_Form_Factor_Parameters);
  EXPECT_NE(results::Stages.Update_Magnetic_Parameters, r0.Update_Magnetic_Parameters);
  cycle::Stages = cycle_saved;
  results::Stages = results_saved;
}
