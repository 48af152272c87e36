// Peak shapes: constant-wavelength pseudo-Voigt with axial-divergence
// asymmetry and its quadrature, time-of-flight shapes, erfc and E1, the
// Thompson-Cox-Hastings widths.
#pragma once
#include "library/peaks/asym_quadrature.h"
#include "library/peaks/cw_peak_shapes.h"
#include "library/peaks/erfc_e1.h"
#include "library/peaks/peak_shapes_state.h"
#include "library/peaks/tch_widths.h"
#include "library/peaks/tof_peak_shapes.h"
