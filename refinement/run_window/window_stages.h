// The steps of the window side that its event loop and the live plot call
// through a table, so that the scripted tests of the shell put fakes in
// their places: the live plot's scales, units and drawing, and sequential
// mode.
// Uses: the live plot of this folder and sequential mode of the run.
//
// Every entry starts at the real routine; nothing need be installed.
#pragma once
#include <optional>
#include <string_view>

#include "refinement/run/sequential.h"
#include "refinement/run_window/plot_state.h"

namespace qv::run_window {

struct Window_Stages {
  void (*Compute_Plot_Scales)() = run_window::Compute_Plot_Scales;
  void (*Set_Plot_Units)() = run_window::Set_Plot_Units;
  void (*Draw_Plot)(std::optional<int> option) = run_window::Draw_Plot;
  // A series of data files by the command text (blank: its dialog).
  void (*Run_Sequential)(std::string_view command_text) = run::Run_Sequential;
};

// Not thread_local: the window's thread is the program's; tests replace
// entries and put the real ones back.
inline Window_Stages Stages;

}  // namespace qv::run_window
