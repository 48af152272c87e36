// The refinement program's window side: everything that touches the GUI kit.
#pragma once
#include "refinement/run_window/window_sink.h"
