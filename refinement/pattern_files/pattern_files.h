// Pattern, plot and microstructure files.
#pragma once
#include "refinement/pattern_files/end_of_run_patterns.h"
#include "refinement/pattern_files/profile_file.h"
