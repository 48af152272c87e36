// Magnetic form factors of atoms described by density models and the
// flipping-ratio structure factors built with them.
#pragma once
#include "refinement/structure_factors/magnetic_factors/flipping_extinction.h"
#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"
#include "refinement/structure_factors/magnetic_factors/gaunt_tables.h"
#include "refinement/structure_factors/magnetic_factors/hybrid_multipole_models.h"
#include "refinement/structure_factors/magnetic_factors/multipole_radial.h"
#include "refinement/structure_factors/magnetic_factors/orbital_models.h"
#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/structure_factors/magnetic_factors/radial_functions.h"
#include "refinement/structure_factors/magnetic_factors/spin_density_amplitudes.h"
