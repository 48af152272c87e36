// The names of the refined parameters.
#pragma once
#include "refinement/setup/names/all_param_names.h"
#include "refinement/setup/names/param_names.h"
#include "refinement/setup/names/param_numbers.h"
