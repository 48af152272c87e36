// The stages that the cycles call through a table: the cycle results, the
// integrated-intensity summaries and the scene files, which lie above this
// stage, and the correlated-residual statistics of a pattern, which the
// tests of the cycle driver replace.
// Uses: the run's stop box, this folder's pattern statistics.
//
// The entries of the stages above start at a stand-in that stops the run
// naming the entry; the program installs the real routines once at start
// (run::Install_Engine_Stages). The others start at the real routine.
#pragma once
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/run_services/run_messages.h"

namespace qv::cycle {

struct Cycle_Stages {
  // After the solution of every cycle and once after convergence (final-pass
  // code 123): the shifts applied and the cycle listed (refinement/results).
  void (*Write_Cycle_Results)(int cycle, int final_pass_code) = [](int, int) {
    run_services::Stop_Missing_Stage("Write_Cycle_Results");
  };
  // The agreement summary of the integrated data of phase p in pattern n
  // (refinement/integrated_intensities).
  void (*Write_Intensity_Summary)(int n, int p, int flag, int cycle) = [](int, int, int, int) {
    run_services::Stop_Missing_Stage("Write_Intensity_Summary");
  };
  // The scene files of every phase after cycle `cycle` (Ls2 5 of pattern 1)
  // (refinement/structure_exports).
  void (*Write_Cycle_Scene_Files)(int cycle) = [](int) { run_services::Stop_Missing_Stage("Write_Cycle_Scene_Files"); };
  // Wss_Pattern of pattern n and its correlated-residual statistics.
  void (*Calc_Scor)(int n, int cycle, int final_pass_code) = cycle::Calc_Scor;
};

// Not thread_local: a program sets it once before its first run, whatever
// thread then runs; tests replace entries and put the real ones back.
inline Cycle_Stages Stages;

}  // namespace qv::cycle
