// The magnetic structure-factor kernels of the refinement engine.
#pragma once
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_sf_list.h"
#include "refinement/structure_factors/magnetic_sf/phase_kernel.h"
