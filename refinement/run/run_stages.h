// The stages a refinement run calls, as one table: the run driver calls
// every stage through it, so that a test program puts its recorders in
// place of the real stages. Sequential mode calls the run driver directly.
// Uses: the control-file reader, the set-up, the cycles, the final output
// and the searches.
//
// Every entry starts at the real routine; nothing need be installed. The
// stages above the cycles that the cycles and the cycle results call are
// installed by the program (Install_Engine_Stages, engine_stages.h).
#pragma once
#include <optional>

#include "refinement/control_file/read_control_file.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/results/final_output.h"
#include "refinement/searches/start_config.h"
#include "refinement/setup/setup_run.h"

namespace qv::run {

struct Run_Stages {
  void (*Read_Control_File)(std::optional<int> plot_request) = control_file::Read_Control_File;
  void (*Setup_Run)() = setup::Setup_Run;
  void (*Run_LSQ_Cycles)(int& status, int NPAR) = cycle::Run_LSQ_Cycles;
  void (*Anneal_Start_Config)(int start, int nre) = searches::Anneal_Start_Config;
  void (*Search_Start_Config_MC)(int start) = searches::Search_Start_Config_MC;
  void (*Write_Final_Output)(int max_phases) = results::Write_Final_Output;
};

// Not thread_local: a program sets it once before its first run, whatever
// thread then runs; tests replace entries and put the real ones back.
inline Run_Stages Stages;

}  // namespace qv::run
