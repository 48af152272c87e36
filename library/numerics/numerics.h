// The numerics library: general mathematics, peak shapes, random deviates,
// text utilities, the free-format line reader and 3-D vector algebra.
#pragma once
#include "library/numerics/array_utilities.h"
#include "library/numerics/eigen.h"
#include "library/numerics/linear_algebra.h"
#include "library/numerics/linear_dependence.h"
#include "library/numerics/math_core.h"
#include "library/numerics/module_error_state.h"
#include "library/numerics/number_theory.h"
#include "library/numerics/prime_table.h"
#include "library/numerics/sorting.h"
#include "library/numerics/special_function_tables.h"
#include "library/numerics/special_functions.h"
#include "library/numerics/splines.h"
#include "library/numerics/svd.h"
#include "library/numerics/system_utilities.h"
#include "library/numerics/text_basics.h"
#include "library/numerics/views.h"
