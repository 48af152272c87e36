// The results of the least-squares cycles.
#pragma once
#include "refinement/results/anisotropic_results.h"
#include "refinement/results/archive_records.h"
#include "refinement/results/atom_results.h"
#include "refinement/results/cell_results.h"
#include "refinement/results/cycle_results.h"
#include "refinement/results/fourier_filter.h"
#include "refinement/results/global_results.h"
#include "refinement/results/profile_results.h"
#include "refinement/results/shift_rule.h"
