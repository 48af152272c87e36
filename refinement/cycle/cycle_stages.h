// The stages that the cycles call through a table: the cycle results, the
// integrated intensities with their simulations and summaries and the scene
// files, which lie above this stage.
// Uses: the run's stop box.
//
// Every entry starts at a stand-in that stops the run naming the entry; the
// program installs the real routines once at start (run::Install_Engine_Stages).
#pragma once
#include <array>
#include <string>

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
  // The integrated intensities of pattern n in a cycle with npar refined
  // parameters, plain and with twin domains, and the simulations of a
  // calculation (Cry 4) (refinement/integrated_intensities).
  void (*Calc_Integrated_Intensities)(int n, int npar) = [](int, int) {
    run_services::Stop_Missing_Stage("Calc_Integrated_Intensities");
  };
  void (*Calc_Integrated_Intensities_Domains)(int n, int npar) = [](int, int) {
    run_services::Stop_Missing_Stage("Calc_Integrated_Intensities_Domains");
  };
  // The same for a Laue pattern (Uni 10), with its summary of phase p
  // (mode 2 in the cycles) and the check of its phases before cycle 1.
  void (*Calc_Laue_Intensities)(int n, int npar) = [](int, int) {
    run_services::Stop_Missing_Stage("Calc_Laue_Intensities");
  };
  void (*Calc_Laue_Intensities_Domains)(int n, int npar) = [](int, int) {
    run_services::Stop_Missing_Stage("Calc_Laue_Intensities_Domains");
  };
  void (*Write_Laue_Intensity_Summary)(int n, int p, int mode, int plot) = [](int, int, int, int) {
    run_services::Stop_Missing_Stage("Write_Laue_Intensity_Summary");
  };
  bool (*Check_Laue_Phases)(int n, std::string& why) = [](int, std::string&) {
    run_services::Stop_Missing_Stage("Check_Laue_Phases");
    return false;
  };
  void (*Simulate_Flipping_Ratios)(int n, std::array<float, 16>& ratios) = [](int, std::array<float, 16>&) {
    run_services::Stop_Missing_Stage("Simulate_Flipping_Ratios");
  };
  void (*Simulate_Crystal_Intensities)(int n) = [](int) {
    run_services::Stop_Missing_Stage("Simulate_Crystal_Intensities");
  };
  // Before cycle 1: whether every phase of integrated-intensity pattern n can
  // be computed (else false with the line naming why).
  bool (*Check_Intensity_Phases)(int n, std::string& why) = [](int, std::string&) {
    run_services::Stop_Missing_Stage("Check_Intensity_Phases");
    return false;
  };
  // The scene files of every phase after cycle `cycle` (Ls2 5 of pattern 1)
  // (refinement/structure_exports).
  void (*Write_Cycle_Scene_Files)(int cycle) = [](int) { run_services::Stop_Missing_Stage("Write_Cycle_Scene_Files"); };
};

// Not thread_local: a program sets it once before its first run, whatever
// thread then runs; tests replace entries and put the real ones back.
inline Cycle_Stages Stages;

}  // namespace qv::cycle
