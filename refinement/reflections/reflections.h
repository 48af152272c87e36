// Reflection lists of the refinement: sorting, and the intensity corrections
// of a reflection (preferred orientation, Lorentz-polarisation-absorption,
// absorption coefficients and the pattern's intensity correction).
#pragma once
#include "refinement/reflections/intensity_corrections.h"
#include "refinement/reflections/lp_absorption.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/reflections/reciprocal_form.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/reflections/sort_reflections.h"
