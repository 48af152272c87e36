// Structure files for other programs and the shifts of parameters with limits.
#pragma once
#include "refinement/structure_exports/adp_eigen_analysis.h"
#include "refinement/structure_exports/end_of_run_structures.h"
#include "refinement/structure_exports/parameter_limits.h"
