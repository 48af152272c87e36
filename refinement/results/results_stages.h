// The stages that the cycle results call through a table: the magnetic
// results, which lie above this stage; and the agreement factors of the
// cycle stage, which the tests of the cycle results replace.
// Uses: the cycle stage's statistics, the run's stop box.
//
// The entries of the stages above start at a stand-in that stops the run
// naming the entry; the program installs the real routines once at start
// (run::Install_Engine_Stages). The others start at the real routine.
#pragma once

#include "refinement/cycle/background_fourier.h"
#include "refinement/cycle/bragg_r_factors.h"
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/run_services/run_messages.h"

namespace qv::results {

struct Results_Stages {
  // Form-factor parameters of phase p (Atom_Param_Level 3 or 4) and the
  // slots of a magnetic phase (refinement/results/magnetic_results).
  void (*Update_Form_Factor_Parameters)(int p, int offset, bool main_switch, bool summary_switch) =
      [](int, int, bool, bool) { run_services::Stop_Missing_Stage("Update_Form_Factor_Parameters"); };
  void (*Update_Magnetic_Parameters)(int nat, int p, int offset, int& limit_count, int spherical, bool main_switch,
                                     bool summary_switch, bool* first_use_flags) =
      [](int, int, int, int&, int, bool, bool, bool*) { run_services::Stop_Missing_Stage("Update_Magnetic_Parameters"); };
  // The agreement factors of each cycle (refinement/cycle).
  void (*Calc_Pattern_Statistics)(int n) = cycle::Calc_Pattern_Statistics;
  void (*Calc_Conventional_R)(int n, int listing_switch, int summary_switch, int cycle,
                              const cycle::Refinement_Labels& labels) = cycle::Calc_Conventional_R;
  void (*Calc_Bragg_R_Factors)(bool listing, int cycle) = cycle::Calc_Bragg_R_Factors;
  void (*Filter_Background_Fourier)(int n, int M) = cycle::Filter_Background_Fourier;
};

// Not thread_local: a program sets it once before its first run, whatever
// thread then runs; tests replace entries and put the real ones back.
inline Results_Stages Stages;

}  // namespace qv::results
