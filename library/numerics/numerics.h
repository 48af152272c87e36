// The numerics library: general mathematics, peak shapes, random deviates,
// text utilities, the free-format line reader and 3-D vector algebra.
#pragma once
#include "library/numerics/math_core.h"
#include "library/numerics/module_error_state.h"
#include "library/numerics/random_deviates.h"
#include "library/numerics/random_discrete.h"
#include "library/numerics/random_shaped.h"
#include "library/numerics/text_basics.h"
#include "library/numerics/views.h"
