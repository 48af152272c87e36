// Structure factors: the scattering data of the species, the nuclear kernel,
// the object form-factor hook, the form-factor fit, and the rigid-body
// groups with their kernel.
#pragma once
#include "refinement/structure_factors/form_factor_fit.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/structure_factors/sf_kernel.h"
