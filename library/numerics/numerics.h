// The numerics library: general mathematics, peak shapes, random deviates,
// text utilities, the free-format line reader and 3-D vector algebra.
#pragma once
#include "library/numerics/asym_quadrature.h"
#include "library/numerics/cw_peak_shapes.h"
#include "library/numerics/erfc_e1.h"
#include "library/numerics/math_core.h"
#include "library/numerics/module_error_state.h"
#include "library/numerics/peak_shapes_state.h"
#include "library/numerics/text_basics.h"
#include "library/numerics/tof_peak_shapes.h"
#include "library/numerics/views.h"
