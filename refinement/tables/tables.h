// The shared run tables and run state of the refinement engine.
#pragma once
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"
