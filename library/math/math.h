// General mathematics: degree functions and tolerances, linear algebra,
// eigenproblems and SVD, special functions, splines, sorting, number theory,
// and 3-D vector algebra with small systems and geometric fits.
#pragma once
#include "library/math/array_utilities.h"
#include "library/math/eigen.h"
#include "library/math/geometric_fits.h"
#include "library/math/linear_algebra.h"
#include "library/math/linear_dependence.h"
#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "library/math/number_theory.h"
#include "library/math/prime_table.h"
#include "library/math/small_systems.h"
#include "library/math/sorting.h"
#include "library/math/special_function_tables.h"
#include "library/math/special_functions.h"
#include "library/math/splines.h"
#include "library/math/svd.h"
#include "library/math/system_utilities.h"
