// Reflection lists of the refinement: sorting.
#pragma once
#include "refinement/reflections/reflection_code.h"
#include "refinement/reflections/sort_reflections.h"
