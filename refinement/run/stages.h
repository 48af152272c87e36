// The stages of a run that the run driver calls, each built by its own stage
// folder. Until a stage lands its entry point is declared here, and test
// programs link fakes that record their calls; when it lands, its own header
// takes the place of its lines here.
#pragma once
#include <optional>

#include "refinement/cycle/cycle_driver.h"
#include "refinement/results/final_output.h"
#include "refinement/setup/setup_run.h"

namespace qv::control_file {
// Reads the job's control file (open on unit 1) into the run tables; on
// failure sets Run_Error_State or leaves a non-zero FindFMT_Error_Code.
// The argument is 1 for runs started from the main program, absent in
// sequential runs.
void Read_Control_File(std::optional<int> plot_request = std::nullopt);
}  // namespace qv::control_file

namespace qv::searches {
// Simulated annealing and Monte Carlo or grid search of a starting structure.
void Anneal_Start_Config(int start, int nre);
void Search_Start_Config_MC(int start);
}  // namespace qv::searches
