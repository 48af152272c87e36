// The numerics library: general mathematics, peak shapes, random deviates,
// text utilities, the free-format line reader and 3-D vector algebra.
#pragma once
#include "library/numerics/findfmt.h"
#include "library/numerics/math3d.h"
#include "library/numerics/math_core.h"
#include "library/numerics/module_error_state.h"
#include "library/numerics/small_systems.h"
#include "library/numerics/text_basics.h"
#include "library/numerics/views.h"
