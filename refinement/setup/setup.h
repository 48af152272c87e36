// The run set-up.
#pragma once
#include "refinement/setup/observed_step.h"
#include "refinement/setup/reflections.h"
#include "refinement/setup/restraint_setup.h"
#include "refinement/setup/run_checks.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/stage_entries.h"
