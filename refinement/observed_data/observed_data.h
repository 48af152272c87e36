// The observed data of each pattern and the instrument resolution files.
#pragma once
#include "refinement/observed_data/extinction_factor.h"
#include "refinement/observed_data/irf_file.h"
#include "refinement/observed_data/irf_listing.h"
#include "refinement/observed_data/pattern_data.h"
