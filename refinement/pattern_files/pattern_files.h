// Pattern, plot and microstructure files.
#pragma once
#include "refinement/pattern_files/anomalous_files.h"
#include "refinement/pattern_files/end_of_run_patterns.h"
#include "refinement/pattern_files/grace_project.h"
#include "refinement/pattern_files/igor_waves.h"
#include "refinement/pattern_files/microstructure.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/pattern_files/pattern_blocks.h"
#include "refinement/pattern_files/plot_pairs.h"
#include "refinement/pattern_files/profile_file.h"
#include "refinement/pattern_files/size_strain_files.h"
