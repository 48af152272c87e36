/*
 * Connects the refinement cycle and the final results to the functions that do their work, by
 * filling the entries of two shared tables, cycle::Stages and results::Stages. Code that calls
 * through an entry gets the function installed last.
 */
#include "refinement/run/engine_stages.h"

#include "refinement/cycle/cycle_stages.h"
#include "refinement/integrated_intensities/flipping_ratios.h"
#include "refinement/integrated_intensities/intensity_cycle.h"
#include "refinement/integrated_intensities/intensity_summaries.h"
#include "refinement/integrated_intensities/laue_cycle.h"
#include "refinement/results/cycle_results.h"
#include "refinement/results/magnetic_results/form_factor_parameters.h"
#include "refinement/results/magnetic_results/magnetic_parameters.h"
#include "refinement/results/results_stages.h"
#include "refinement/structure_exports/scene_file.h"

namespace qv::run {

// Has to run before a refinement that calls through these tables. It only assigns, so repeating it
// restores the standard entries.
void Install_Engine_Stages() {
  // A caller that wraps this entry, as the cycle benchmark does for timing, must install first and
  // then save the pointer; otherwise a second wrap would save the wrapper itself and call it
  // without end.
  cycle::Stages.Write_Cycle_Results = results::Write_Cycle_Results;
  cycle::Stages.Write_Intensity_Summary = integrated_intensities::Write_Intensity_Summary;
  cycle::Stages.Calc_Integrated_Intensities = integrated_intensities::Calc_Integrated_Intensities;
  cycle::Stages.Calc_Integrated_Intensities_Domains = integrated_intensities::Calc_Integrated_Intensities_Domains;
  cycle::Stages.Simulate_Flipping_Ratios = integrated_intensities::Simulate_Flipping_Ratios;
  cycle::Stages.Simulate_Crystal_Intensities = integrated_intensities::Simulate_Crystal_Intensities;
  cycle::Stages.Check_Intensity_Phases = integrated_intensities::Check_Intensity_Phases;
  cycle::Stages.Calc_Laue_Intensities = integrated_intensities::Calc_Laue_Intensities;
  cycle::Stages.Calc_Laue_Intensities_Domains = integrated_intensities::Calc_Laue_Intensities_Domains;
  cycle::Stages.Write_Laue_Intensity_Summary = integrated_intensities::Write_Laue_Intensity_Summary;
  cycle::Stages.Check_Laue_Phases = integrated_intensities::Check_Laue_Phases;
  cycle::Stages.Write_Cycle_Scene_Files = structure_exports::Write_Cycle_Scene_Files;
  // The magnetic updates go into the results table, not the cycle's.
  results::Stages.Update_Form_Factor_Parameters = magnetic_results::Update_Form_Factor_Parameters;
  results::Stages.Update_Magnetic_Parameters = magnetic_results::Update_Magnetic_Parameters;
}

}  // namespace qv::run
