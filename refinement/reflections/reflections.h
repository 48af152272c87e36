// Reflection lists of the refinement: sorting.
#pragma once
#include "refinement/reflections/sort_reflections.h"
