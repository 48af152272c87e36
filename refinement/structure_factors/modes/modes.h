// The structure factors of symmetry-mode phases.
#pragma once
#include "refinement/structure_factors/modes/magnetic_mode_kernel.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/modes/modulated_kernel.h"
