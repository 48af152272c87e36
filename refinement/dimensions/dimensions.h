// The run dimensions and the run arrays: the dimensions file, the catalogue of
// the arrays with their byte amounts, and their allocation and freeing.
#pragma once
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/array3_view.h"
#include "refinement/dimensions/array_catalogue.h"
#include "refinement/dimensions/copy_phase.h"
#include "refinement/dimensions/dimension_file.h"
#include "refinement/dimensions/pattern_slots.h"
#include "refinement/dimensions/run_array.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/run_arrays_access.h"
#include "refinement/dimensions/slot_derivative.h"
