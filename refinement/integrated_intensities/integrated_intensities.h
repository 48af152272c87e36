// Integrated-intensity refinement.
#pragma once
#include "refinement/integrated_intensities/intensity_summary.h"
