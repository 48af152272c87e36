// The refinement run without the GUI kit: the run driver and the settling of
// the job from the command line or a chosen control file.
#pragma once
#include "refinement/run/engine_stages.h"
#include "refinement/run/int_format.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/sequential.h"
