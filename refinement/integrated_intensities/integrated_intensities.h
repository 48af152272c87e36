// Integrated-intensity refinement.
#pragma once
#include "refinement/integrated_intensities/extinction_correction.h"
#include "refinement/integrated_intensities/flipping_ratios.h"
#include "refinement/integrated_intensities/intensity_cycle.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/intensity_strfactor.h"
#include "refinement/integrated_intensities/intensity_summaries.h"
#include "refinement/integrated_intensities/laue_reflections.h"
#include "refinement/integrated_intensities/merge_reflections.h"
#include "refinement/integrated_intensities/output_files.h"
#include "refinement/integrated_intensities/profile_params.h"
#include "refinement/integrated_intensities/simulated_int_file.h"
#include "refinement/integrated_intensities/structure_factor_sums.h"
