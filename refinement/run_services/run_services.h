// The run's services: message lines and boxes through the installed sinks,
// date stamps and run time, the random seed, and the run files by kind.
#pragma once
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
