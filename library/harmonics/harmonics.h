// Harmonics: real and cubic spherical harmonics, Legendre and spherical
// Bessel functions, the Slater-Bessel integral, and the module's error state.
#pragma once
#include "library/harmonics/cubic_harmonics.h"
#include "library/harmonics/density_table.h"
#include "library/harmonics/harmonics_error.h"
#include "library/harmonics/spherical_bessel.h"
#include "library/harmonics/spherical_harmonics.h"
