// The reflection lists of the phases in the patterns.
#pragma once
#include "refinement/reflection_lists/dmin_reflections.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/reflection_lists/int_data.h"
#include "refinement/reflection_lists/list_support.h"
#include "refinement/reflection_lists/read_reflections.h"
