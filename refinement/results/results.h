// Results and reports of the refinement cycles.
#pragma once
#include "refinement/results/fourier_filter.h"
