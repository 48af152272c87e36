// The console refinement program: its command line, its prompts and the sink
// that sends the run's messages to standard output or to a log file.
#pragma once
#include "refinement/console/console_arguments.h"
#include "refinement/console/console_main.h"
#include "refinement/console/console_series.h"
#include "refinement/console/console_sink.h"
