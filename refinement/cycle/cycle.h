// The least-squares cycle of the refinement.
#pragma once
#include "refinement/cycle/background.h"
#include "refinement/cycle/background_fourier.h"
#include "refinement/cycle/bragg_r_factors.h"
#include "refinement/cycle/cell_sigmas.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/gamma_ratio_table.h"
#include "refinement/cycle/intensity_summary.h"
#include "refinement/cycle/later_stages.h"
#include "refinement/cycle/normal_equations.h"
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_reflections.h"
