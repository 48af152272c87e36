// The stages that the cycle results call through a table: the magnetic
// results, which lie above this stage.
// Uses: the run's stop box.
//
// Every entry starts at a stand-in that stops the run naming the entry; the
// program installs the real routines once at start (run::Install_Engine_Stages).
#pragma once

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
};

// Not thread_local: a program sets it once before its first run, whatever
// thread then runs; tests replace entries and put the real ones back.
inline Results_Stages Stages;

}  // namespace qv::results
