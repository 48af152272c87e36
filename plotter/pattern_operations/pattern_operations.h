// The operations on the loaded profiles.
#pragma once
#include "plotter/pattern_operations/efficiency_correction.h"
#include "plotter/pattern_operations/profile_arithmetic.h"
#include "plotter/pattern_operations/pdf_run.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/refinement_run.h"
#include "plotter/pattern_operations/sequential_batch.h"
#include "plotter/pattern_operations/smoothing.h"
