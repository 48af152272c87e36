// The magnetic results of each cycle.
#pragma once
#include "refinement/results/magnetic_results/domain_populations.h"
#include "refinement/results/magnetic_results/form_factor_parameters.h"
#include "refinement/results/magnetic_results/magnetic_parameters.h"
#include "refinement/results/magnetic_results/magnetic_sums.h"
#include "refinement/results/magnetic_results/mode_forms.h"
#include "refinement/results/magnetic_results/moment_forms.h"
