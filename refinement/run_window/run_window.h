// The refinement program's window side: everything that touches the GUI kit.
#pragma once
#include "refinement/run_window/job_choice.h"
#include "refinement/run_window/plot_state.h"
#include "refinement/run_window/refinement_main.h"
#include "refinement/run_window/resources.h"
#include "refinement/run_window/sequential_dialog.h"
#include "refinement/run_window/window_sink.h"
