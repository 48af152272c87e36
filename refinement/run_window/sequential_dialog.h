// The options of a sequential run asked for in dialog 101, "Quorvane
// Sequential Options", and the window side's entry into sequential mode.
// Uses: the GUI kit (dialogs, file chooser, messages) and sequential mode of
// the run.
#pragma once
#include "refinement/run/sequential.h"

namespace qv::run_window {

// Dialog 101, shown semi-modeless and polled until OK or Cancel: Browse
// (1002) chooses a control file ("Select PCR file") whose name, cut at its
// last point, goes into 1007; OK reads 1007, 1009, 1011, 1014, 1015 and the
// five check boxes; Cancel sets the cancel flag. All outputs are cleared first.
void Get_Sequential_Options(run::Sequential_Options& options);

// Makes dialog 101 the source of the options of a blank sequential command.
void Install_Sequential_Dialog();

}  // namespace qv::run_window
